// The base of every filter: identity and name, membership of a graph, the clock, the
// state (stopped, paused, running) with the stream's start time, and its pins.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "karvo/media/interfaces.h"

namespace karvo::media {

class BasePin;

// The filter lock: recursive, as pins and filters call each other while holding it.
using CritSec = std::recursive_mutex;
using AutoLock = std::lock_guard<std::recursive_mutex>;

class BaseFilter : public IBaseFilter, public kvcom::CUnknown {
public:
    // stateLock: the filter's lock, shared with its pins; owned by the derived class.
    BaseFilter(const wchar_t* name, IUnknown* outer, CritSec* stateLock, REFCLSID clsid);
    ~BaseFilter() override;

    KVCOM_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

    HRESULT GetClassID(CLSID* clsid) override;
    // Stop makes every connected pin inactive; Pause from stopped makes them active.
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME startTime) override;
    HRESULT GetState(DWORD timeoutMs, FILTER_STATE* state) override;
    HRESULT SetSyncSource(IReferenceClock* clock) override;
    HRESULT GetSyncSource(IReferenceClock** clock) override;
    HRESULT GetPinCount(int* count) override;
    HRESULT GetPin(int index, IPin** pin) override;
    HRESULT FindPin(const wchar_t* name, IPin** pin) override;
    HRESULT QueryFilterInfo(FILTER_INFO* info) override;
    HRESULT JoinFilterGraph(IFilterGraph* graph, const wchar_t* name) override;
    ULONG GetMiscFlags() override { return 0; }

    // The pins, in their order.
    virtual int PinCount() = 0;
    virtual BasePin* PinAt(int index) = 0;

    // Sends an event to the graph; E_NOTIMPL outside a graph.
    HRESULT NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2);

    FILTER_STATE State() const { return m_state.load(); }
    bool IsStopped() const { return m_state.load() == State_Stopped; }
    bool IsActive() const { return m_state.load() != State_Stopped; }
    REFERENCE_TIME StartTime() const { return m_startTime.load(); }
    CritSec* StateLock() const { return m_stateLock; }
    IFilterGraph* Graph() const { return m_graph; }
    const std::wstring& Name() const { return m_name; }

    // The clock's time, or 0 without a clock. Never waits for the filter lock.
    REFERENCE_TIME ClockTime();
    bool HasClock() const { return m_clock.load() != nullptr; }

protected:
    CritSec* const m_stateLock;
    std::atomic<FILTER_STATE> m_state{State_Stopped};   // changed under m_stateLock
    std::atomic<REFERENCE_TIME> m_startTime{0};         // changed under m_stateLock
    // With a reference; changed under m_stateLock and only while stopped, read by
    // streaming threads without the lock (they must never wait for it).
    std::atomic<IReferenceClock*> m_clock{nullptr};

private:
    const CLSID m_clsid;
    std::wstring m_name;                 // guarded by m_stateLock
    IFilterGraph* m_graph = nullptr;     // guarded by m_stateLock; no reference (the graph owns us)
    // No reference, as m_graph; read by streaming threads without the lock.
    std::atomic<IMediaEventSink*> m_sink{nullptr};
};

// Copies text into a fixed name field, cut to fit and always terminated.
void CopyName(wchar_t* target, size_t capacity, const std::wstring& text);

}  // namespace karvo::media
