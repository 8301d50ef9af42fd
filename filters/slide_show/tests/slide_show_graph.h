// The real SlideShowFilter module feeding a free-running sink, for the stream tests.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>

#include "base/manual_chain.h"
#include "karvo/testing/plugin_module.h"
#include "karvo/filters/slide_show.h"
#include "karvo/media/null_renderer.h"
#include "slide_photos.h"

namespace slide_test {

// Gives the stream tests a filter from the loaded module, connected to a sink that counts the
// samples and copies chosen frames. The module is loaded on the first call and shared by later
// ones. A test builds a SlideGraph, calls Start, waits for samples, stops, and then reads frames
// or the sink's records; the copies pass from the streaming thread to the test under m_framesLock.
inline PluginModule& SlideModule() {
    static PluginModule module(KARVO_SLIDE_SHOW_MODULE);
    return module;
}

class SlideGraph {
public:
    // photos: lent to the filter for the graph's life.
    SlideGraph(int transitions, std::vector<void*> photos) : m_photos(std::move(photos)) {
        m_filter = SlideModule().Create<IBaseFilter>(CLSID_SlideShowFilter, IID_IBaseFilter);
        // The other pointers stay null, and Start reports the failure, which a constructor cannot
        // do with a test assertion.
        if (!m_filter) return;
        m_filter->QueryInterface(IID_ISlideShowFilter, reinterpret_cast<void**>(&m_slides));
        m_slides->EnableTransitions(transitions);
        m_slides->SetPhotos(static_cast<int>(m_photos.size()), m_photos.data());
        m_filter->GetPin(0, &m_pin);
        m_pin->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&m_seeking));
        m_sink = karvo::media::NullRenderer::Create(false);
    }
    ~SlideGraph() {
        // The chain goes first, as it was built on the filter and sink pointers released below.
        m_chain.reset();
        kvcom::SafeRelease(m_seeking);
        kvcom::SafeRelease(m_pin);
        kvcom::SafeRelease(m_slides);
        kvcom::SafeRelease(m_filter);
        kvcom::SafeRelease(m_sink);
    }

    // Connects and runs; the frames with the given indexes are kept.
    ::testing::AssertionResult Start(std::set<size_t> keep = {}) {
        if (!m_filter) return ::testing::AssertionFailure() << "no filter from the module";
        // Set before connecting and running, so that the count begins with the very first sample.
        m_sink->SetSampleCallback([this, keep](IMediaSample* sample) {
            // Numbers the samples by arrival, not by time stamp, so the count runs on across a
            // seek.
            const size_t index = m_delivered++;
            if (!keep.count(index)) return;
            uint8_t* bits = nullptr;
            sample->GetPointer(&bits);
            std::lock_guard<std::mutex> lock(m_framesLock);
            // Copies the bytes, so the test can read them after the sample has gone.
            m_frames[index].assign(bits, bits + kSlidePhotoBytes);
        });
        IPin* input = nullptr;
        m_sink->GetPin(0, &input);
        const HRESULT hr = karvo::media::ConnectPins(m_pin, input);
        // GetPin handed out a reference; giving it back before the check covers the failing path
        // too.
        input->Release();
        if (FAILED(hr)) return ::testing::AssertionFailure() << "connect failed: " << std::hex << hr;
        m_chain = std::make_unique<media_test::ManualChain>(std::vector<IBaseFilter*>{m_sink, m_filter});
        m_chain->Pause();
        m_chain->Run();
        return ::testing::AssertionSuccess();
    }
    bool WaitForSamples(size_t count) { return m_sink->WaitForSamples(count, 30000); }
    void Stop() { m_chain->Stop(); }

    std::vector<uint8_t> Frame(size_t index) {
        std::lock_guard<std::mutex> lock(m_framesLock);
        // An index that was not kept, or has not arrived yet, gives an empty vector.
        return m_frames[index];
    }
    karvo::media::NullRenderer* Sink() const { return m_sink; }
    IMediaSeeking* Seeking() const { return m_seeking; }

private:
    std::vector<void*> m_photos;
    IBaseFilter* m_filter = nullptr;
    ISlideShowFilter* m_slides = nullptr;
    IPin* m_pin = nullptr;
    IMediaSeeking* m_seeking = nullptr;
    karvo::media::NullRenderer* m_sink = nullptr;
    std::unique_ptr<media_test::ManualChain> m_chain;
    size_t m_delivered = 0;   // on the streaming thread only
    std::mutex m_framesLock;
    std::map<size_t, std::vector<uint8_t>> m_frames;   // guarded by m_framesLock
};

}  // namespace slide_test
