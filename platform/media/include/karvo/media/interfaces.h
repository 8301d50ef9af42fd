// The filter-side interfaces: what crosses between a graph and its filters, also into
// plug-in modules. Slot orders are fixed here; a plug-in built against another order
// would call the wrong method, and the plug-in tests call every slot.
#pragma once

#include "karvo/media/media_results.h"
#include "karvo/media/media_type.h"
#include "kvcom/unknown.h"

struct IBaseFilter;
struct IFilterGraph;

enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };
enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };

inline constexpr int MAX_PIN_NAME = 128;
inline constexpr int MAX_FILTER_NAME = 128;

struct PIN_INFO {
    IBaseFilter* pFilter;   // with a reference
    PIN_DIRECTION dir;
    wchar_t achName[MAX_PIN_NAME];
};

struct FILTER_INFO {
    wchar_t achName[MAX_FILTER_NAME];
    IFilterGraph* pGraph;   // with a reference, or null
};

struct ALLOCATOR_PROPERTIES {
    long cBuffers;
    long cbBuffer;
    long cbAlign;
    long cbPrefix;
};

// Sample flags of IMemAllocator::GetBuffer.
inline constexpr DWORD AM_GBF_NOWAIT = 4;

struct IReferenceClock : IUnknown {
    // The clock's time in 100 ns units; it never goes back.
    virtual HRESULT GetTime(REFERENCE_TIME* time) = 0;

protected:
    ~IReferenceClock() = default;
};

struct IMediaSample : IUnknown {
    virtual HRESULT GetPointer(uint8_t** buffer) = 0;
    virtual long GetSize() = 0;
    // S_OK with both, MEDIA_S_NO_STOP_TIME with a start only, MEDIA_E_SAMPLE_TIME_NOT_SET.
    virtual HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) = 0;
    // A null start clears both times; a null stop leaves only the start.
    virtual HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) = 0;
    virtual HRESULT IsSyncPoint() = 0;   // S_OK or S_FALSE
    virtual HRESULT SetSyncPoint(BOOL syncPoint) = 0;
    virtual HRESULT IsPreroll() = 0;
    virtual HRESULT SetPreroll(BOOL preroll) = 0;
    virtual long GetActualDataLength() = 0;
    virtual HRESULT SetActualDataLength(long length) = 0;
    // S_OK with a type that changed at this sample, S_FALSE without one.
    virtual HRESULT GetMediaType(karvo::media::MediaType* type) = 0;
    virtual HRESULT SetMediaType(const karvo::media::MediaType* type) = 0;
    virtual HRESULT IsDiscontinuity() = 0;
    virtual HRESULT SetDiscontinuity(BOOL discontinuity) = 0;

protected:
    ~IMediaSample() = default;
};

struct IMemAllocator : IUnknown {
    virtual HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) = 0;
    virtual HRESULT GetProperties(ALLOCATOR_PROPERTIES* properties) = 0;
    virtual HRESULT Commit() = 0;
    // Wakes every GetBuffer that waits; they fail with MEDIA_E_NOT_COMMITTED.
    virtual HRESULT Decommit() = 0;
    // Waits while every buffer is in use, unless AM_GBF_NOWAIT (then MEDIA_E_TIMEOUT).
    virtual HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags) = 0;
    virtual HRESULT ReleaseBuffer(IMediaSample* sample) = 0;

protected:
    ~IMemAllocator() = default;
};

struct IPin : IUnknown {
    // Output pins: connect to receivePin, with type when given (fields that are
    // GUID_NULL match anything), else with the first type both accept.
    virtual HRESULT Connect(IPin* receivePin, const karvo::media::MediaType* type) = 0;
    // Input pins: accept or refuse a connection from connector with a complete type.
    virtual HRESULT ReceiveConnection(IPin* connector, const karvo::media::MediaType* type) = 0;
    virtual HRESULT Disconnect() = 0;
    virtual HRESULT ConnectedTo(IPin** pin) = 0;
    virtual HRESULT ConnectionMediaType(karvo::media::MediaType* type) = 0;
    virtual HRESULT QueryPinInfo(PIN_INFO* info) = 0;
    virtual HRESULT QueryDirection(PIN_DIRECTION* direction) = 0;
    virtual HRESULT QueryAccept(const karvo::media::MediaType* type) = 0;
    // The pin's preferred types in order: S_OK, or MEDIA_S_NO_MORE_ITEMS past the last.
    virtual HRESULT GetMediaType(int index, karvo::media::MediaType* type) = 0;
    virtual HRESULT EndOfStream() = 0;
    virtual HRESULT BeginFlush() = 0;
    virtual HRESULT EndFlush() = 0;
    virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) = 0;

protected:
    ~IPin() = default;
};

struct IMemInputPin : IUnknown {
    virtual HRESULT GetAllocator(IMemAllocator** allocator) = 0;
    virtual HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) = 0;
    virtual HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) = 0;
    // S_OK: go on; S_FALSE: send no more until the next flush or run.
    virtual HRESULT Receive(IMediaSample* sample) = 0;
    virtual HRESULT ReceiveCanBlock() = 0;

