/*
 * Generates barcode video and a sine tone on one streaming thread per pin. Each start sends the
 * new segment first, then FillBuffer delivers one sample per call until it returns S_FALSE at the
 * end of the source or at the seek stop. Both pins derive sample times from a running index, a
 * frame number or a sample-frame number, which Rewind recomputes from the seek start. Seeking
 * calls and the streaming threads share the seek range and that index, so a pin touches them only
 * under its own m_shared.
 */
#include "karvo/media/testing/synthetic_source.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "karvo/media/frame_view.h"
#include "karvo/media/testing/barcode.h"

namespace karvo::media::testing {

namespace {

// REFERENCE_TIME counts 100 ns units, so ten million make one second.
constexpr REFERENCE_TIME kUnitsPerSecond = 10000000;

// The common part of both pins: position, seeking and the restart after a seek.
class SyntheticPin : public SourceStreamPin, public SourceSeeking {
public:
    // SourceSeeking gets the address of a lock that is not constructed yet, because base classes
    // come before members; its constructor may keep the pointer but must not lock it.
    SyntheticPin(const wchar_t* name, SyntheticSource* filter, const SyntheticOptions& options)
        : SourceStreamPin(name, filter, nullptr), SourceSeeking(&m_shared), m_options(options) {
        // An endless source reports kMaxTime as both length and stop, which the audio fill tests
        // for before it does arithmetic on the stop.
        m_rtDuration = options.frameCount < 0 ? kMaxTime : SyntheticDuration(options);
        m_rtStop = m_rtDuration;
    }

    KVCOM_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IMediaSeeking) return kvcom::GetInterface(static_cast<IMediaSeeking*>(this), object);
        return SourceStreamPin::NonDelegatingQueryInterface(iid, object);
    }

    HRESULT OnThreadCreate() override {
        AutoLock lock(m_shared);
        Rewind();
        return S_OK;
    }

    // Runs before the first sample of each start. The index, the discontinuity flag and the copied
    // segment values are set under one lock, so they all belong to the same seek.
    HRESULT OnThreadStartPlay() override {
        REFERENCE_TIME start, stop;
        double rate;
        {
            AutoLock lock(m_shared);
            // Every start plays from the seek position, set here on the streaming thread:
            // set before the restart, a frame filled in between would take the new
            // position's first frame and be flushed with the old segment.
            Rewind();
            m_discontinuity = true;
            start = m_rtStart;
            stop = m_rtStop;
            rate = m_dRateSeeking;
        }
        // Delivered after the lock is released, so the downstream call does not run with m_shared
        // held.
        return DeliverNewSegment(start, stop, rate);
    }

protected:
    // Sets the position from the seek start. Called with m_shared held.
    virtual void Rewind() = 0;

    // Leaves the index alone: the restart leads to OnThreadStartPlay, which rewinds under the
    // lock.
    HRESULT ChangeStart() override {
        RestartStream();
        return S_OK;
    }
    HRESULT ChangeStop() override { return S_OK; }   // the fill checks the stop as it goes
    HRESULT ChangeRate() override { return S_OK; }   // samples keep their media times

    // Turns media times into times relative to the seek start. After a seek to 5000000, frame 10
    // of 500000 units is stamped 0 to 500000; after a seek to 5200000 the same frame comes first
    // and starts at -200000. Reads m_rtStart and clears m_discontinuity, so the caller must hold
    // m_shared. Only the first sample after a start carries the discontinuity mark.
    void Stamp(IMediaSample* sample, REFERENCE_TIME start, REFERENCE_TIME stop) {
        REFERENCE_TIME relativeStart = start - m_rtStart;
        REFERENCE_TIME relativeStop = stop - m_rtStart;
        sample->SetTime(&relativeStart, &relativeStop);
        sample->SetSyncPoint(1);
        sample->SetDiscontinuity(m_discontinuity ? 1 : 0);
        m_discontinuity = false;
    }

    CritSec m_shared;
    // A reference to the filter's own copy, so it stays valid only as long as the filter does.
    const SyntheticOptions& m_options;
    bool m_discontinuity = true;   // guarded by m_shared
};

class SyntheticVideoPin final : public SyntheticPin {
public:
    SyntheticVideoPin(SyntheticSource* filter, const SyntheticOptions& options) : SyntheticPin(L"Video", filter, options) {}

