/*
 * Creates the built-in media objects by class identifier. CreateBuiltin searches a constant table
 * and passes the matching entry to kvcom, which does the actual creation; CreateFilterGraph takes
 * the same path with the identifier fixed. RegisterMediaClasses hands this lookup to kvcom as a
 * class provider, so the table is the one place where a built-in class has to be entered.
 */
#include "graph/builtin_filters.h"
#include "graph/capture_graph_builder.h"
#include "graph/colour_converter.h"
#include "graph/device_enumerator.h"
#include "graph/filter_graph.h"
#include "graph/smart_tee.h"
#include "karvo/media/null_renderer.h"
#include "render/video_renderer.h"
#include "writer/asf_writer.h"
#include "kvcom/class_factory.h"
#include "kvcom/co_create.h"

namespace karvo::media {

namespace {

kvcom::CUnknown* CreateClockedNullRenderer(IUnknown* outer, HRESULT* hr) {
    return kvcom::CreateObject<NullRenderer>(outer, hr);
}

const kvcom::ClassTemplate kBuiltinClasses[] = {
    {L"Filter Graph", CLSID_FilterGraph, &kvcom::CreateObject<FilterGraph>},
    {L"Smart Tee", CLSID_SmartTee, &kvcom::CreateObject<SmartTee>},
    {L"Colour Space Converter", CLSID_Colour, &kvcom::CreateObject<ColourConverter>},
    {L"Null Renderer", CLSID_NullRenderer, &CreateClockedNullRenderer},
    {L"Video Renderer", CLSID_VideoRenderer, &kvcom::CreateObject<VideoRenderer>},
    {L"WM ASF Writer", CLSID_WMAsfWriter, &kvcom::CreateObject<AsfWriter>},
    {L"System Device Enumerator", CLSID_SystemDeviceEnum, &kvcom::CreateObject<DeviceEnumerator>},
    {L"Capture Graph Builder", CLSID_CaptureGraphBuilder2, &kvcom::CreateObject<CaptureGraphBuilder>},
};

}  // namespace

HRESULT CreateBuiltin(REFCLSID clsid, IUnknown* outer, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // The result was cleared before the search, so a caller that asks for an unknown class reads
    // null along with the error. The outer object and iid are not examined here but passed on with
    // the entry.
    for (const kvcom::ClassTemplate& entry : kBuiltinClasses) {
        if (entry.clsid == clsid) return kvcom::CreateFromTemplate(entry, outer, iid, object);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CreateFilterGraph(IUnknown* outer, REFIID iid, void** object) {
    return CreateBuiltin(CLSID_FilterGraph, outer, iid, object);
}

void RegisterMediaClasses() { kvcom::RegisterClassProvider(&CreateBuiltin); }

}  // namespace karvo::media
