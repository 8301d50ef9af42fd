// Drives filters connected by hand without a graph: one clock, states changed
// downstream first, as the graph does.
#pragma once

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <vector>

#include "karvo/media/base_pins.h"
#include "karvo/media/reference_clock.h"
#include "karvo/media/testing/barcode.h"

namespace media_test {

class ManualChain {
public:
    // filters: downstream first; the chain keeps a reference to each.
    explicit ManualChain(std::vector<IBaseFilter*> filters) : m_filters(std::move(filters)) {
        m_clock = karvo::media::SystemClock::Create();
        for (IBaseFilter* filter : m_filters) {
            filter->AddRef();
            filter->SetSyncSource(m_clock);
        }
    }
    ~ManualChain() {
        Stop();
        for (IBaseFilter* filter : m_filters) {
            int pins = 0;
            filter->GetPinCount(&pins);
            for (int i = 0; i < pins; ++i) {
                IPin* pin = nullptr;
                filter->GetPin(i, &pin);
                pin->Disconnect();
                pin->Release();
            }
        }
        for (IBaseFilter* filter : m_filters) {
            filter->SetSyncSource(nullptr);
            filter->Release();
        }
        m_clock->Release();
    }
    void Pause() {
        for (IBaseFilter* filter : m_filters) ASSERT_TRUE(SUCCEEDED(filter->Pause()));
    }
    void Run() {
        REFERENCE_TIME now = 0;
        m_clock->GetTime(&now);
        for (IBaseFilter* filter : m_filters) ASSERT_TRUE(SUCCEEDED(filter->Run(now + 100000)));
    }
    // Stops every filter; fails the test instead of hanging when a stop does not end.
    void Stop() {
        auto stopped = std::async(std::launch::async, [this] {
            for (IBaseFilter* filter : m_filters) filter->Stop();
        });
        ASSERT_EQ(stopped.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "Stop hung";
    }

private:
    std::vector<IBaseFilter*> m_filters;
    karvo::media::SystemClock* m_clock = nullptr;
};

// Barcodes of the samples a sink saw, in order.
class BarcodeLog {
public:
    std::function<void(IMediaSample*)> Callback(const karvo::media::RgbLayout& layout) {
        return [this, layout](IMediaSample* sample) {
            uint8_t* bits = nullptr;
            sample->GetPointer(&bits);
            auto frame = karvo::media::FrameView::Of(bits, static_cast<size_t>(sample->GetSize()), layout);
            auto index = frame ? karvo::media::testing::ReadBarcode(*frame) : std::nullopt;
            std::lock_guard<std::mutex> lock(m_lock);
            m_indices.push_back(index.value_or(-1));
        };
    }
    std::vector<int> Indices() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_indices;
    }

private:
    mutable std::mutex m_lock;
    std::vector<int> m_indices;
};

}  // namespace media_test