protected:
    ~IMemInputPin() = default;
};

// Filter flags for the graph.
inline constexpr ULONG AM_FILTER_MISC_FLAGS_IS_RENDERER = 0x1;   // counts towards EC_COMPLETE
inline constexpr ULONG AM_FILTER_MISC_FLAGS_IS_SOURCE = 0x2;
inline constexpr ULONG AM_FILTER_MISC_FLAGS_IS_CLOCKED = 0x4;    // presents in real time

struct IBaseFilter : IUnknown {
    virtual HRESULT GetClassID(CLSID* clsid) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Run(REFERENCE_TIME startTime) = 0;
    // MEDIA_S_STATE_INTERMEDIATE while a sink waits for its first sample in pause.
    virtual HRESULT GetState(DWORD timeoutMs, FILTER_STATE* state) = 0;
    virtual HRESULT SetSyncSource(IReferenceClock* clock) = 0;
    virtual HRESULT GetSyncSource(IReferenceClock** clock) = 0;
    virtual HRESULT GetPinCount(int* count) = 0;
    // The pin at index (with a reference): S_OK, or MEDIA_S_NO_MORE_ITEMS past the last.
    virtual HRESULT GetPin(int index, IPin** pin) = 0;
    virtual HRESULT FindPin(const wchar_t* name, IPin** pin) = 0;
    virtual HRESULT QueryFilterInfo(FILTER_INFO* info) = 0;
    // The graph does not hold a reference of its own through this.
    virtual HRESULT JoinFilterGraph(IFilterGraph* graph, const wchar_t* name) = 0;
    virtual ULONG GetMiscFlags() = 0;

protected:
    ~IBaseFilter() = default;
};

// Seeking capabilities.
inline constexpr DWORD AM_SEEKING_CanSeekAbsolute = 0x1;
inline constexpr DWORD AM_SEEKING_CanSeekForwards = 0x2;
inline constexpr DWORD AM_SEEKING_CanSeekBackwards = 0x4;
inline constexpr DWORD AM_SEEKING_CanGetCurrentPos = 0x8;
inline constexpr DWORD AM_SEEKING_CanGetStopPos = 0x10;
inline constexpr DWORD AM_SEEKING_CanGetDuration = 0x20;
// Positioning flags.
inline constexpr DWORD AM_SEEKING_NoPositioning = 0;
inline constexpr DWORD AM_SEEKING_AbsolutePositioning = 1;
inline constexpr DWORD AM_SEEKING_RelativePositioning = 2;
inline constexpr DWORD AM_SEEKING_IncrementalPositioning = 3;
inline constexpr DWORD AM_SEEKING_PositioningBitsMask = 3;
inline constexpr DWORD AM_SEEKING_SeekToKeyFrame = 4;
inline constexpr DWORD AM_SEEKING_ReturnTime = 8;

// Positions are media times in 100 ns units.
struct IMediaSeeking : IUnknown {
    virtual HRESULT GetCapabilities(DWORD* capabilities) = 0;
    virtual HRESULT GetDuration(LONGLONG* duration) = 0;
    virtual HRESULT GetStopPosition(LONGLONG* stop) = 0;
    virtual HRESULT GetCurrentPosition(LONGLONG* current) = 0;
    virtual HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) = 0;
    virtual HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) = 0;
    virtual HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) = 0;
    virtual HRESULT SetRate(double rate) = 0;
    virtual HRESULT GetRate(double* rate) = 0;

protected:
    ~IMediaSeeking() = default;
};

// What filters report to their graph (any thread).
struct IMediaEventSink : IUnknown {
    virtual HRESULT Notify(long code, LONG_PTR param1, LONG_PTR param2) = 0;

protected:
    ~IMediaEventSink() = default;
};

inline constexpr IID IID_IReferenceClock = kvcom::GuidLiteral("6B6A7E30-4C1D-4F2A-9B53-000000000001");
inline constexpr IID IID_IMediaSample = kvcom::GuidLiteral("6B6A7E30-4C1D-4F2A-9B53-000000000002");
inline constexpr IID IID_IMemAllocator = kvcom::GuidLiteral("6B6A7E30-4C1D-4F2A-9B53-000000000003");
inline constexpr IID IID_IPin = kvcom::GuidLiteral("6B6A7E30-4C1D-4F2A-9B53-000000000004");
inline constexpr IID IID_IMemInputPin = kvcom::GuidLiteral("6B6A7E30-4C1D-4F2A-9B53-000000000005");
inline constexpr IID IID_IBaseFilter = kvcom::GuidLiteral("6B6A7E30-4C1D-4F2A-9B53-000000000006");
inline constexpr IID IID_IMediaSeeking = kvcom::GuidLiteral("6B6A7E30-4C1D-4F2A-9B53-000000000007");
inline constexpr IID IID_IMediaEventSink = kvcom::GuidLiteral("6B6A7E30-4C1D-4F2A-9B53-000000000008");
