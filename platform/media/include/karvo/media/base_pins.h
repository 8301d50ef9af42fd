// Pins: the connection protocol (agreeing a type, allocators), and the streaming
// protocol (samples, end of stream, flushes, segments) of input and output pins.
#pragma once

#include <atomic>
#include <string>

#include "karvo/media/base_filter.h"

namespace karvo::media {

// A pin belongs to its filter: its references are the filter's, and it shares the
// filter's lock.
class BasePin : public IPin, public kvcom::CUnknown {
public:
    BasePin(const wchar_t* name, BaseFilter* filter, CritSec* lock, PIN_DIRECTION direction);
    ~BasePin() override;

    KVCOM_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
    ULONG NonDelegatingAddRef() override { return m_filter->AddRef(); }
    ULONG NonDelegatingRelease() override { return m_filter->Release(); }

    HRESULT Connect(IPin* receivePin, const MediaType* type) override;
    HRESULT ReceiveConnection(IPin* connector, const MediaType* type) override;
    HRESULT Disconnect() override;
    HRESULT ConnectedTo(IPin** pin) override;
    HRESULT ConnectionMediaType(MediaType* type) override;
    HRESULT QueryPinInfo(PIN_INFO* info) override;
    HRESULT QueryDirection(PIN_DIRECTION* direction) override;
    HRESULT QueryAccept(const MediaType* type) override;
    HRESULT GetMediaType(int index, MediaType* type) override { return GetMediaTypeAt(index, type); }
    HRESULT EndOfStream() override { return S_OK; }
    HRESULT BeginFlush() override { return S_OK; }
    HRESULT EndFlush() override { return S_OK; }
    // Keeps the segment; derived pins pass it on.
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

    // What derived pins decide.
    virtual HRESULT CheckMediaType(const MediaType& type) = 0;
    // The preferred types: S_OK, or MEDIA_S_NO_MORE_ITEMS past the last.
    virtual HRESULT GetMediaTypeAt(int index, MediaType* type);
    virtual HRESULT SetMediaType(const MediaType& type);
    virtual HRESULT CheckConnect(IPin* pin);
    virtual HRESULT CompleteConnect(IPin* receivePin);
    virtual HRESULT BreakConnect();
    // The filter goes from stopped to paused (Active) or back (Inactive); only
    // connected pins are told.
    virtual HRESULT Active() { return S_OK; }
    virtual HRESULT Inactive() { return S_OK; }

    bool IsConnected() const { return m_connected != nullptr; }
    IPin* GetConnected() const { return m_connected; }   // no reference added
    const MediaType& CurrentMediaType() const { return m_type; }
    const std::wstring& Name() const { return m_name; }
    BaseFilter* Filter() const { return m_filter; }
    PIN_DIRECTION Direction() const { return m_direction; }
    REFERENCE_TIME SegmentStart() const { return m_segmentStart.load(); }

protected:
    // Tries one type with receivePin; on failure leaves the pin unconnected.
    HRESULT AttemptConnection(IPin* receivePin, const MediaType& type);
    HRESULT TryTypesOf(IPin* source, IPin* receivePin, const MediaType* pattern);
    void DropConnection();

    BaseFilter* const m_filter;
    CritSec* const m_lock;
    const std::wstring m_name;
    const PIN_DIRECTION m_direction;
    IPin* m_connected = nullptr;   // guarded by m_lock; with a reference
    MediaType m_type;              // guarded by m_lock; set while connected
    std::atomic<REFERENCE_TIME> m_segmentStart{0};
    std::atomic<REFERENCE_TIME> m_segmentStop{0};
    std::atomic<double> m_segmentRate{1.0};
};

class BaseInputPin : public BasePin, public IMemInputPin {
public:
    BaseInputPin(const wchar_t* name, BaseFilter* filter, CritSec* lock);
    ~BaseInputPin() override;

    KVCOM_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

    HRESULT GetAllocator(IMemAllocator** allocator) override;
    HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
    HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) override;
    // Base checks only: derived pins call it first and stop unless it returns S_OK.
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT ReceiveCanBlock() override { return S_OK; }

    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT BreakConnect() override;
    HRESULT Inactive() override;

    bool IsFlushing() const { return m_flushing.load(); }
    bool IsReadOnly() const { return m_readOnly; }
    // The allocator the upstream pin chose (no reference added), or null.
    IMemAllocator* PeekAllocator() const { return m_allocator; }

protected:
    // S_OK when a sample may be taken now: connected, not flushing, filter not stopped.
    HRESULT CheckStreaming();

    IMemAllocator* m_allocator = nullptr;   // guarded by m_lock; with a reference
    bool m_readOnly = false;                // guarded by m_lock
    std::atomic<bool> m_flushing{false};
};

class BaseOutputPin : public BasePin {
public:
    BaseOutputPin(const wchar_t* name, BaseFilter* filter, CritSec* lock);
    ~BaseOutputPin() override;

    HRESULT CompleteConnect(IPin* receivePin) override;
    HRESULT BreakConnect() override;
    // Commits the allocator (Active) or decommits it, waking a waiting GetBuffer.
    HRESULT Active() override;
    HRESULT Inactive() override;
    // An output pin never takes these from downstream.
    HRESULT EndOfStream() override { return E_UNEXPECTED; }
    HRESULT BeginFlush() override { return E_UNEXPECTED; }
    HRESULT EndFlush() override { return E_UNEXPECTED; }

    // How many buffers of what size this pin needs; properties holds the downstream
    // pin's wishes on entry.
    virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* properties) = 0;
    // The downstream pin's allocator when it offers one, else one of our own; sized
    // by DecideBufferSize and announced downstream.
    virtual HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator);

    HRESULT GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags);
    HRESULT Deliver(IMediaSample* sample);
    HRESULT DeliverEndOfStream();
    HRESULT DeliverBeginFlush();
    HRESULT DeliverEndFlush();
    HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

protected:
    IMemAllocator* m_allocator = nullptr;   // guarded by m_lock; with a reference
    IMemInputPin* m_inputPin = nullptr;     // guarded by m_lock; with a reference
};

// For DecideBufferSize: asks allocator for bufferSize bytes in at least minBuffers
// buffers (more when request asks for more); E_FAIL when the buffers it gives are
// smaller than asked.
HRESULT SetBufferSizes(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request, long minBuffers, long bufferSize);

// Connects output to input directly; for tests and for the graph's ConnectDirect.
HRESULT ConnectPins(IPin* output, IPin* input, const MediaType* type = nullptr);

}  // namespace karvo::media
