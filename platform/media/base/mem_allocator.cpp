/*
 * Hands out media samples from a fixed pool of buffers cut from one block of memory. SetProperties
 * fixes their count and size, Commit builds the pool, and GetBuffer takes a free sample or waits
 * for one. A sample's last Release sends it back through ReleaseBuffer instead of deleting it.
 * m_lock guards the pool, and a sample in use holds a reference on the allocator. Decommit stops
 * the handing out but leaves samples in use valid.
 */
#include "karvo/media/mem_allocator.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace karvo::media {

MediaSample::MediaSample(MemAllocator* allocator, uint8_t* buffer, long size)
    : m_allocator(allocator), m_buffer(buffer), m_size(size), m_actualLength(size) {}

HRESULT MediaSample::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (iid == IID_IMediaSample || iid == IID_IUnknown) return kvcom::GetInterface(this, object);
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG MediaSample::AddRef() { return m_refCount.fetch_add(1, std::memory_order_relaxed) + 1; }

// The count is kept in a local because, once ReleaseBuffer returns, the sample may already belong
// to another thread or be gone with its allocator.
ULONG MediaSample::Release() {
    ULONG left = m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) m_allocator->ReleaseBuffer(this);
    return left;
}

// The buffer's bytes are not cleared, so a new holder finds old data under a full actual length.
void MediaSample::ResetForUse() {
    m_startValid = m_stopValid = false;
    m_syncPoint = m_preroll = m_discontinuity = false;
    m_actualLength = m_size;
    m_type.reset();
}

HRESULT MediaSample::GetPointer(uint8_t** buffer) {
    if (!buffer) return E_POINTER;
    *buffer = m_buffer;
    return S_OK;
}

HRESULT MediaSample::GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) {
    if (!start || !stop) return E_POINTER;
    if (!m_startValid) return MEDIA_E_SAMPLE_TIME_NOT_SET;
    *start = m_start;
    // A start alone still yields a range: start 1000 gives stop 1001, with a separate return code
    // to tell that the stop was never set.
    if (!m_stopValid) {
        *stop = m_start + 1;
        return MEDIA_S_NO_STOP_TIME;
    }
    *stop = m_stop;
    return S_OK;
}

HRESULT MediaSample::SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) {
    m_startValid = start != nullptr;
    // A stop without a start is ignored, and a null start clears both times.
    m_stopValid = start != nullptr && stop != nullptr;
    if (start) m_start = *start;
    if (m_stopValid) m_stop = *stop;
    return S_OK;
}

HRESULT MediaSample::SetSyncPoint(BOOL syncPoint) {
    m_syncPoint = syncPoint != 0;
    return S_OK;
}

HRESULT MediaSample::SetPreroll(BOOL preroll) {
    m_preroll = preroll != 0;
    return S_OK;
}

HRESULT MediaSample::SetActualDataLength(long length) {
    if (length < 0 || length > m_size) return E_INVALIDARG;
    m_actualLength = length;
    return S_OK;
}

HRESULT MediaSample::GetMediaType(MediaType* type) {
    if (!type) return E_POINTER;
    if (!m_type) return S_FALSE;
    *type = *m_type;
    return S_OK;
}

