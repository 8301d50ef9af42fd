// A sink that keeps no picture: it records each sample's times, flags and checksum
// and each segment, and can call back with every sample. Clocked or free-running. For
// tests, and a counting sink for graphs that need one.
#pragma once

#include <functional>
#include <vector>

#include "karvo/media/renderer_base.h"

namespace karvo::media {

struct SampleRecord {
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    bool timed = false;
    bool syncPoint = false;
    bool discontinuity = false;
    long length = 0;
    uint64_t checksum = 0;   // FNV-1a of the sample's bytes
};

struct SegmentRecord {
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    double rate = 1.0;
    size_t samplesBefore = 0;   // samples recorded before this segment began
};

class NullRenderer final : public RendererBase {
public:
    // accepted: the types taken (fields left GUID_NULL match anything); empty: any.
    NullRenderer(IUnknown* outer, HRESULT* hr, bool clocked = true, std::vector<MediaType> accepted = {});
    // A new sink with one reference.
    static NullRenderer* Create(bool clocked, std::vector<MediaType> accepted = {});

    // Called on the streaming thread with each presented sample, before it is recorded.
    void SetSampleCallback(std::function<void(IMediaSample*)> callback);

    std::vector<SampleRecord> Samples() const;
    std::vector<SegmentRecord> Segments() const;
    int EndOfStreamCount() const;
    // Waits up to timeoutMs until at least count samples were recorded.
    bool WaitForSamples(size_t count, int timeoutMs) const;

    HRESULT CheckMediaType(const MediaType& type) override;
    HRESULT DoRenderSample(IMediaSample* sample) override;
    void OnNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
    void OnEndOfStream() override;

private:
    const std::vector<MediaType> m_accepted;
    mutable std::mutex m_recordLock;
    mutable std::condition_variable m_recorded;
    std::function<void(IMediaSample*)> m_callback;   // guarded by m_recordLock; set while stopped
    std::vector<SampleRecord> m_samples;              // guarded by m_recordLock
    std::vector<SegmentRecord> m_segments;            // guarded by m_recordLock
    int m_endOfStreams = 0;                           // guarded by m_recordLock
};

}  // namespace karvo::media