    HRESULT GetMediaType(MediaType* type) override {
        if (!type) return E_POINTER;
        *type = MakeRgbVideoType(m_options.width, m_options.height, m_options.bitCount, m_options.frameDuration);
        return S_OK;
    }

    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
        std::optional<RgbLayout> layout = RgbLayoutOf(CurrentMediaType());
        if (!layout) return E_FAIL;
        return SetBufferSizes(allocator, request, 2, static_cast<long>(layout->imageSize));
    }

    HRESULT FillBuffer(IMediaSample* sample) override {
        AutoLock lock(m_shared);
        const REFERENCE_TIME duration = m_options.frameDuration;
        if (m_options.frameCount >= 0 && m_frame >= m_options.frameCount) return S_FALSE;
        // The stop is exclusive and compared with the frame's start: with 500000 units a frame and
        // a stop of 1000000, frames 0 and 1 are sent and frame 2 is not.
        if (m_frame * duration >= m_rtStop) return S_FALSE;
        // Tested after both end checks, so a failure placed at or beyond the end never fires; the
        // default of -1 matches no frame.
        if (m_frame == m_options.failAtFrame) return E_FAIL;
        std::optional<RgbLayout> layout = RgbLayoutOf(CurrentMediaType());
        uint8_t* bits = nullptr;
        sample->GetPointer(&bits);
        std::optional<FrameView> frame = layout ? FrameView::Of(bits, static_cast<size_t>(sample->GetSize()), *layout)
                                                : std::nullopt;
        if (!frame) return E_FAIL;
        // The barcode has 16 bits, so the index wraps: frame 65536 shows 0 again.
        DrawBarcode(*frame, static_cast<int>(m_frame & 0xFFFF));
        sample->SetActualDataLength(static_cast<long>(layout->imageSize));
        Stamp(sample, m_frame * duration, (m_frame + 1) * duration);
        ++m_frame;
        return S_OK;
    }

private:
    // Rounds down to the frame that covers the seek start: 5200000 / 500000 gives frame 10.
    void Rewind() override { m_frame = m_rtStart / m_options.frameDuration; }

    int64_t m_frame = 0;   // guarded by m_shared: the next frame's index
};

class SyntheticAudioPin final : public SyntheticPin {
public:
    SyntheticAudioPin(SyntheticSource* filter, const SyntheticOptions& options) : SyntheticPin(L"Audio", filter, options) {}

    HRESULT GetMediaType(MediaType* type) override {
        if (!type) return E_POINTER;
        *type = MakePcmAudioType(m_options.sampleRate, m_options.channels);
        return S_OK;
    }

    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
        // Two bytes per sample and channel: 1024 samples in stereo need 4096 bytes.
        return SetBufferSizes(allocator, request, 4, m_options.audioBufferSamples * m_options.channels * 2);
    }

    HRESULT FillBuffer(IMediaSample* sample) override {
        AutoLock lock(m_shared);
        const int64_t rate = m_options.sampleRate;
        // The stop as a sample-frame index: 5000000 at 44100 Hz is 22050. kMaxTime is singled out
        // because multiplying it by the rate would overflow.
        int64_t end = m_rtStop == kMaxTime ? INT64_MAX : m_rtStop * rate / kUnitsPerSecond;
        // A finite source ends its sound with its last video frame, even when the video pin is
        // left out.
        if (m_options.frameCount >= 0) end = std::min(end, SyntheticDuration(m_options) * rate / kUnitsPerSecond);
        if (m_position >= end) return S_FALSE;
        // The last buffer is cut short so that the sound ends exactly at the end index.
        const int64_t count = std::min<int64_t>(m_options.audioBufferSamples, end - m_position);
        uint8_t* bytes = nullptr;
        sample->GetPointer(&bytes);
        auto* out = reinterpret_cast<int16_t*>(bytes);
        const double step = 2 * std::numbers::pi * m_options.toneHz / static_cast<double>(rate);
        for (int64_t i = 0; i < count; ++i) {
            // The phase comes from the absolute position, so the tone runs on without a jump
            // between buffers and is the same after a seek. The peak of 9830 is about 30 % of the
            // 16-bit range.
            auto value = static_cast<int16_t>(std::lround(9830.0 * std::sin(step * static_cast<double>(m_position + i))));
            for (int c = 0; c < m_options.channels; ++c) *out++ = value;
        }
        sample->SetActualDataLength(static_cast<long>(count * m_options.channels * 2));
        // Both times are computed from the index instead of being added up, so rounding does not
        // accumulate and each buffer's stop equals the next one's start.
        Stamp(sample, m_position * kUnitsPerSecond / rate, (m_position + count) * kUnitsPerSecond / rate);
        m_position += count;
        return S_OK;
    }

private:
    void Rewind() override { m_position = m_rtStart * m_options.sampleRate / kUnitsPerSecond; }

    int64_t m_position = 0;   // guarded by m_shared: the next sample frame's index
};

}  // namespace

REFERENCE_TIME SyntheticDuration(const SyntheticOptions& options) {
    return options.frameCount < 0 ? kMaxTime : options.frameCount * options.frameDuration;
}

SyntheticSource::SyntheticSource(IUnknown* outer, HRESULT* hr, const SyntheticOptions& options)
    : SourceFilter(L"Synthetic Source", outer, CLSID_SyntheticSource), m_options(options) {
    // The pins get m_options, not the parameter, because they keep a reference and the caller's
    // object may be gone by the time they stream.
    if (options.video) m_video = new SyntheticVideoPin(this, m_options);
    if (options.audio) m_audio = new SyntheticAudioPin(this, m_options);
    if (hr) *hr = S_OK;
}

SyntheticSource* SyntheticSource::Create(const SyntheticOptions& options) {
    auto* source = new SyntheticSource(nullptr, nullptr, options);
    // Takes the one reference that the caller receives and has to release.
    source->NonDelegatingAddRef();
    return source;
}

}  // namespace karvo::media::testing
