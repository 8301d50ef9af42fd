/*
 * Splits one input stream into two branches without copying samples. The input has to be connected
 * first, because the outputs offer just its current type and hand its allocator on to their own
 * peers. Samples, end of stream, flushes and segments arriving at the input are repeated to the
 * connected outputs, index 0 before index 1. If the upstream type or allocator changes later,
 * branches already connected are asked about the type and told of the allocator.
 */
#include "graph/smart_tee.h"

#include "graph/builtin_filters.h"

namespace karvo::media {

TeeInputPin::TeeInputPin(SmartTee* tee, CritSec* lock) : BaseInputPin(L"Input", tee, lock), m_tee(tee) {}

HRESULT TeeInputPin::CheckMediaType(const MediaType& type) {
    // A new input type must suit the branches already connected.
    for (int i = 0; i < 2; ++i) {
        TeeOutputPin* output = m_tee->Output(i);
        if (output->IsConnected() && output->GetConnected()->QueryAccept(&type) != S_OK) return MEDIA_E_TYPE_NOT_ACCEPTED;
    }
    return S_OK;
}

HRESULT TeeInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) {
    HRESULT hr = BaseInputPin::NotifyAllocator(allocator, readOnly);
    if (FAILED(hr)) return hr;
    for (int i = 0; i < 2; ++i) {
        TeeOutputPin* output = m_tee->Output(i);
        if (!output->IsConnected()) continue;
        IMemInputPin* downstream = nullptr;
        if (SUCCEEDED(output->GetConnected()->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&downstream)))) {
            // TRUE whatever readOnly says, since the two branches share each sample.
            downstream->NotifyAllocator(allocator, TRUE);
            downstream->Release();
        }
    }
    return S_OK;
}

HRESULT TeeInputPin::BreakConnect() {
    // The allocator is the upstream pin's to decommit.
    kvcom::SafeRelease(m_allocator);
    return S_OK;
}

HRESULT TeeInputPin::Receive(IMediaSample* sample) {
    HRESULT hr = BaseInputPin::Receive(sample);
    // Tested against S_OK, not with FAILED, because a success code such as S_FALSE also means the
    // sample must not be passed on.
    if (hr != S_OK) return hr;
    // Capture first, so the writer is never held up by the preview's clock wait. A
    // branch that refuses does not stop the other.
    bool delivered = false;
    for (int i = 0; i < 2; ++i) {
        TeeOutputPin* output = m_tee->Output(i);
        if (output->IsConnected() && output->Deliver(sample) == S_OK) delivered = true;
    }
    // One branch is enough: if capture refuses and preview takes the sample, upstream sees S_OK.
    // S_FALSE goes up when neither took it.
    return delivered ? S_OK : S_FALSE;
}

HRESULT TeeInputPin::EndOfStream() {
    if (CheckStreaming() != S_OK) return S_OK;
    for (int i = 0; i < 2; ++i) {
        if (m_tee->Output(i)->IsConnected()) m_tee->Output(i)->DeliverEndOfStream();
    }
    return S_OK;
}

HRESULT TeeInputPin::BeginFlush() {
    // The input goes first, so it refuses new samples before the branches start to flush. EndFlush
    // runs the other way round, and the input reopens after both branches are ready.
    BaseInputPin::BeginFlush();
    for (int i = 0; i < 2; ++i) {
        if (m_tee->Output(i)->IsConnected()) m_tee->Output(i)->DeliverBeginFlush();
    }
    return S_OK;
}

HRESULT TeeInputPin::EndFlush() {
    for (int i = 0; i < 2; ++i) {
        if (m_tee->Output(i)->IsConnected()) m_tee->Output(i)->DeliverEndFlush();
    }
    return BaseInputPin::EndFlush();
}

HRESULT TeeInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    BaseInputPin::NewSegment(start, stop, rate);
    for (int i = 0; i < 2; ++i) {
        if (m_tee->Output(i)->IsConnected()) m_tee->Output(i)->DeliverNewSegment(start, stop, rate);
    }
    return S_OK;
}

TeeOutputPin::TeeOutputPin(SmartTee* tee, CritSec* lock, const wchar_t* name) : BaseOutputPin(name, tee, lock), m_tee(tee) {}

HRESULT TeeOutputPin::CheckMediaType(const MediaType& type) {
    TeeInputPin* input = m_tee->Input();
    if (!input->IsConnected()) return MEDIA_E_NOT_CONNECTED;
    return type == input->CurrentMediaType() ? S_OK : MEDIA_E_TYPE_NOT_ACCEPTED;
}

HRESULT TeeOutputPin::GetMediaTypeAt(int index, MediaType* type) {
    TeeInputPin* input = m_tee->Input();
    if (!input->IsConnected() || index != 0) return MEDIA_S_NO_MORE_ITEMS;
    *type = input->CurrentMediaType();
    return S_OK;
}

HRESULT TeeOutputPin::DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) {
    *allocator = nullptr;
    // PeekAllocator adds no reference, so the AddRef below supplies the one that the caller
    // receives.
    IMemAllocator* upstream = m_tee->Input()->PeekAllocator();
    if (!upstream) return MEDIA_E_NO_ALLOCATOR;
    // Both branches read the same sample: neither may write into it.
    HRESULT hr = pin->NotifyAllocator(upstream, TRUE);
    if (FAILED(hr)) return hr;
    upstream->AddRef();
    *allocator = upstream;
    return S_OK;
}

HRESULT TeeOutputPin::BreakConnect() {
    // There is no Decommit here: the allocator belongs to the upstream connection, and the other
    // branch may still be using it.
    kvcom::SafeRelease(m_allocator);
    kvcom::SafeRelease(m_inputPin);
    return S_OK;
}

// The pins keep the address of m_stateLock, which is declared before them and so is built earlier
// and destroyed later than they are.
SmartTee::SmartTee(IUnknown* outer, HRESULT* hr)
    : BaseFilter(L"Smart Tee", outer, &m_stateLock, CLSID_SmartTee),
      m_input(std::make_unique<TeeInputPin>(this, &m_stateLock)),
      m_capture(std::make_unique<TeeOutputPin>(this, &m_stateLock, L"Capture")),
      m_preview(std::make_unique<TeeOutputPin>(this, &m_stateLock, L"Preview")) {
    if (hr) *hr = S_OK;
}

SmartTee::~SmartTee() = default;

// Filter pin numbers are one above the Output indexes: pin 1 is Output(0) and pin 2 is Output(1).
BasePin* SmartTee::PinAt(int index) {
    switch (index) {
    case 0: return m_input.get();
    case 1: return m_capture.get();
    case 2: return m_preview.get();
    default: return nullptr;
    }
}

IBaseFilter* CreateSmartTee() {
    auto* tee = new (std::nothrow) SmartTee(nullptr, nullptr);
    // This reference belongs to the caller. Null is returned when the allocation fails.
    if (tee) tee->NonDelegatingAddRef();
    return tee;
}

}  // namespace karvo::media
