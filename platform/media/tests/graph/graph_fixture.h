// A graph with the recording poster and helpers to build the graphs the tests need.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>

#include "karvo/media/filter_graph.h"
#include "karvo/media/null_renderer.h"
#include "karvo/media/testing/barcode.h"
#include "karvo/media/testing/synthetic_source.h"

namespace media_test {

struct PostedMessage {
    OAHWND window;
    long message;
    uintptr_t wParam;
    LONG_PTR lParam;
};

// Stands in for the window layer: records what graphs post, as a message queue would.
class PostRecorder {
public:
    PostRecorder() {
        karvo::media::SetNotifyPoster([this](OAHWND window, long message, uintptr_t wParam, LONG_PTR lParam) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_messages.push_back({window, message, wParam, lParam});
            m_posted.notify_all();
        });
    }
    ~PostRecorder() { karvo::media::SetNotifyPoster(nullptr); }

    // The next posted message, waiting up to timeoutMs.
    std::optional<PostedMessage> Next(int timeoutMs) {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!m_posted.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !m_messages.empty(); })) {
            return std::nullopt;
        }
        PostedMessage message = m_messages.front();
        m_messages.pop_front();
        return message;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_posted;
    std::deque<PostedMessage> m_messages;
};

class Graph {
public:
    Graph() {
        EXPECT_EQ(karvo::media::CreateFilterGraph(nullptr, IID_IGraphBuilder, reinterpret_cast<void**>(&builder)), S_OK);
        builder->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        builder->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));
        builder->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
    }
    ~Graph() {
        StopWithin(20000);
        seeking->Release();
        events->Release();
        control->Release();
        builder->Release();
    }
    // Stops the graph; a stop that does not end fails the test instead of hanging it.
    void StopWithin(int timeoutMs) {
        auto stopped = std::async(std::launch::async, [this] { return control->Stop(); });
        ASSERT_EQ(stopped.wait_for(std::chrono::milliseconds(timeoutMs)), std::future_status::ready) << "Stop hung";
    }
    void Add(IBaseFilter* filter, const wchar_t* name) { ASSERT_EQ(builder->AddFilter(filter, name), S_OK); }

    IGraphBuilder* builder = nullptr;
    IMediaControl* control = nullptr;
    IMediaEventEx* events = nullptr;
    IMediaSeeking* seeking = nullptr;
};

// A Smart Tee added to a graph as "SmartTee", with its three pins.
struct Tee {
    explicit Tee(Graph& graph) {
        EXPECT_EQ(karvo::media::CreateBuiltin(CLSID_SmartTee, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter)), S_OK);
        graph.Add(filter, L"SmartTee");
        filter->FindPin(L"Input", &input);
        filter->FindPin(L"Capture", &capture);
        filter->FindPin(L"Preview", &preview);
    }
    ~Tee() {
        input->Release();
        capture->Release();
        preview->Release();
        filter->Release();
    }
    IBaseFilter* filter = nullptr;
    IPin* input = nullptr;
    IPin* capture = nullptr;
    IPin* preview = nullptr;
};

inline karvo::media::testing::SyntheticOptions SmallVideo(int64_t frames) {
    karvo::media::testing::SyntheticOptions options;
    options.width = 160;
    options.height = 120;
    options.frameCount = frames;
    return options;
}

// Barcode of a sample with the sink's connection type.
inline int BarcodeOf(IMediaSample* sample, const karvo::media::MediaType& type) {
    uint8_t* bits = nullptr;
    sample->GetPointer(&bits);
    auto layout = karvo::media::RgbLayoutOf(type);
    auto frame = layout ? karvo::media::FrameView::Of(bits, static_cast<size_t>(sample->GetActualDataLength()), *layout)
                        : std::nullopt;
    auto index = frame ? karvo::media::testing::ReadBarcode(*frame) : std::nullopt;
    return index.value_or(-1);
}

}  // namespace media_test
