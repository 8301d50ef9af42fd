/*
 * Checks capture devices from listing to a running picture, using fake cameras described by a
 * string: names separated by semicolons, with a leading ! on one that is listed but does not bind.
 * The first test walks the system device enumerator by hand, the second compares the lookup
 * helpers on several such lists, and the third renders a camera through the capture graph builder
 * into a recording sink. The fakes must be installed before devices are enumerated, and recorded
 * samples are examined once the graph has stopped.
 */
#include <gtest/gtest.h>

#include <thread>

#include "graph/graph_fixture.h"
#include "karvo/media/capture_interfaces.h"
#include "karvo/text_codec.h"
#include "source/capture_devices.h"

using karvo::media::NullRenderer;
using media_test::Graph;

namespace {

// Fake cameras for one test; the devices go back to the environment's afterwards.
struct FakeCameras {
    explicit FakeCameras(const char* spec) { karvo::media::OverrideFakeCameras(std::string(spec)); }
    ~FakeCameras() { karvo::media::OverrideFakeCameras(std::nullopt); }
};

// Reads the name through FILTER_INFO. A filter outside a graph reports a null pGraph, so the name
// works both before and after the filter joins one.
std::wstring FilterName(IBaseFilter* filter) {
    FILTER_INFO info{};
    filter->QueryFilterInfo(&info);
    // QueryFilterInfo hands out a counted reference to the graph; keeping it would leave the graph
    // alive after the test.
    if (info.pGraph) info.pGraph->Release();
    return info.achName;
}

// Makes every renderer the graph adds a clocked recording sink, and keeps them.
struct RecordingRenderers {
    RecordingRenderers() {
        // The factory holds a pointer to this object, so the object has to stay in place until the
        // destructor takes the factory away.
        karvo::media::SetVideoRendererFactory([this](IBaseFilter** renderer) {
            NullRenderer* sink = NullRenderer::Create(true);
            std::lock_guard<std::mutex> guard(lock);
            made.push_back(sink);
            // The reference from Create belongs to the list, and this second one belongs to the
            // caller that receives the sink.
            sink->AddRef();
            *renderer = sink;
            return S_OK;
        });
    }
    ~RecordingRenderers() {
        // Removing the factory first means no further sink joins the list while the loop, which
        // takes no lock, releases what is there.
        karvo::media::SetVideoRendererFactory(nullptr);
        for (NullRenderer* sink : made) sink->Release();
    }
    // The pointer is borrowed: the list keeps its reference until this object is destroyed. Null
    // means that no renderer has been made yet.
    NullRenderer* First() {
        std::lock_guard<std::mutex> guard(lock);
        return made.empty() ? nullptr : made.front();
    }
    std::mutex lock;
    std::vector<NullRenderer*> made;
};

}  // namespace