HRESULT MediaSample::SetMediaType(const MediaType* type) {
    if (!type) {
        m_type.reset();
        return S_OK;
    }
    // Copying the type can allocate for its format block, and an exception must not leave through
    // an HRESULT method.
    try {
        m_type = std::make_unique<MediaType>(*type);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT MediaSample::SetDiscontinuity(BOOL discontinuity) {
    m_discontinuity = discontinuity != 0;
    return S_OK;
}

MemAllocator::MemAllocator(IUnknown* outer) : CUnknown(outer) {}

MemAllocator::~MemAllocator() = default;

// The added reference belongs to the caller, who has to release it. Null means there was no
// memory.
IMemAllocator* MemAllocator::Create() {
    auto* allocator = new (std::nothrow) MemAllocator();
    if (!allocator) return nullptr;
    allocator->NonDelegatingAddRef();
    return allocator;
}

HRESULT MemAllocator::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (iid == IID_IMemAllocator) return kvcom::GetInterface(static_cast<IMemAllocator*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT MemAllocator::SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) {
    if (!request || !actual) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_committed) return MEDIA_E_ALREADY_COMMITTED;
    // A free list shorter than the sample list means some samples are in use, and the rebuild
    // below would destroy them under their holders.
    if (m_free.size() != m_samples.size()) return MEDIA_E_BUFFERS_OUTSTANDING;
    long align = request->cbAlign <= 0 ? 1 : request->cbAlign;
    if ((align & (align - 1)) != 0 || align > 4096) return E_INVALIDARG;
    if (request->cBuffers <= 0 || request->cbBuffer <= 0 || request->cbPrefix < 0) return E_INVALIDARG;
    long buffers = std::min(request->cBuffers, kMaxAllocatorBuffers);
    // Each buffer starts aligned after its prefix.
    int64_t slot = (int64_t{request->cbPrefix} + request->cbBuffer + align - 1) / align * align;
    // A slot is prefix plus buffer rounded up to the alignment: prefix 8, buffer 100 and align 16
    // give 112. The 64-bit type gives the product room before the limit is checked.
    if (slot * buffers > kMaxAllocatorBytes) return E_OUTOFMEMORY;
    ALLOCATOR_PROPERTIES accepted{buffers, request->cbBuffer, align, request->cbPrefix};
    bool changed = !m_propertiesSet || std::memcmp(&accepted, &m_properties, sizeof(accepted)) != 0;
    m_properties = accepted;
    m_propertiesSet = true;
    // Equal properties keep the pool for the next Commit to reuse. Changed ones drop it, and
    // Commit then builds a new one.
    if (changed) {
        m_free.clear();
        m_samples.clear();
        m_memory.reset();
    }
    *actual = accepted;
    return S_OK;
}

HRESULT MemAllocator::GetProperties(ALLOCATOR_PROPERTIES* properties) {
    if (!properties) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
    *properties = m_properties;
    return S_OK;
}

HRESULT MemAllocator::Commit() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_propertiesSet) return MEDIA_E_SIZE_NOT_SET;
    if (m_committed) return S_OK;
    if (!m_memory) {
        const ALLOCATOR_PROPERTIES& p = m_properties;
        size_t slot = static_cast<size_t>((int64_t{p.cbPrefix} + p.cbBuffer + p.cbAlign - 1) / p.cbAlign * p.cbAlign);
        // One extra alignment unit leaves room to move the first slot up to a boundary.
        size_t total = slot * static_cast<size_t>(p.cBuffers) + static_cast<size_t>(p.cbAlign);
        m_memory.reset(new (std::nothrow) uint8_t[total]);
        if (!m_memory) return E_OUTOFMEMORY;
        auto base = reinterpret_cast<uintptr_t>(m_memory.get());
        // Rounding with a mask needs a power of two, which SetProperties ensures: base 1005 and
        // align 16 give 1008.
        uintptr_t aligned = (base + static_cast<uintptr_t>(p.cbAlign) - 1) & ~(static_cast<uintptr_t>(p.cbAlign) - 1);
        uint8_t* first = m_memory.get() + (aligned - base);
        for (long i = 0; i < p.cBuffers; ++i) {
            uint8_t* buffer = first + slot * static_cast<size_t>(i) + static_cast<size_t>(p.cbPrefix);
            m_samples.push_back(std::make_unique<MediaSample>(this, buffer, p.cbBuffer));
            m_free.push_back(m_samples.back().get());
        }
    }
    m_committed = true;
    return S_OK;
}

// The memory stays, so samples in use remain valid and a later Commit finds the pool ready.
// Threads waiting in GetBuffer are woken to see the change.
HRESULT MemAllocator::Decommit() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_committed = false;
    }
    m_freed.notify_all();
    return S_OK;
}

HRESULT MemAllocator::GetBuffer(IMediaSample** sample, REFERENCE_TIME*, REFERENCE_TIME*, DWORD flags) {
    if (!sample) return E_POINTER;
    *sample = nullptr;
    std::unique_lock<std::mutex> guard(m_lock);
    if ((flags & AM_GBF_NOWAIT) == 0) {
        m_freed.wait(guard, [this] { return !m_committed || !m_free.empty(); });
    }
    // Tested before the free list, because free samples stay listed after Decommit and must not be
    // handed out.
    if (!m_committed) return MEDIA_E_NOT_COMMITTED;
    if (m_free.empty()) return MEDIA_E_TIMEOUT;
    MediaSample* taken = m_free.back();
    m_free.pop_back();
    taken->ResetForUse();
    // A pooled sample has a count of zero, so this is the new holder's reference.
    taken->m_refCount.store(1, std::memory_order_relaxed);
    // An outstanding sample keeps its allocator, and so its memory, alive.
    NonDelegatingAddRef();
    *sample = taken;
    return S_OK;
}

HRESULT MemAllocator::ReleaseBuffer(IMediaSample* sample) {
    if (!sample) return E_POINTER;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto owned = std::find_if(m_samples.begin(), m_samples.end(),
                                  [sample](const std::unique_ptr<MediaSample>& s) { return s.get() == sample; });
        if (owned == m_samples.end()) return E_INVALIDARG;   // not one of ours
        (*owned)->m_type.reset();
        m_free.push_back(owned->get());
    }
    m_freed.notify_one();
    // Comes last and outside the lock, since it may drop the allocator's last reference and
    // destroy it together with m_lock and the sample.
    NonDelegatingRelease();
    return S_OK;
}

}  // namespace karvo::media
