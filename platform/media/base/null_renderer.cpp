/*
 * Ends a stream without showing it and records what arrived: times, flags, length and a checksum
 * per sample, plus segments and ends of stream. RendererBase decides when a sample is due and
 * calls DoRenderSample, while the other hooks add their own records. m_recordLock guards the
 * records and the callback, so another thread can take copies while the stream runs.
 */
#include "karvo/media/null_renderer.h"

#include <chrono>

#include "karvo/media/frame_view.h"

namespace karvo::media {

NullRenderer::NullRenderer(IUnknown* outer, HRESULT* hr, bool clocked, std::vector<MediaType> accepted)
    : RendererBase(L"Null Renderer", outer, CLSID_NullRenderer, clocked), m_accepted(std::move(accepted)) {
    if (hr) *hr = S_OK;
}

NullRenderer* NullRenderer::Create(bool clocked, std::vector<MediaType> accepted) {
    auto* renderer = new NullRenderer(nullptr, nullptr, clocked, std::move(accepted));
    renderer->NonDelegatingAddRef();
    return renderer;
}

void NullRenderer::SetSampleCallback(std::function<void(IMediaSample*)> callback) {
    std::lock_guard<std::mutex> lock(m_recordLock);
    m_callback = std::move(callback);
}

std::vector<SampleRecord> NullRenderer::Samples() const {
    std::lock_guard<std::mutex> lock(m_recordLock);
    return m_samples;
}

std::vector<SegmentRecord> NullRenderer::Segments() const {
    std::lock_guard<std::mutex> lock(m_recordLock);
    return m_segments;
}

int NullRenderer::EndOfStreamCount() const {
    std::lock_guard<std::mutex> lock(m_recordLock);
    return m_endOfStreams;
}

// count is the total recorded so far, not the number still to come. False means the time ran out
// first.
bool NullRenderer::WaitForSamples(size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(m_recordLock);
    return m_recorded.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_samples.size() >= count; });
}

// An empty list takes any type; otherwise one matching pattern is enough.
HRESULT NullRenderer::CheckMediaType(const MediaType& type) {
    if (m_accepted.empty()) return S_OK;
    for (const MediaType& pattern : m_accepted) {
        if (type.MatchesPartial(pattern)) return S_OK;
    }
    return MEDIA_E_TYPE_NOT_ACCEPTED;
}

HRESULT NullRenderer::DoRenderSample(IMediaSample* sample) {
    SampleRecord record;
    record.timed = SUCCEEDED(sample->GetTime(&record.start, &record.stop));
    record.syncPoint = sample->IsSyncPoint() == S_OK;
    record.discontinuity = sample->IsDiscontinuity() == S_OK;
    record.length = sample->GetActualDataLength();
    uint8_t* bytes = nullptr;
    if (SUCCEEDED(sample->GetPointer(&bytes)) && bytes) {
        // Covers the bytes as they lie in memory, row padding included, unlike FrameChecksum.
        record.checksum = Fnv1a64(bytes, static_cast<size_t>(record.length));
    }
    std::function<void(IMediaSample*)> callback;
    {
        std::lock_guard<std::mutex> lock(m_recordLock);
        callback = m_callback;
    }
    // Runs on a copy and without the lock, so the callback may itself read the records. The sample
    // is recorded afterwards, so WaitForSamples does not count it until its callback has returned.
    if (callback) callback(sample);
    {
        std::lock_guard<std::mutex> lock(m_recordLock);
        m_samples.push_back(record);
    }
    m_recorded.notify_all();
    return S_OK;
}

void NullRenderer::OnNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    std::lock_guard<std::mutex> lock(m_recordLock);
    // The sample count ties the segment to the sample that follows: with 3 recorded, the segment
    // starts at index 3.
    m_segments.push_back({start, stop, rate, m_samples.size()});
}

void NullRenderer::OnEndOfStream() {
    {
        std::lock_guard<std::mutex> lock(m_recordLock);
        ++m_endOfStreams;
    }
    m_recorded.notify_all();
}

}  // namespace karvo::media
