// A chain for driving the real LyricBlendFilter module in tests: a barcode source, a hook
// that may change each sample's times, the filter and a free-running sink that keeps the
// frames asked for.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "base/manual_chain.h"
#include "karvo/testing/plugin_module.h"
#include "karvo/filters/lyric_overlay.h"
#include "karvo/media/frame_view.h"
#include "karvo/media/null_renderer.h"
#include "karvo/media/testing/barcode.h"
#include "karvo/media/testing/synthetic_source.h"
#include "karvo/media/transform_in_place.h"
#include "kvcom/plugin_module.h"

namespace lyric_graph_test {

using karvo::media::FrameView;
using karvo::media::MediaType;
using karvo::media::RgbLayout;

inline constexpr CLSID kSampleHookClass = kvcom::GuidLiteral("5A3C1E2F-7B6D-4C8E-9F10-A1B2C3D4E5F6");

// Calls a function with each sample (and its index) before it goes on: tests re-time or
// un-time samples with it.
class SampleHook final : public karvo::media::TransformInPlaceFilter {
public:
    explicit SampleHook(std::function<void(int, IMediaSample*)> hook)
        : TransformInPlaceFilter(L"Sample Hook", nullptr, kSampleHookClass), m_hook(std::move(hook)) {
        NonDelegatingAddRef();
    }
    HRESULT CheckInputType(const MediaType* type) override { return type ? S_OK : E_POINTER; }
    HRESULT Transform(IMediaSample* sample) override {
        if (m_hook) m_hook(m_count, sample);
        ++m_count;
        return S_OK;
    }

private:
    std::function<void(int, IMediaSample*)> m_hook;
    int m_count = 0;   // on the streaming thread only
};

struct CapturedFrame {
    REFERENCE_TIME start = 0;
    bool timed = false;
    std::vector<uint8_t> bytes;
};

// The module beside the tests, where the player's component loader would find it too.
inline PluginModule& LyricBlendModule() {
    static PluginModule module(kvcom::ProgramFolder() + "/" + kLyricBlendFilterModule);
    return module;
}

class LyricGraph {
public:
    LyricGraph(const karvo::media::testing::SyntheticOptions& options, std::function<void(int, IMediaSample*)> hook = {})
        : m_options(options) {
        m_filter = LyricBlendModule().Create<IBaseFilter>(CLSID_LyricBlendFilter, IID_IBaseFilter);
        if (m_filter) m_filter->QueryInterface(IID_ILyricOverlay2, reinterpret_cast<void**>(&m_overlay));
        m_source = karvo::media::testing::SyntheticSource::Create(options);
        m_hook = new SampleHook(std::move(hook));
        m_sink = karvo::media::NullRenderer::Create(false);
        m_layout = karvo::media::RgbLayoutOf(
                       karvo::media::MakeRgbVideoType(options.width, options.height, options.bitCount, options.frameDuration))
                       .value_or(RgbLayout{});
    }
    ~LyricGraph() {
        m_chain.reset();
        kvcom::SafeRelease(m_overlay);
        kvcom::SafeRelease(m_filter);
        m_source->Release();
        m_hook->Release();
        m_sink->Release();
    }

    ILyricOverlay2* Overlay() const { return m_overlay; }
    IBaseFilter* Filter() const { return m_filter; }

    // Connects source, hook, filter and sink.
    ::testing::AssertionResult Connect() {
        if (!m_overlay) return ::testing::AssertionFailure() << "no filter from the module";
        IPin* pins[6] = {};
        m_source->GetPin(0, &pins[0]);
        m_hook->GetPin(0, &pins[1]);
        m_hook->GetPin(1, &pins[2]);
        m_filter->GetPin(0, &pins[3]);
        m_filter->GetPin(1, &pins[4]);
        m_sink->GetPin(0, &pins[5]);
        HRESULT hr = S_OK;
        for (int i = 0; i < 6 && SUCCEEDED(hr); i += 2) hr = karvo::media::ConnectPins(pins[i], pins[i + 1]);
        for (IPin* pin : pins) kvcom::SafeRelease(pin);
        if (FAILED(hr)) return ::testing::AssertionFailure() << "connect failed: " << std::hex << hr;
        m_chain = std::make_unique<media_test::ManualChain>(std::vector<IBaseFilter*>{m_sink, m_filter, m_hook, m_source});
        return ::testing::AssertionSuccess();
    }

    // Runs the finite source to its end and keeps the frames with the given indexes.
    ::testing::AssertionResult Run(const std::set<int>& keep, int timeoutMs = 30000) {
        m_sink->SetSampleCallback([this, keep](IMediaSample* sample) {
            const int index = m_delivered++;
            if (!keep.count(index)) return;
            CapturedFrame frame;
            REFERENCE_TIME stop = 0;
            frame.timed = SUCCEEDED(sample->GetTime(&frame.start, &stop));
            uint8_t* bits = nullptr;
            sample->GetPointer(&bits);
            frame.bytes.assign(bits, bits + m_layout.imageSize);
            std::lock_guard<std::mutex> lock(m_framesLock);
            m_frames[index] = std::move(frame);
        });
        m_chain->Pause();
        m_chain->Run();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (m_sink->EndOfStreamCount() == 0) {
            if (std::chrono::steady_clock::now() > deadline) return ::testing::AssertionFailure() << "no end of stream";
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m_chain->Stop();
        return ::testing::AssertionSuccess();
    }

    // A kept frame (empty when it was not delivered).
    CapturedFrame& Frame(int index) {
        std::lock_guard<std::mutex> lock(m_framesLock);
        return m_frames[index];
    }
    FrameView View(CapturedFrame& frame) const {
        return *FrameView::Of(frame.bytes.data(), frame.bytes.size(), m_layout);
    }
    // The source's frame as it went into the filter.
    std::vector<uint8_t> Input(int index) const {
        std::vector<uint8_t> bytes(m_layout.imageSize);
        karvo::media::testing::DrawBarcode(*FrameView::Of(bytes.data(), bytes.size(), m_layout), index);
        return bytes;
    }
    const RgbLayout& Layout() const { return m_layout; }

private:
    const karvo::media::testing::SyntheticOptions m_options;
    IBaseFilter* m_filter = nullptr;
    ILyricOverlay2* m_overlay = nullptr;
    karvo::media::testing::SyntheticSource* m_source = nullptr;
    SampleHook* m_hook = nullptr;
    karvo::media::NullRenderer* m_sink = nullptr;
    RgbLayout m_layout{};
    std::unique_ptr<media_test::ManualChain> m_chain;
    int m_delivered = 0;   // on the streaming thread only
    std::mutex m_framesLock;
    std::map<int, CapturedFrame> m_frames;   // guarded by m_framesLock
};

}  // namespace lyric_graph_test
