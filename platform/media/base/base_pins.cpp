/*
 * Implements how two pins agree on a media type and a buffer allocator, and how samples then flow
 * between them. Connect runs on one pin and tries candidate types; for each it records the peer,
 * calls the peer's ReceiveConnection and finishes with CompleteConnect, where an output pin
 * settles the allocator. Connecting and disconnecting need a stopped filter and run under the
 * pin's lock. Activating an output pin commits the allocator, after which samples go to the peer's
 * IMemInputPin and stream events to its IPin. BreakConnect gives up what a subclass acquired,
 * DropConnection the peer and the type.
 */
#include "karvo/media/base_pins.h"

#include <algorithm>

#include "karvo/media/mem_allocator.h"

namespace karvo::media {

// ---- BasePin ----

BasePin::BasePin(const wchar_t* name, BaseFilter* filter, CritSec* lock, PIN_DIRECTION direction)
    : CUnknown(nullptr), m_filter(filter), m_lock(lock), m_name(name ? name : L""), m_direction(direction) {}

// Gives back the reference taken in AttemptConnection or ReceiveConnection if the pin is still
// connected.
BasePin::~BasePin() { kvcom::SafeRelease(m_connected); }

HRESULT BasePin::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (iid == IID_IPin) return kvcom::GetInterface(static_cast<IPin*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT BasePin::Connect(IPin* receivePin, const MediaType* type) {
    if (!receivePin) return E_POINTER;
    AutoLock lock(*m_lock);
    if (m_connected) return MEDIA_E_ALREADY_CONNECTED;
    if (!m_filter->IsStopped()) return MEDIA_E_NOT_STOPPED;
    HRESULT hr = CheckConnect(receivePin);
    if (FAILED(hr)) {
        // Lets an override give up whatever its CheckConnect acquired before it failed.
        BreakConnect();
        return hr;
    }
    // A complete type is tried as it stands; otherwise our types first, then the
    // receiving pin's, each filtered by the partial type when one was given.
    if (type && !(type->majortype == GUID_NULL) && !(type->subtype == GUID_NULL) && !(type->formattype == GUID_NULL)) {
        hr = AttemptConnection(receivePin, *type);
    } else {
        hr = TryTypesOf(this, receivePin, type);
        if (FAILED(hr)) hr = TryTypesOf(receivePin, receivePin, type);
    }
    // Runs once after all candidates have failed; between candidates AttemptConnection only drops
    // the peer and the type.
    if (FAILED(hr)) BreakConnect();
    return hr;
}

HRESULT BasePin::TryTypesOf(IPin* source, IPin* receivePin, const MediaType* pattern) {
    // Returned when no candidate was even tried, because there were none or the pattern excluded
    // them all. Otherwise the caller gets the error of the last attempt.
    HRESULT last = MEDIA_E_TYPE_NOT_ACCEPTED;
    // The cap ends the search even if a pin never reports the end of its list.
    for (int index = 0; index < 64; ++index) {
        MediaType candidate;
        // For this pin's own types the virtual method is called directly; the other pin is asked
        // through its interface. Any result but S_OK, such as MEDIA_S_NO_MORE_ITEMS, ends the
        // list.
        HRESULT hr = source == this ? GetMediaTypeAt(index, &candidate) : source->GetMediaType(index, &candidate);
        if (hr != S_OK) break;
        if (pattern && !candidate.MatchesPartial(*pattern)) continue;
        hr = AttemptConnection(receivePin, candidate);
        if (SUCCEEDED(hr)) return hr;
        last = hr;
    }
    return last;
}

// Tries a single type and leaves the pin either fully connected or without peer and type, so
// TryTypesOf can go straight on to the next candidate.
HRESULT BasePin::AttemptConnection(IPin* receivePin, const MediaType& type) {
    HRESULT hr = CheckMediaType(type);
    if (FAILED(hr)) return MEDIA_E_TYPE_NOT_ACCEPTED;
    // The peer is recorded before SetMediaType and CompleteConnect run, so overrides can already
    // use m_connected.
    m_connected = receivePin;
    m_connected->AddRef();
    hr = SetMediaType(type);
    if (SUCCEEDED(hr)) hr = receivePin->ReceiveConnection(this, &type);
    if (SUCCEEDED(hr)) {
        hr = CompleteConnect(receivePin);
        if (SUCCEEDED(hr)) return S_OK;
        // The peer has accepted by now and holds a connection of its own, so it must be told to
        // undo it. If ReceiveConnection itself failed, the peer has already cleaned up.
        receivePin->Disconnect();
    }
    DropConnection();
    return FAILED(hr) ? hr : E_FAIL;
}

// Clears only the peer and the type. What a subclass holds, such as an allocator, is left to
// BreakConnect, which callers invoke separately.
void BasePin::DropConnection() {
    kvcom::SafeRelease(m_connected);
    m_type = MediaType();
}

// The receiving half of AttemptConnection, called while the connecting pin holds its own lock. It
// repeats the checks for this side, and on failure undoes only this side; the connector handles
// its own.
HRESULT BasePin::ReceiveConnection(IPin* connector, const MediaType* type) {
    if (!connector || !type) return E_POINTER;
    AutoLock lock(*m_lock);
    if (m_connected) return MEDIA_E_ALREADY_CONNECTED;
    if (!m_filter->IsStopped()) return MEDIA_E_NOT_STOPPED;
    HRESULT hr = CheckConnect(connector);
    // The type is tested only once CheckConnect has passed, so a wrong direction is reported as
    // such and not as a refused type.
    if (SUCCEEDED(hr) && FAILED(CheckMediaType(*type))) hr = MEDIA_E_TYPE_NOT_ACCEPTED;
    if (FAILED(hr)) {
        BreakConnect();
        return hr;
    }
    m_connected = connector;
    m_connected->AddRef();
    hr = SetMediaType(*type);
    if (SUCCEEDED(hr)) hr = CompleteConnect(connector);
    if (FAILED(hr)) {
        DropConnection();
        BreakConnect();
    }
    return hr;
}

// Ends this pin's side only: the peer keeps its reference until its own Disconnect is called. An
// unconnected pin returns S_FALSE, which is not a failure code.
HRESULT BasePin::Disconnect() {
    AutoLock lock(*m_lock);
    if (!m_filter->IsStopped()) return MEDIA_E_NOT_STOPPED;
    if (!m_connected) return S_FALSE;
    // BreakConnect comes first so that an override can still reach the peer through m_connected.
    BreakConnect();
    DropConnection();
    return S_OK;
}

HRESULT BasePin::ConnectedTo(IPin** pin) {
    if (!pin) return E_POINTER;
    AutoLock lock(*m_lock);
    *pin = m_connected;
    if (!m_connected) return MEDIA_E_NOT_CONNECTED;
    // The caller owns this reference. An unconnected pin has already written null and returned an
    // error.
    m_connected->AddRef();
    return S_OK;
}

HRESULT BasePin::ConnectionMediaType(MediaType* type) {
    if (!type) return E_POINTER;
    AutoLock lock(*m_lock);
    if (!m_connected) {
        *type = MediaType();
        return MEDIA_E_NOT_CONNECTED;
    }
    *type = m_type;
    return S_OK;
}

HRESULT BasePin::QueryPinInfo(PIN_INFO* info) {
    if (!info) return E_POINTER;
    // The caller must release the filter it receives here.
    info->pFilter = m_filter;
    m_filter->AddRef();
    info->dir = m_direction;
    CopyName(info->achName, MAX_PIN_NAME, m_name);
    return S_OK;
}

HRESULT BasePin::QueryDirection(PIN_DIRECTION* direction) {
    if (!direction) return E_POINTER;
    *direction = m_direction;
    return S_OK;
}

HRESULT BasePin::QueryAccept(const MediaType* type) {
    if (!type) return E_POINTER;
    // A refusal is S_FALSE, which SUCCEEDED also accepts, so callers must compare with S_OK.
    return SUCCEEDED(CheckMediaType(*type)) ? S_OK : S_FALSE;
}

// Only stores the values; passing them downstream is the work of DeliverNewSegment.
HRESULT BasePin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    m_segmentStart = start;
    m_segmentStop = stop;
    m_segmentRate = rate;
    return S_OK;
}

// By default a pin offers no types, so Connect moves on to those of the receiving pin.
HRESULT BasePin::GetMediaTypeAt(int, MediaType*) { return MEDIA_S_NO_MORE_ITEMS; }

HRESULT BasePin::SetMediaType(const MediaType& type) {
    m_type = type;
    return S_OK;
}

// A connection needs one input and one output, so a peer with the same direction is refused.
HRESULT BasePin::CheckConnect(IPin* pin) {
    PIN_DIRECTION other;
    if (FAILED(pin->QueryDirection(&other))) return E_FAIL;
    return other == m_direction ? MEDIA_E_INVALID_DIRECTION : S_OK;
}

HRESULT BasePin::CompleteConnect(IPin*) { return S_OK; }

// Overrides must cope with being called when nothing was connected, since Connect also calls this
// after a failed CheckConnect.
HRESULT BasePin::BreakConnect() { return S_OK; }

// ---- BaseInputPin ----

BaseInputPin::BaseInputPin(const wchar_t* name, BaseFilter* filter, CritSec* lock)
    : BasePin(name, filter, lock, PINDIR_INPUT) {}

BaseInputPin::~BaseInputPin() { kvcom::SafeRelease(m_allocator); }

HRESULT BaseInputPin::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (iid == IID_IMemInputPin) return kvcom::GetInterface(static_cast<IMemInputPin*>(this), object);
    return BasePin::NonDelegatingQueryInterface(iid, object);
}

