/*
 * Passes samples from one input pin to one output pin, letting Transform change them in their own
 * buffer. Since no copy is made, both pins must share a media type and an allocator: the input
 * takes the allocator chosen upstream and the output offers the same one downstream. The pins
 * forward connection steps, samples and stream events to the filter, which sends the streaming
 * calls on through the output. The input has to be connected before the output can agree on a
 * type.
 */
#include "karvo/media/transform_in_place.h"

namespace karvo::media {

// ---- input ----

TransformInPlaceInputPin::TransformInPlaceInputPin(TransformInPlaceFilter* filter, CritSec* lock)
    : BaseInputPin(L"Input", filter, lock), m_owner(filter) {}

HRESULT TransformInPlaceInputPin::CheckMediaType(const MediaType& type) {
    HRESULT hr = m_owner->CheckInputType(&type);
    if (FAILED(hr)) return hr;
    // Once the output is connected, a new input type must suit the downstream pin too.
    TransformInPlaceOutputPin* output = m_owner->OutputPin();
    if (output->IsConnected() && output->GetConnected()->QueryAccept(&type) != S_OK) return MEDIA_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

HRESULT TransformInPlaceInputPin::GetMediaTypeAt(int index, MediaType* type) {
    // With the output connected, the downstream pin's types are what we can pass on.
    TransformInPlaceOutputPin* output = m_owner->OutputPin();
    // Without a downstream pin there is nothing to propose, so the type has to come from the
    // upstream side.
    if (!output->IsConnected()) return MEDIA_S_NO_MORE_ITEMS;
    return output->GetConnected()->GetMediaType(index, type);
}

HRESULT TransformInPlaceInputPin::SetMediaType(const MediaType& type) {
    // The base class goes first, and the filter hears of the type only if that succeeded.
    // CompleteConnect follows the same pattern.
    HRESULT hr = BaseInputPin::SetMediaType(type);
    return SUCCEEDED(hr) ? m_owner->SetMediaType(PINDIR_INPUT, &type) : hr;
}

HRESULT TransformInPlaceInputPin::CompleteConnect(IPin* receivePin) {
    HRESULT hr = BaseInputPin::CompleteConnect(receivePin);
    return SUCCEEDED(hr) ? m_owner->CompleteConnect(PINDIR_INPUT, receivePin) : hr;
}

HRESULT TransformInPlaceInputPin::BreakConnect() {
    BaseInputPin::BreakConnect();
    return m_owner->BreakConnect(PINDIR_INPUT);
}

HRESULT TransformInPlaceInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) {
    HRESULT hr = BaseInputPin::NotifyAllocator(allocator, readOnly);
    if (FAILED(hr)) return hr;
    // We write into the samples, so a read-only allocator cannot be passed on as ours.
    if (readOnly) return MEDIA_E_NO_ALLOCATOR;
    // An allocator that arrives after the output was connected still has to reach the downstream
    // pin, or the two sides would use different ones.
    return m_owner->OutputPin()->PassAllocator(allocator, readOnly);
}

HRESULT TransformInPlaceInputPin::Receive(IMediaSample* sample) {
    HRESULT hr = BaseInputPin::Receive(sample);
    // Only S_OK lets the sample through to Transform; other results, S_FALSE included, go straight
    // back to the sender.
    return hr == S_OK ? m_owner->Receive(sample) : hr;
}

HRESULT TransformInPlaceInputPin::EndOfStream() {
    // An end of stream that arrives while the pin is not streaming is swallowed and reported as
    // success.
    if (CheckStreaming() != S_OK) return S_OK;
    return m_owner->EndOfStream();
}

HRESULT TransformInPlaceInputPin::BeginFlush() {
    // The pin changes its own flush state before the call travels downstream.
    BaseInputPin::BeginFlush();
    return m_owner->BeginFlush();
}

HRESULT TransformInPlaceInputPin::EndFlush() {
    BaseInputPin::EndFlush();
    return m_owner->EndFlush();
}

HRESULT TransformInPlaceInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    BaseInputPin::NewSegment(start, stop, rate);
    return m_owner->NewSegment(start, stop, rate);
}

// ---- output ----

TransformInPlaceOutputPin::TransformInPlaceOutputPin(TransformInPlaceFilter* filter, CritSec* lock)
    : BaseOutputPin(L"Output", filter, lock), m_owner(filter) {}

HRESULT TransformInPlaceOutputPin::CheckMediaType(const MediaType& type) {
    TransformInPlaceInputPin* input = m_owner->InputPin();
    if (!input->IsConnected()) return MEDIA_E_NOT_CONNECTED;
    // The buffer goes on as it is, so the one acceptable output type is the type the input
    // currently has.
    return type == input->CurrentMediaType() ? S_OK : MEDIA_E_TYPE_NOT_ACCEPTED;
}

HRESULT TransformInPlaceOutputPin::GetMediaTypeAt(int index, MediaType* type) {
    TransformInPlaceInputPin* input = m_owner->InputPin();
    if (!input->IsConnected() || index != 0) return MEDIA_S_NO_MORE_ITEMS;
    *type = input->CurrentMediaType();
    return S_OK;
}

