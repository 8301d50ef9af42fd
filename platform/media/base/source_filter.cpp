#include "karvo/media/source_filter.h"

#include <algorithm>

namespace karvo::media {

SourceFilter::SourceFilter(const wchar_t* name, IUnknown* outer, REFCLSID clsid)
    : BaseFilter(name, outer, &m_stateLock, clsid) {}

SourceFilter::~SourceFilter() = default;

int SourceFilter::PinCount() {
    AutoLock lock(m_stateLock);
    return static_cast<int>(m_pins.size());
}

BasePin* SourceFilter::PinAt(int index) {
    AutoLock lock(m_stateLock);
    if (index < 0 || index >= static_cast<int>(m_pins.size())) return nullptr;
    return m_pins[static_cast<size_t>(index)].get();
}

void SourceFilter::AddPin(SourceStreamPin* pin) {
    AutoLock lock(m_stateLock);
    m_pins.emplace_back(pin);
}

SourceStreamPin::SourceStreamPin(const wchar_t* name, SourceFilter* filter, HRESULT* hr)
    : BaseOutputPin(name, filter, filter->StateLock()) {
    filter->AddPin(this);
    if (hr) *hr = S_OK;
}

SourceStreamPin::~SourceStreamPin() {
    // The filter is stopped before it goes; this only joins a thread that has ended.
    m_thread.Close();
}

HRESULT SourceStreamPin::GetMediaType(MediaType*) { return E_UNEXPECTED; }

HRESULT SourceStreamPin::GetMediaTypeAt(int index, MediaType* type) {
    if (!type) return E_POINTER;
    if (index != 0) return MEDIA_S_NO_MORE_ITEMS;
    AutoLock lock(*m_lock);
    return GetMediaType(type);
}

HRESULT SourceStreamPin::CheckMediaType(const MediaType& type) {
    AutoLock lock(*m_lock);
    MediaType ours;
    if (FAILED(GetMediaType(&ours))) return E_FAIL;
    return type == ours ? S_OK : MEDIA_E_TYPE_NOT_ACCEPTED;
}

HRESULT SourceStreamPin::Active() {
    AutoLock lock(*m_lock);
    HRESULT hr = BaseOutputPin::Active();
    if (FAILED(hr)) return hr;
    if (m_thread.ThreadExists()) return S_OK;
    if (!m_thread.Create([this] { ThreadProc(); })) return E_FAIL;
    hr = static_cast<HRESULT>(m_thread.CallWorker(kCmdInit));
    if (FAILED(hr)) {
        m_thread.Close();
        return hr;
    }
    // Streams while paused too; the sinks decide when to present.
    return static_cast<HRESULT>(m_thread.CallWorker(kCmdPause));
}

HRESULT SourceStreamPin::Inactive() {
    AutoLock lock(*m_lock);
    // Decommit first: a thread waiting for a buffer fails its wait and takes the stop.
    HRESULT hr = BaseOutputPin::Inactive();
    if (m_thread.ThreadExists()) {
        m_thread.CallWorker(kCmdStop);
        m_thread.CallWorker(kCmdExit);
    }
    m_thread.Close();
    return hr;
}

void SourceStreamPin::RestartStream() {
    AutoLock lock(*m_lock);
    if (!m_thread.ThreadExists()) return;
    // Downstream drops what it holds and wakes its waits, so the thread's current
    // delivery returns and the stop is taken at once.
    DeliverBeginFlush();
    m_thread.CallWorker(kCmdStop);
    DeliverEndFlush();
    m_thread.CallWorker(kCmdRun);
}

void SourceStreamPin::ThreadProc() {
    HRESULT hr = OnThreadCreate();
    DWORD command = m_thread.GetRequest();
    if (command != kCmdInit) {
        m_thread.Reply(static_cast<DWORD>(E_UNEXPECTED));
        OnThreadDestroy();
        return;
    }
    m_thread.Reply(static_cast<DWORD>(hr));
    if (FAILED(hr)) {
        OnThreadDestroy();
        return;
    }
    for (;;) {
        command = m_thread.GetRequest();
        if (command == kCmdExit) {
            m_thread.Reply(S_OK);
            break;
        }
        if (command == kCmdRun || command == kCmdPause) {
            m_thread.Reply(S_OK);
            DoBufferProcessingLoop();
        } else if (command == kCmdStop) {
            m_thread.Reply(S_OK);
        } else {
            m_thread.Reply(static_cast<DWORD>(E_UNEXPECTED));
        }
    }
    OnThreadDestroy();
}

HRESULT SourceStreamPin::DoBufferProcessingLoop() {
    OnThreadStartPlay();
    for (;;) {
        DWORD command;
        if (m_thread.CheckRequest(&command)) {
            if (command == kCmdRun || command == kCmdPause) {
                m_thread.GetRequest();
                m_thread.Reply(S_OK);
                continue;
            }
            return S_OK;   // stop or exit: ThreadProc takes it
        }
        IMediaSample* sample = nullptr;
        HRESULT hr = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
        if (FAILED(hr)) {
            // Decommitted: the filter is stopping. Wait for the command that follows.
            return S_OK;
        }
        hr = FillBuffer(sample);
        if (hr == S_OK) {
            hr = Deliver(sample);
            sample->Release();
            // S_FALSE: downstream flushes or wants no more; wait for the next command.
            if (hr != S_OK) return S_OK;
            continue;
        }
        sample->Release();
        // The abort goes first: the run ends as failed, not as complete, while the end
        // of stream still lets the sinks finish what they have (a writer its file).
        if (FAILED(hr)) m_filter->NotifyEvent(EC_ERRORABORT, hr, 0);
        DeliverEndOfStream();
        return hr;
    }
}

}  // namespace karvo::media
