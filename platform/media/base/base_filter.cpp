/*
 * Implements what media filters have in common: the stopped, paused and running states, the
 * reference clock, pin lookup and membership in a filter graph. State changes take the lock handed
 * to the constructor and pass through the connected pins, which are activated on leaving the
 * stopped state and deactivated on returning to it. Run goes through Pause when the filter is
 * stopped, so pins are activated in one place. The clock is held with a reference, while the graph
 * and its event sink are plain pointers that JoinFilterGraph sets and clears.
 */
#include "karvo/media/base_filter.h"

#include <cwchar>

#include "karvo/media/base_pins.h"
#include "karvo/media/graph_interfaces.h"

namespace karvo::media {

// The capacity includes the terminator, so "Audio" into 4 characters becomes "Aud". A capacity of
// 0 writes nothing at all.
void CopyName(wchar_t* target, size_t capacity, const std::wstring& text) {
    if (capacity == 0) return;
    size_t length = std::min(text.size(), capacity - 1);
    std::wmemcpy(target, text.data(), length);
    target[length] = L'\0';
}

// The lock is borrowed: it must be non-null and outlive the filter. A null name becomes an empty
// one.
BaseFilter::BaseFilter(const wchar_t* name, IUnknown* outer, CritSec* stateLock, REFCLSID clsid)
    : CUnknown(outer), m_stateLock(stateLock), m_clsid(clsid), m_name(name ? name : L"") {}

BaseFilter::~BaseFilter() {
    if (IReferenceClock* clock = m_clock.exchange(nullptr)) clock->Release();
}

HRESULT BaseFilter::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (iid == IID_IBaseFilter) return kvcom::GetInterface(static_cast<IBaseFilter*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT BaseFilter::GetClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = m_clsid;
    return S_OK;
}

HRESULT BaseFilter::Stop() {
    AutoLock lock(*m_stateLock);
    HRESULT result = S_OK;
    // Each connected pin is deactivated even after one has failed, and the first failure is the
    // one returned. The filter counts as stopped either way, but m_state changes only after the
    // pins are done.
    if (m_state != State_Stopped) {
        for (int i = 0; i < PinCount(); ++i) {
            BasePin* pin = PinAt(i);
            if (!pin->IsConnected()) continue;
            HRESULT hr = pin->Inactive();
            if (FAILED(hr) && SUCCEEDED(result)) result = hr;
        }
    }
    m_state = State_Stopped;
    return result;
}

HRESULT BaseFilter::Pause() {
    AutoLock lock(*m_stateLock);
    // Pins are activated only when coming from the stopped state; going from running to paused
    // changes nothing but m_state.
    if (m_state == State_Stopped) {
        for (int i = 0; i < PinCount(); ++i) {
            BasePin* pin = PinAt(i);
            if (!pin->IsConnected()) continue;
            HRESULT hr = pin->Active();
            if (FAILED(hr)) return hr;
        }
    }
    m_state = State_Paused;
    return S_OK;
}

HRESULT BaseFilter::Run(REFERENCE_TIME startTime) {
    AutoLock lock(*m_stateLock);
    if (m_state == State_Stopped) {
        // Pause takes the same lock again on this thread, so the lock has to allow re-entry.
        HRESULT hr = Pause();
        if (FAILED(hr)) return hr;
    }
    m_startTime = startTime;
    m_state = State_Running;
    return S_OK;
}

// Takes no lock and ignores the timeout: it reports the current state at once and does not wait
// for a change in progress.
HRESULT BaseFilter::GetState(DWORD, FILTER_STATE* state) {
    if (!state) return E_POINTER;
    *state = m_state;
    return S_OK;
}

HRESULT BaseFilter::SetSyncSource(IReferenceClock* clock) {
    AutoLock lock(*m_stateLock);
    // The new clock gains its reference before the old one loses its own, so setting the same
    // clock again cannot destroy it. Null removes the clock.
    if (clock) clock->AddRef();
    if (IReferenceClock* old = m_clock.exchange(clock)) old->Release();
    return S_OK;
}

HRESULT BaseFilter::GetSyncSource(IReferenceClock** clock) {
    if (!clock) return E_POINTER;
    // The lock keeps SetSyncSource from releasing the clock between the load and the AddRef.
    // Without a clock the call still succeeds, with a null result.
    AutoLock lock(*m_stateLock);
    *clock = m_clock.load();
    if (*clock) (*clock)->AddRef();
    return S_OK;
}

// Gives 0 when no clock is set.
REFERENCE_TIME BaseFilter::ClockTime() {
    REFERENCE_TIME now = 0;
    if (IReferenceClock* clock = m_clock.load()) clock->GetTime(&now);
    return now;
}

HRESULT BaseFilter::GetPinCount(int* count) {
    if (!count) return E_POINTER;
    *count = PinCount();
    return S_OK;
}

HRESULT BaseFilter::GetPin(int index, IPin** pin) {
    if (!pin) return E_POINTER;
    *pin = nullptr;
    if (index < 0 || index >= PinCount()) return MEDIA_S_NO_MORE_ITEMS;
    *pin = PinAt(index);
    (*pin)->AddRef();
    return S_OK;
}

// Compares the whole name, case included, and returns the pin through GetPin, so the caller owns a
// reference.
HRESULT BaseFilter::FindPin(const wchar_t* name, IPin** pin) {
    if (!name || !pin) return E_POINTER;
    *pin = nullptr;
    for (int i = 0; i < PinCount(); ++i) {
        if (PinAt(i)->Name() == name) return GetPin(i, pin);
    }
    return MEDIA_E_NOT_FOUND;
}

HRESULT BaseFilter::QueryFilterInfo(FILTER_INFO* info) {
    if (!info) return E_POINTER;
    AutoLock lock(*m_stateLock);
    CopyName(info->achName, MAX_FILTER_NAME, m_name);
    info->pGraph = m_graph;
    // The caller receives a reference to the graph and must release it.
    if (m_graph) m_graph->AddRef();
    return S_OK;
}

HRESULT BaseFilter::JoinFilterGraph(IFilterGraph* graph, const wchar_t* name) {
    AutoLock lock(*m_stateLock);
    // No reference is taken, since the graph is expected to outlive the membership. Joining with
    // null clears both the graph and the sink; a null name keeps the previous one.
    m_graph = graph;
    IMediaEventSink* sink = nullptr;
    if (graph && SUCCEEDED(graph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink)))) {
        sink->Release();   // the graph outlives our membership
    }
    m_sink = sink;
    if (name) m_name = name;
    return S_OK;
}

HRESULT BaseFilter::NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2) {
    // Called on streaming threads while a state change may hold the filter lock and
    // wait for them: neither this nor the graph's event lock waits for that.
    IMediaEventSink* sink = m_sink.load();
    // The pointer is read once into a local, so the null test and the call use the same sink even
    // if JoinFilterGraph changes it in between.
    return sink ? sink->Notify(code, param1, param2) : E_NOTIMPL;
}

}  // namespace karvo::media