HRESULT TransformInPlaceOutputPin::SetMediaType(const MediaType& type) {
    HRESULT hr = BaseOutputPin::SetMediaType(type);
    return SUCCEEDED(hr) ? m_owner->SetMediaType(PINDIR_OUTPUT, &type) : hr;
}

HRESULT TransformInPlaceOutputPin::CompleteConnect(IPin* receivePin) {
    HRESULT hr = BaseOutputPin::CompleteConnect(receivePin);
    return SUCCEEDED(hr) ? m_owner->CompleteConnect(PINDIR_OUTPUT, receivePin) : hr;
}

HRESULT TransformInPlaceOutputPin::BreakConnect() {
    // The allocator is the upstream pin's: drop our reference without decommitting it.
    kvcom::SafeRelease(m_allocator);
    kvcom::SafeRelease(m_inputPin);
    return m_owner->BreakConnect(PINDIR_OUTPUT);
}

HRESULT TransformInPlaceOutputPin::DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) {
    *allocator = nullptr;
    // No allocator of its own is created: without one from upstream the output connection fails.
    IMemAllocator* upstream = m_owner->InputPin()->PeekAllocator();
    if (!upstream) return MEDIA_E_NO_ALLOCATOR;
    HRESULT hr = pin->NotifyAllocator(upstream, FALSE);
    if (FAILED(hr)) return hr;
    // This reference belongs to the caller, beside the one the input pin holds.
    upstream->AddRef();
    *allocator = upstream;
    return S_OK;
}

HRESULT TransformInPlaceOutputPin::PassAllocator(IMemAllocator* allocator, BOOL readOnly) {
    // With no downstream pin yet there is nobody to tell; DecideAllocator offers the input's
    // allocator when the output connects.
    if (!m_inputPin) return S_OK;
    HRESULT hr = m_inputPin->NotifyAllocator(allocator, readOnly);
    if (FAILED(hr)) return hr;
    // The new reference is taken before the old one is dropped, so passing the allocator already
    // held cannot free it in between.
    allocator->AddRef();
    kvcom::SafeRelease(m_allocator);
    m_allocator = allocator;
    return S_OK;
}

// ---- filter ----

TransformInPlaceFilter::TransformInPlaceFilter(const wchar_t* name, IUnknown* outer, REFCLSID clsid)
    : BaseFilter(name, outer, &m_stateLock, clsid),
      m_input(std::make_unique<TransformInPlaceInputPin>(this, &m_stateLock)),
      m_output(std::make_unique<TransformInPlaceOutputPin>(this, &m_stateLock)) {}

TransformInPlaceFilter::~TransformInPlaceFilter() = default;

BasePin* TransformInPlaceFilter::PinAt(int index) {
    // Index 0 is the input and 1 the output. The filter owns both pins and the returned pointer
    // carries no added reference.
    if (index == 0) return m_input.get();
    if (index == 1) return m_output.get();
    return nullptr;
}

HRESULT TransformInPlaceFilter::Stop() {
    // The base class stops first and the lock is taken afterwards; Receive holds that lock while
    // Transform runs.
    HRESULT hr = BaseFilter::Stop();
    // A sample being transformed finishes before Stop returns.
    AutoLock wait(m_receiveLock);
    return hr;
}

// This and the two hooks below accept everything by default; a derived filter overrides those it
// needs.
HRESULT TransformInPlaceFilter::SetMediaType(PIN_DIRECTION, const MediaType*) { return S_OK; }

HRESULT TransformInPlaceFilter::CompleteConnect(PIN_DIRECTION, IPin*) { return S_OK; }

HRESULT TransformInPlaceFilter::BreakConnect(PIN_DIRECTION) { return S_OK; }

HRESULT TransformInPlaceFilter::Receive(IMediaSample* sample) {
    {
        // The lock covers Transform alone. Delivery happens after it is released, so a downstream
        // filter that blocks in Deliver does not keep Stop waiting for this lock.
        AutoLock lock(m_receiveLock);
        HRESULT hr = Transform(sample);
        if (FAILED(hr)) return hr;
        // S_FALSE from Transform: the sample is dropped, and streaming goes on.
        if (hr == S_FALSE) return S_OK;
    }
    return m_output->IsConnected() ? m_output->Deliver(sample) : S_OK;
}

HRESULT TransformInPlaceFilter::EndOfStream() {
    // With the output unconnected, stream events end here and count as handled, as samples do in
    // Receive.
    return m_output->IsConnected() ? m_output->DeliverEndOfStream() : S_OK;
}

HRESULT TransformInPlaceFilter::BeginFlush() {
    return m_output->IsConnected() ? m_output->DeliverBeginFlush() : S_OK;
}

HRESULT TransformInPlaceFilter::EndFlush() { return m_output->IsConnected() ? m_output->DeliverEndFlush() : S_OK; }

HRESULT TransformInPlaceFilter::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    return m_output->IsConnected() ? m_output->DeliverNewSegment(start, stop, rate) : S_OK;
}

}  // namespace karvo::media