HRESULT BaseInputPin::GetAllocator(IMemAllocator** allocator) {
    if (!allocator) return E_POINTER;
    AutoLock lock(*m_lock);
    // The allocator is created on first request and kept, so repeated calls return the same one
    // until NotifyAllocator replaces it or BreakConnect lets it go.
    if (!m_allocator) {
        m_allocator = MemAllocator::Create();
        if (!m_allocator) {
            *allocator = nullptr;
            return E_OUTOFMEMORY;
        }
    }
    *allocator = m_allocator;
    m_allocator->AddRef();
    return S_OK;
}

HRESULT BaseInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) {
    if (!allocator) return E_POINTER;
    AutoLock lock(*m_lock);
    // The new reference is taken before the old one is released, because DecideAllocator often
    // hands back the very allocator that GetAllocator supplied.
    allocator->AddRef();
    kvcom::SafeRelease(m_allocator);
    m_allocator = allocator;
    m_readOnly = readOnly != 0;
    return S_OK;
}

// States no wishes; DecideAllocator ignores the error and carries on with zeroed properties and an
// alignment of 1.
HRESULT BaseInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) { return E_NOTIMPL; }

// Flushing is tested before the stopped state, so a sample that arrives during a flush gets
// S_FALSE, a quiet refusal, and not an error.
HRESULT BaseInputPin::CheckStreaming() {
    if (!m_connected) return MEDIA_E_NOT_CONNECTED;
    if (m_flushing) return S_FALSE;
    if (m_filter->IsStopped()) return MEDIA_E_WRONG_STATE;
    return S_OK;
}

