/*
 * Runs a small in-place filter between the synthetic source and a free-running sink, and shows
 * that a frame passes through in one buffer. Marker stamps the first byte of each picture and
 * notes the buffer address; the sink's callback notes the address it receives, and the two lists
 * are compared entry by entry. Meanwhile the test thread changes the stamped value, to exercise a
 * setting that changes during streaming. The test also checks the order in which pins may connect
 * and that an RGB32 source is refused.
 */
#include "karvo/media/transform_in_place.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/manual_chain.h"
#include "karvo/media/null_renderer.h"
#include "karvo/media/testing/synthetic_source.h"

using karvo::media::NullRenderer;
using karvo::media::testing::SyntheticOptions;
using karvo::media::testing::SyntheticSource;

namespace {

const CLSID kMarkerClass = kvcom::GuidLiteral("0E0E0E0E-1111-4222-8333-444455556666");

// Writes a value into the first byte of every RGB24 frame; the value may change while
// frames flow, under the receive lock.
class Marker final : public karvo::media::TransformInPlaceFilter {
public:
    Marker() : TransformInPlaceFilter(L"Marker", nullptr, kMarkerClass) {}
    HRESULT CheckInputType(const karvo::media::MediaType* type) override {
        if (!type) return E_POINTER;
        return type->subtype == MEDIASUBTYPE_RGB24 ? S_OK : E_INVALIDARG;
    }
    HRESULT Transform(IMediaSample* sample) override {
        uint8_t* bits = nullptr;
        sample->GetPointer(&bits);
        // m_value is read without a lock of its own, because a transform runs under the receive
        // lock that SetValue also takes.
        bits[0] = m_value;
        // The list has its own lock, so a caller of Buffers does not have to wait for the receive
        // lock.
        std::lock_guard<std::mutex> lock(m_seenLock);
        m_buffers.push_back(bits);
        return S_OK;
    }
    void SetValue(uint8_t value) {
        // Waiting for the receive lock puts the change between two frames, not in the middle of
        // one.
        karvo::media::AutoLock lock(ReceiveLock());
        m_value = value;
    }
    std::vector<uint8_t*> Buffers() {
        std::lock_guard<std::mutex> lock(m_seenLock);
        return m_buffers;
    }

private:
    uint8_t m_value = 0;   // guarded by the receive lock
    std::mutex m_seenLock;
    std::vector<uint8_t*> m_buffers;   // guarded by m_seenLock
};

}  // namespace

TEST(TransformInPlace, ChangesEachFrameInTheUpstreamBufferWithoutACopy) {
    SyntheticOptions options;
    options.width = 64;
    options.height = 48;
    options.frameCount = 30;
    SyntheticSource* source = SyntheticSource::Create(options);
    auto* marker = new Marker();
    // This reference belongs to the test and is paired with the Release at the end.
    marker->AddRef();
    NullRenderer* sink = NullRenderer::Create(false);

    // The output connects only after the input.
    EXPECT_TRUE(FAILED(karvo::media::ConnectPins(marker->OutputPin(), sink->InputPin())));
    ASSERT_EQ(karvo::media::ConnectPins(source->VideoPin(), marker->InputPin()), S_OK);
    ASSERT_EQ(karvo::media::ConnectPins(marker->OutputPin(), sink->InputPin()), S_OK);
    karvo::media::MediaType in, out;
    marker->InputPin()->ConnectionMediaType(&in);
    sink->InputPin()->ConnectionMediaType(&out);
    EXPECT_EQ(in, out);
    // One allocator on both connections is what lets the source's buffer travel on to the sink.
    EXPECT_EQ(sink->InputPin()->PeekAllocator(), marker->InputPin()->PeekAllocator());

    std::mutex lock;
    std::vector<std::pair<uint8_t*, uint8_t>> seen;
    sink->SetSampleCallback([&](IMediaSample* sample) {
        uint8_t* bits = nullptr;
        sample->GetPointer(&bits);
        std::lock_guard<std::mutex> guard(lock);
        // The addresses are kept for comparison and must not be read through later, since an
        // allocator may refill a buffer once its sample is released.
        seen.emplace_back(bits, bits[0]);
    });
    {
        // The inner block ends the chain before the pins are taken apart and the filters released.
        media_test::ManualChain chain({sink, marker, source});
        chain.Pause();
        chain.Run();
        for (int i = 1; i <= 20; ++i) {
            // Which frame gets which value depends on timing, so the test makes no claim about it.
            marker->SetValue(static_cast<uint8_t>(i));
            std::this_thread::yield();
        }
        for (int i = 0; i < 2000 && sink->EndOfStreamCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(sink->EndOfStreamCount(), 1);
    }
    std::vector<uint8_t*> transformed = marker->Buffers();
    ASSERT_EQ(transformed.size(), 30u);
    ASSERT_EQ(seen.size(), 30u);
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].first, transformed[i]) << i;
    EXPECT_EQ(sink->Segments().size(), 1u);   // the segment passes through

    // RGB32 is not the marker's input type.
    SyntheticOptions wide = options;
    wide.bitCount = 32;
    SyntheticSource* other = SyntheticSource::Create(wide);
    // Both ends of each connection are disconnected, since a pin's Disconnect clears its own side
    // alone. With the marker's input free again, the refusal below comes from the media type and
    // not from an existing connection.
    marker->OutputPin()->Disconnect();
    sink->InputPin()->Disconnect();
    marker->InputPin()->Disconnect();
    source->VideoPin()->Disconnect();
    EXPECT_TRUE(FAILED(karvo::media::ConnectPins(other->VideoPin(), marker->InputPin())));
    other->Release();
    source->Release();
    marker->Release();
    sink->Release();
}