TEST(Camera, DevicesAreListedInOrderWithTheirNamesAndAFailedBindIsAFailure) {
    FakeCameras cameras("Cam A;!Broken;Cam B");
    ICreateDevEnum* devices = nullptr;
    ASSERT_EQ(karvo::media::CreateBuiltin(CLSID_SystemDeviceEnum, nullptr, IID_ICreateDevEnum, reinterpret_cast<void**>(&devices)),
              S_OK);
    IEnumMoniker* list = nullptr;
    IEnumMoniker* none = nullptr;
    // S_FALSE is a success code, so a caller that tests only SUCCEEDED would go on with a null
    // enumerator.
    EXPECT_EQ(devices->CreateClassEnumerator(CLSID_Colour, &none, 0), S_FALSE);   // not a device category
    EXPECT_EQ(none, nullptr);
    ASSERT_EQ(devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &list, 0), S_OK);
    struct Expected {
        const wchar_t* name;
        bool binds;
    };
    const Expected expected[] = {{L"Cam A", true}, {L"Broken", false}, {L"Cam B", true}};
    IMoniker* moniker = nullptr;
    for (const Expected& e : expected) {
        SCOPED_TRACE(karvo::WideToUtf8(e.name));
        ASSERT_EQ(list->Next(1, &moniker, nullptr), S_OK);
        IPropertyBag* bag = nullptr;
        // The name comes from the property bag without binding the device, which is why the broken
        // camera can still be listed by name.
        ASSERT_EQ(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)), S_OK);
        VARIANT name;
        VariantInit(&name);
        ASSERT_EQ(bag->Read(L"FriendlyName", &name, nullptr), S_OK);
        ASSERT_EQ(name.vt, VT_BSTR);
        EXPECT_EQ(std::wstring(name.bstrVal), e.name);
        // Frees the string and leaves the variant empty, ready for the next Read.
        VariantClear(&name);
        EXPECT_EQ(bag->Read(L"Colour", &name, nullptr), MEDIA_E_NOT_FOUND);
        bag->Release();
        IBaseFilter* filter = nullptr;
        HRESULT hr = moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter));
        if (e.binds) {
            ASSERT_EQ(hr, S_OK);
            EXPECT_EQ(FilterName(filter), e.name);
            IPin* pin = nullptr;
            ASSERT_EQ(filter->FindPin(L"Capture", &pin), S_OK);
            karvo::media::MediaType type;
            ASSERT_EQ(pin->GetMediaType(0, &type), S_OK);
            auto layout = karvo::media::RgbLayoutOf(type);
            ASSERT_TRUE(layout);
            EXPECT_EQ(layout->width, 640);
            EXPECT_EQ(layout->height, 480);
            // In units of 100 ns this is 50 ms a frame, or 20 frames a second.
            EXPECT_EQ(type.VideoInfo()->AvgTimePerFrame, 500000);
            // A live source does not seek.
            IMediaSeeking* seeking = nullptr;
            EXPECT_EQ(pin->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), E_NOINTERFACE);
            pin->Release();
            filter->Release();
        } else {
            EXPECT_EQ(hr, MEDIA_E_CANNOT_CONNECT);
            EXPECT_EQ(filter, nullptr);
        }
        moniker->Release();
    }
    // Starts at a value other than zero so that the zero below proves Next wrote the count at the
    // end of the list.
    ULONG fetched = 7;
    EXPECT_EQ(list->Next(1, &moniker, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    list->Release();
    devices->Release();
}

TEST(Camera, TheBackgroundLookupTakesTheIndexedDeviceOrElseTheFirstThatBinds) {
    struct Case {
        const char* cameras;
        int index;
        bool byIndex;              // the device at the index binds
        const wchar_t* first;      // what the first that binds is, or null
    };
    // The index counts devices that do not bind as well: in "!Broken;Cam B" index 0 is the broken
    // one and fails, although Cam B would bind.
    const Case cases[] = {
        {"Cam A", 0, true, L"Cam A"},
        {"Cam A", 2, false, L"Cam A"},            // an index past the end: the first camera is used
        {"!Broken;Cam B", 0, false, L"Cam B"},    // an unbindable first device
        {"Cam A;Cam B", 1, true, L"Cam A"},
        {"!Broken", 0, false, nullptr},
        {"", 0, false, nullptr},                  // no camera at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cameras) + " #" + std::to_string(c.index));
        FakeCameras cameras(c.cameras);
        IBaseFilter* filter = nullptr;
        EXPECT_EQ(SUCCEEDED(FindCaptureDeviceByIndex(c.index, &filter)), c.byIndex);
        EXPECT_EQ(filter != nullptr, c.byIndex);
        if (filter) filter->Release();
        // Cleared so that the null check after a failed lookup cannot see the pointer released
        // just above.
        filter = nullptr;
        const HRESULT hr = FindFirstCaptureDevice(&filter);
        // A device that is listed but does not bind does not count as a camera, so "!Broken" alone
        // gives false.
        EXPECT_EQ(HasVideoCaptureDevice(), c.first != nullptr);
        if (!c.first) {
            EXPECT_TRUE(FAILED(hr));
            EXPECT_EQ(filter, nullptr);
            continue;
        }
        ASSERT_EQ(hr, S_OK);
        EXPECT_EQ(FilterName(filter), c.first);
        filter->Release();
    }
}

TEST(Camera, ACaptureOnlyDeviceShowsAPictureThroughTheCaptureFallbackOnlyWhileRunning) {
    FakeCameras cameras("Cam A");
    // Declared before the graph, so it is destroyed after it and the factory outlasts the graph
    // that calls it.
    RecordingRenderers renderers;
    Graph graph;
    ICaptureGraphBuilder2* builder = nullptr;
    ASSERT_EQ(karvo::media::CreateBuiltin(CLSID_CaptureGraphBuilder2, nullptr, IID_ICaptureGraphBuilder2,
                                          reinterpret_cast<void**>(&builder)),
              S_OK);
    // Without a filter graph set, the builder has nowhere to connect filters and refuses.
    EXPECT_EQ(builder->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, graph.builder, nullptr, nullptr), E_UNEXPECTED);
    builder->SetFiltergraph(graph.builder);
    IBaseFilter* camera = nullptr;
    ASSERT_EQ(FindCaptureDeviceByIndex(0, &camera), S_OK);
    graph.Add(camera, L"Capture Filter");
    // The camera has no preview pin: the preview fails, the capture pin renders.
    EXPECT_EQ(builder->RenderStream(&PIN_CATEGORY_PREVIEW, &MEDIATYPE_Video, camera, nullptr, nullptr), MEDIA_E_NOT_FOUND);
    ASSERT_EQ(builder->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, camera, nullptr, nullptr), S_OK);
    NullRenderer* sink = renderers.First();
    ASSERT_NE(sink, nullptr);

    // Live: nothing while paused.
    ASSERT_TRUE(SUCCEEDED(graph.control->Pause()));
    // Four frame periods at 50 ms each, long enough for a camera that delivered while paused to
    // show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(sink->Samples().empty());
    ASSERT_EQ(graph.control->Run(), S_OK);
    // Six samples are the least that make indexes 1 and 5 valid for the picture comparison at the
    // end.
    ASSERT_TRUE(sink->WaitForSamples(6, 10000));
    graph.StopWithin(5000);
    auto samples = sink->Samples();
    EXPECT_TRUE(samples[0].discontinuity);
    for (size_t i = 1; i < samples.size(); ++i) {
        EXPECT_GT(samples[i].start, samples[i - 1].start);
        // Three bytes a pixel: 640 x 480 x 3 = 921600 bytes.
        EXPECT_EQ(samples[i].length, 640 * 480 * 3);
    }
    // The test picture moves.
    EXPECT_NE(samples[1].checksum, samples[5].checksum);
    builder->Release();
    camera->Release();
}
