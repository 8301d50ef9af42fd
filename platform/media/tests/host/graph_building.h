// Helpers of the graph shape tests: built-in filters by class id, pins by direction,
// the connections of a graph by filter name, the writer set up as the recording graphs
// set it up, and a recording run.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "host/player_steps.h"
#include "karvo/media/filter_graph.h"
#include "karvo/media/wm_profile.h"
#include "karvo/text_codec.h"
#include "kvcom/co_create.h"
#include "render/video_renderer.h"

namespace media_test {

using karvo::media::VideoRenderer;

inline std::wstring ShippedProfile(const char* name) { return karvo::Utf8ToWide(std::string(KARVO_MEDIA_PROFILES) + "/" + name); }

inline IBaseFilter* Builtin(REFCLSID clsid) {
    karvo::media::RegisterMediaClasses();
    IBaseFilter* filter = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&filter)), S_OK);
    return filter;
}

// The index-th pin of the direction (counted among those pins only; with free, among
// the unconnected ones), with a reference; null past the last.
inline IPin* PinOf(IBaseFilter* filter, PIN_DIRECTION wanted, int index, bool free = false) {
    int count = 0;
    filter->GetPinCount(&count);
    for (int i = 0; i < count; ++i) {
        IPin* pin = nullptr;
        filter->GetPin(i, &pin);
        PIN_DIRECTION direction;
        pin->QueryDirection(&direction);
        IPin* other = nullptr;
        const bool connected = pin->ConnectedTo(&other) == S_OK;
        if (other) other->Release();
        if (direction == wanted && !(free && connected) && index-- == 0) return pin;
        pin->Release();
    }
    return nullptr;
}

inline IPin* OutputPin(IBaseFilter* filter, int index) { return PinOf(filter, PINDIR_OUTPUT, index); }
inline IPin* FirstFreePin(IBaseFilter* filter, PIN_DIRECTION wanted) { return PinOf(filter, wanted, 0, true); }

// Names of the filters, downstream of each connected pin, as "A>B" pairs.
inline std::set<std::wstring> Connections(IGraphBuilder* graph) {
    std::set<std::wstring> links;
    int count = 0;
    graph->GetFilterCount(&count);
    for (int i = 0; i < count; ++i) {
        IBaseFilter* filter = nullptr;
        graph->GetFilter(i, &filter);
        FILTER_INFO info{};
        filter->QueryFilterInfo(&info);
        if (info.pGraph) info.pGraph->Release();
        for (int p = 0;; ++p) {
            IPin* pin = OutputPin(filter, p);
            if (!pin) break;
            IPin* other = nullptr;
            if (pin->ConnectedTo(&other) == S_OK) {
                PIN_INFO down{};
                other->QueryPinInfo(&down);
                FILTER_INFO downInfo{};
                down.pFilter->QueryFilterInfo(&downInfo);
                if (downInfo.pGraph) downInfo.pGraph->Release();
                links.insert(std::wstring(info.achName) + L">" + downInfo.achName);
                down.pFilter->Release();
                other->Release();
            }
            pin->Release();
        }
        filter->Release();
    }
    return links;
}

inline VideoRenderer* RendererOf(IGraphBuilder* graph) {
    IBaseFilter* renderer = nullptr;
    if (graph->FindFilterByName(L"Video Renderer", &renderer) != S_OK) return nullptr;
    renderer->Release();   // the graph keeps it
    return static_cast<VideoRenderer*>(renderer);
}

// The writer "Mux" set up as the recording graphs set it up.
inline IBaseFilter* AddWriter(IGraphBuilder* graph, const std::string& path, const wchar_t* profileName) {
    IBaseFilter* writer = Builtin(CLSID_WMAsfWriter);
    IFileSinkFilter* sink = nullptr;
    writer->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&sink));
    EXPECT_EQ(sink->SetFileName(karvo::Utf8ToWide(path).c_str(), nullptr), S_OK);
    sink->Release();
    EXPECT_EQ(graph->AddFilter(writer, L"Mux"), S_OK);
    IConfigAsfWriter* config = nullptr;
    writer->QueryInterface(IID_IConfigAsfWriter, reinterpret_cast<void**>(&config));
    IWMProfile* profile = nullptr;
    EXPECT_EQ(LoadWmProfileFromFile(ShippedProfile(karvo::WideToUtf8(profileName).c_str()).c_str(), &profile), S_OK);
    if (profile) {
        EXPECT_EQ(config->ConfigureFilterUsingProfile(profile), S_OK);
        profile->Release();
    }
    config->Release();
    return writer;
}

inline void RunFor(PlayerGraph& graph, int ms) {
    ASSERT_TRUE(SUCCEEDED(graph.control->Pause()));
    ASSERT_EQ(graph.control->Run(), S_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    graph.control->StopWhenReady();
}

// Runs a live or endless graph until its renderer has shown `pictures` (at most 20 s,
// however loaded the machine), then stops it as the song's end does.
inline void RunUntilPresented(PlayerGraph& graph, long pictures) {
    ASSERT_TRUE(SUCCEEDED(graph.control->Pause()));
    ASSERT_EQ(graph.control->Run(), S_OK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (RendererOf(graph.graph)->PresentedCount() < pictures && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    graph.control->StopWhenReady();
}

}  // namespace media_test