HRESULT BaseInputPin::Receive(IMediaSample* sample) {
    if (!sample) return E_POINTER;
    // The base pin only checks whether data may flow and does nothing with the sample. An override
    // must go on only for S_OK, as S_FALSE passes a SUCCEEDED test.
    return CheckStreaming();
}

HRESULT BaseInputPin::BeginFlush() {
    // From here until EndFlush, CheckStreaming turns samples away on a connected pin.
    m_flushing = true;
    return S_OK;
}

HRESULT BaseInputPin::EndFlush() {
    m_flushing = false;
    return S_OK;
}

HRESULT BaseInputPin::BreakConnect() {
    if (m_allocator) {
        // Decommitted before release, since the upstream pin may hold a reference that keeps the
        // allocator alive.
        m_allocator->Decommit();
        kvcom::SafeRelease(m_allocator);
    }
    return S_OK;
}

HRESULT BaseInputPin::Inactive() {
    // A flush that was begun but not ended must not block samples the next time the filter starts.
    m_flushing = false;
    // The upstream pin decommits its allocator too; doing it here as well wakes an
    // upstream thread that waits for a buffer as soon as this filter stops.
    if (m_allocator) m_allocator->Decommit();
    return S_OK;
}

// ---- BaseOutputPin ----

BaseOutputPin::BaseOutputPin(const wchar_t* name, BaseFilter* filter, CritSec* lock)
    : BasePin(name, filter, lock, PINDIR_OUTPUT) {}

BaseOutputPin::~BaseOutputPin() {
    kvcom::SafeRelease(m_allocator);
    kvcom::SafeRelease(m_inputPin);
}

HRESULT BaseOutputPin::CompleteConnect(IPin* receivePin) {
    IMemInputPin* input = nullptr;
    // The query returns a reference that m_inputPin keeps on success and that is released if no
    // allocator can be agreed. A peer without IMemInputPin cannot take samples, so the connection
    // fails.
    if (FAILED(receivePin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&input)))) {
        return MEDIA_E_NO_ALLOCATOR;
    }
    IMemAllocator* allocator = nullptr;
    HRESULT hr = DecideAllocator(input, &allocator);
    if (FAILED(hr)) {
        input->Release();
        return hr;
    }
    // An override may fail after this method has succeeded, and the next candidate type then gets
    // here without a BreakConnect, so pointers from the earlier try are released first.
    kvcom::SafeRelease(m_inputPin);
    kvcom::SafeRelease(m_allocator);
    m_inputPin = input;
    m_allocator = allocator;
    return S_OK;
}

