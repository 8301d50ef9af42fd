// Pooled samples: the allocator makes its buffers at Commit and hands them out again
// and again; a sample goes back to its pool with its last Release.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "karvo/media/interfaces.h"

namespace karvo::media {

class MemAllocator;

// Caps on what an allocator agrees to: a pin's request never makes it allocate more.
inline constexpr long kMaxAllocatorBuffers = 64;
inline constexpr int64_t kMaxAllocatorBytes = int64_t{512} << 20;

class MediaSample final : public IMediaSample {
public:
    MediaSample(MemAllocator* allocator, uint8_t* buffer, long size);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    // The last release hands the sample back to its allocator.
    ULONG Release() override;

    HRESULT GetPointer(uint8_t** buffer) override;
    long GetSize() override { return m_size; }
    HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
    HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
    HRESULT IsSyncPoint() override { return m_syncPoint ? S_OK : S_FALSE; }
    HRESULT SetSyncPoint(BOOL syncPoint) override;
    HRESULT IsPreroll() override { return m_preroll ? S_OK : S_FALSE; }
    HRESULT SetPreroll(BOOL preroll) override;
    long GetActualDataLength() override { return m_actualLength; }
    HRESULT SetActualDataLength(long length) override;
    HRESULT GetMediaType(MediaType* type) override;
    HRESULT SetMediaType(const MediaType* type) override;
    HRESULT IsDiscontinuity() override { return m_discontinuity ? S_OK : S_FALSE; }
    HRESULT SetDiscontinuity(BOOL discontinuity) override;

private:
    friend class MemAllocator;
    void ResetForUse();

    MemAllocator* const m_allocator;
    uint8_t* const m_buffer;
    const long m_size;
    std::atomic<ULONG> m_refCount{0};
    // The fields below belong to whoever holds the sample.
    REFERENCE_TIME m_start = 0;
    REFERENCE_TIME m_stop = 0;
    bool m_startValid = false;
    bool m_stopValid = false;
    bool m_syncPoint = false;
    bool m_preroll = false;
    bool m_discontinuity = false;
    long m_actualLength = 0;
    std::unique_ptr<MediaType> m_type;
};

class MemAllocator final : public IMemAllocator, public kvcom::CUnknown {
public:
    explicit MemAllocator(IUnknown* outer = nullptr);
    ~MemAllocator() override;
    // A new allocator with one reference.
    static IMemAllocator* Create();

    KVCOM_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

    HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override;
    HRESULT GetProperties(ALLOCATOR_PROPERTIES* properties) override;
    HRESULT Commit() override;
    HRESULT Decommit() override;
    HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags) override;
    HRESULT ReleaseBuffer(IMediaSample* sample) override;

private:
    std::mutex m_lock;
    std::condition_variable m_freed;
    ALLOCATOR_PROPERTIES m_properties{};   // guarded by m_lock
    bool m_propertiesSet = false;          // guarded by m_lock
    bool m_committed = false;              // guarded by m_lock
    std::unique_ptr<uint8_t[]> m_memory;   // guarded by m_lock; the buffers, kept across commits
    std::vector<std::unique_ptr<MediaSample>> m_samples;   // guarded by m_lock
    std::vector<MediaSample*> m_free;                      // guarded by m_lock
};

}  // namespace karvo::media