// Prefers the allocator the input pin offers and creates one only if that cannot be had, sized or
// agreed on. On success the caller owns the reference in *allocator; on failure it is null.
HRESULT BaseOutputPin::DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) {
    *allocator = nullptr;
    ALLOCATOR_PROPERTIES wishes{};
    // The result is ignored on purpose: a pin that does not implement this leaves the wishes at
    // zero.
    pin->GetAllocatorRequirements(&wishes);
    if (wishes.cbAlign == 0) wishes.cbAlign = 1;

    IMemAllocator* candidate = nullptr;
    if (SUCCEEDED(pin->GetAllocator(&candidate)) && candidate) {
        // Works on a copy, because DecideBufferSize may change the properties, as SetBufferSizes
        // does, and the second attempt must start from the original wishes.
        ALLOCATOR_PROPERTIES properties = wishes;
        if (SUCCEEDED(DecideBufferSize(candidate, &properties)) && SUCCEEDED(pin->NotifyAllocator(candidate, FALSE))) {
            *allocator = candidate;
            return S_OK;
        }
        candidate->Release();
    }
    candidate = MemAllocator::Create();
    if (!candidate) return E_OUTOFMEMORY;
    ALLOCATOR_PROPERTIES properties = wishes;
    HRESULT hr = DecideBufferSize(candidate, &properties);
    // The input pin has to hear about the allocator even though it is ours, since it keeps its own
    // reference and may refuse.
    if (SUCCEEDED(hr)) hr = pin->NotifyAllocator(candidate, FALSE);
    if (FAILED(hr)) {
        candidate->Release();
        return hr;
    }
    *allocator = candidate;
    return S_OK;
}

HRESULT BaseOutputPin::BreakConnect() {
    if (m_allocator) {
        // Decommitting first stops the allocator from handing out buffers even if the input pin
        // still holds it.
        m_allocator->Decommit();
        kvcom::SafeRelease(m_allocator);
    }
    kvcom::SafeRelease(m_inputPin);
    return S_OK;
}

// The allocator has to be committed before GetDeliveryBuffer can supply samples. The error for a
// missing allocator concerns unconnected pins, which BaseFilter skips.
HRESULT BaseOutputPin::Active() { return m_allocator ? m_allocator->Commit() : MEDIA_E_NO_ALLOCATOR; }

// Decommitting also wakes a streaming thread that is waiting for a buffer, so it can finish.
HRESULT BaseOutputPin::Inactive() { return m_allocator ? m_allocator->Decommit() : MEDIA_E_NO_ALLOCATOR; }

// The streaming calls below read the connection without the lock: it cannot change
// while the filter is active, and they are only made then.

HRESULT BaseOutputPin::GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags) {
    if (!sample) return E_POINTER;
    *sample = nullptr;
    if (!m_allocator) return MEDIA_E_NO_ALLOCATOR;
    // May wait until a sample is free; on success the caller owns the sample and releases it after
    // delivery.
    return m_allocator->GetBuffer(sample, start, stop, flags);
}

HRESULT BaseOutputPin::Deliver(IMediaSample* sample) {
    if (!m_inputPin) return MEDIA_E_NOT_CONNECTED;
    // The peer's answer is returned unchanged, so the streaming loop should stop on anything but
    // S_OK; S_FALSE means the peer is flushing.
    return m_inputPin->Receive(sample);
}

// Samples travel through IMemInputPin, but end of stream, flushes and segments go to the peer's
// IPin.
HRESULT BaseOutputPin::DeliverEndOfStream() {
    IPin* connected = m_connected;
    return connected ? connected->EndOfStream() : MEDIA_E_NOT_CONNECTED;
}

HRESULT BaseOutputPin::DeliverBeginFlush() {
    IPin* connected = m_connected;
    return connected ? connected->BeginFlush() : MEDIA_E_NOT_CONNECTED;
}

HRESULT BaseOutputPin::DeliverEndFlush() {
    IPin* connected = m_connected;
    return connected ? connected->EndFlush() : MEDIA_E_NOT_CONNECTED;
}

HRESULT BaseOutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    // This pin records the segment first, so its own values are current even when there is no peer
    // to tell.
    NewSegment(start, stop, rate);
    IPin* connected = m_connected;
    return connected ? connected->NewSegment(start, stop, rate) : MEDIA_E_NOT_CONNECTED;
}

// Raises the buffer count to at least minBuffers but sets the size outright: a request for 2 with
// a minimum of 4 becomes 4, while 8 stays 8. The caller's request is modified.
HRESULT SetBufferSizes(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request, long minBuffers, long bufferSize) {
    if (!allocator || !request) return E_POINTER;
    request->cBuffers = std::max(request->cBuffers, minBuffers);
    request->cbBuffer = bufferSize;
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = allocator->SetProperties(request, &actual);
    if (FAILED(hr)) return hr;
    // An allocator may succeed and still grant less than was asked: 2048 bytes where 4096 are
    // needed counts as a failure.
    return actual.cbBuffer < bufferSize ? E_FAIL : S_OK;
}

// The output pin drives the connection, as its CompleteConnect is the one that settles the
// allocator. A null type leaves the choice to the two pins.
HRESULT ConnectPins(IPin* output, IPin* input, const MediaType* type) {
    if (!output || !input) return E_POINTER;
    return output->Connect(input, type);
}

}  // namespace karvo::media
