/*
 * Receives samples through one input pin, holds them until they are due and passes them to
 * DoRenderSample, or drops them when late. The streaming thread blocks inside Receive or
 * EndOfStream, while Stop, Pause, Run and BeginFlush change state under m_renderLock and wake it
 * through m_changed. m_receiveLock is held for a whole delivery, so Stop and EndFlush take it to
 * wait for one to finish. Where both are held, m_receiveLock is taken before m_renderLock. With
 * m_clocked false, samples pass without waiting.
 */
#include "karvo/media/renderer_base.h"

#include <chrono>

namespace karvo::media {

namespace {
// A sample with no stop time is taken to last this long for the lateness rule.
constexpr REFERENCE_TIME kDefaultFrameDuration = 500000;
}  // namespace

// ---- pin ----

RendererInputPin::RendererInputPin(RendererBase* renderer, CritSec* lock, const wchar_t* name)
    : BaseInputPin(name, renderer, lock), m_renderer(renderer) {}

HRESULT RendererInputPin::CheckMediaType(const MediaType& type) { return m_renderer->CheckMediaType(type); }

HRESULT RendererInputPin::SetMediaType(const MediaType& type) {
    HRESULT hr = BaseInputPin::SetMediaType(type);
    return SUCCEEDED(hr) ? m_renderer->SetMediaType(type) : hr;
}

HRESULT RendererInputPin::CompleteConnect(IPin* receivePin) {
    HRESULT hr = BaseInputPin::CompleteConnect(receivePin);
    return SUCCEEDED(hr) ? m_renderer->CompleteConnect(receivePin) : hr;
}

HRESULT RendererInputPin::BreakConnect() {
    BaseInputPin::BreakConnect();
    return m_renderer->BreakConnect();
}

HRESULT RendererInputPin::Receive(IMediaSample* sample) {
    HRESULT hr = BaseInputPin::Receive(sample);
    // Compared with S_OK, because S_FALSE also counts as success but must stop the sample here.
    return hr == S_OK ? m_renderer->Receive(sample) : hr;
}

HRESULT RendererInputPin::EndOfStream() {
    if (CheckStreaming() != S_OK) return S_OK;
    return m_renderer->EndOfStream();
}

// The base pin goes first here and last in EndFlush, so its flush encloses the renderer's.
HRESULT RendererInputPin::BeginFlush() {
    BaseInputPin::BeginFlush();
    return m_renderer->BeginFlush();
}

HRESULT RendererInputPin::EndFlush() {
    HRESULT hr = m_renderer->EndFlush();
    BaseInputPin::EndFlush();
    return hr;
}

HRESULT RendererInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    BaseInputPin::NewSegment(start, stop, rate);
    m_renderer->OnNewSegment(start, stop, rate);
    return S_OK;
}

// ---- filter ----

RendererBase::RendererBase(const wchar_t* name, IUnknown* outer, REFCLSID clsid, bool clocked)
    : BaseFilter(name, outer, &m_stateLock, clsid),
      m_clocked(clocked),
      m_input(std::make_unique<RendererInputPin>(this, &m_stateLock, L"In")) {}

RendererBase::~RendererBase() = default;

BasePin* RendererBase::PinAt(int index) { return index == 0 ? m_input.get() : nullptr; }

ULONG RendererBase::GetMiscFlags() {
    return AM_FILTER_MISC_FLAGS_IS_RENDERER | (m_clocked ? AM_FILTER_MISC_FLAGS_IS_CLOCKED : 0);
}

HRESULT RendererBase::Stop() {
    AutoLock lock(m_stateLock);
    {
        // The state must change before m_receiveLock is taken, because a waiting Receive holds
        // that lock until it sees the stop. m_renderLock is let go first, since that Receive needs
        // it to wake.
        std::lock_guard<std::mutex> render(m_renderLock);
        m_streamState = State_Stopped;
        m_cued = false;
    }
    m_changed.notify_all();
    // A Receive in progress sees the stop and returns; after this none is running.
    std::lock_guard<std::mutex> wait(m_receiveLock);
    return BaseFilter::Stop();
}

HRESULT RendererBase::Pause() {
    AutoLock lock(m_stateLock);
    const FILTER_STATE before = State();
    HRESULT hr = BaseFilter::Pause();
    if (FAILED(hr)) return hr;
    {
        std::lock_guard<std::mutex> render(m_renderLock);
        if (before == State_Stopped) {
            m_endOfStream = false;
            m_completeSent = false;
            m_firstSinceStart = true;
            m_lastStop = 0;
            m_cued = false;
        } else {
            // From running: a waiting sample becomes the cue when it sees the pause.
            m_cued = m_endOfStream;
        }
        m_streamState = State_Paused;
    }
    m_changed.notify_all();
    return S_OK;
}

HRESULT RendererBase::Run(REFERENCE_TIME startTime) {
    AutoLock lock(m_stateLock);
    // A start from stopped goes through Pause for its resets. Pause takes m_stateLock again on
    // this thread, so that lock has to be re-entrant.
    HRESULT hr = State() == State_Stopped ? Pause() : S_OK;
    if (FAILED(hr)) return hr;
    hr = BaseFilter::Run(startTime);
    if (FAILED(hr)) return hr;
    {
        std::lock_guard<std::mutex> render(m_renderLock);
        m_streamStart = startTime;
        m_streamState = State_Running;
    }
    m_changed.notify_all();
    return S_OK;
}

// Waits on m_renderLock and not m_stateLock, so Run or Stop can get in meanwhile. A timeout
// without a cue gives MEDIA_S_STATE_INTERMEDIATE; an unclocked or unconnected renderer answers at
// once.
HRESULT RendererBase::GetState(DWORD timeoutMs, FILTER_STATE* state) {
    if (!state) return E_POINTER;
    std::unique_lock<std::mutex> render(m_renderLock);
    *state = m_streamState;
    if (!m_clocked || m_streamState != State_Paused || !m_input->IsConnected()) return S_OK;
    m_changed.wait_for(render, std::chrono::milliseconds(timeoutMs),
                       [this] { return m_cued || m_streamState != State_Paused; });
    *state = m_streamState;
    return m_streamState == State_Paused && !m_cued ? MEDIA_S_STATE_INTERMEDIATE : S_OK;
}

long RendererBase::PresentedCount() const {
    std::lock_guard<std::mutex> render(m_renderLock);
    return m_presented;
}

long RendererBase::DroppedCount() const {
    std::lock_guard<std::mutex> render(m_renderLock);
    return m_dropped;
}

// Entered and left with m_renderLock held through lock, which the waits release in between. After
// a wake the loop tests everything again, since a stop, flush, pause or new start time may have
// come.
RendererBase::WaitResult RendererBase::WaitForPresentation(std::unique_lock<std::mutex>& lock, IMediaSample* sample) {
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    const bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
    for (;;) {
        if (Abandoned()) return WaitResult::Abandon;
        if (m_streamState == State_Paused) {
            // The sample waits as the cue until the graph runs, flushes or stops.
            m_cued = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return Abandoned() || m_streamState == State_Running; });
            continue;
        }
        if (!timed || !HasClock()) return WaitResult::Present;
        // Sample times count from the Run time: with m_streamStart 10000000 and start 400000, the
        // sample is due at 10400000. At 10300000 it waits 100000 units of 100 ns, which is 10 ms.
        const REFERENCE_TIME due = m_streamStart + start;
        const REFERENCE_TIME now = ClockTime();
        if (now < due) {
            const auto wait = std::chrono::nanoseconds((due - now) * 100);
            const REFERENCE_TIME startBefore = m_streamStart;
            m_changed.wait_for(lock, wait, [this, startBefore] {
                // A pause and a new Run can move the start time, so the wait ends and due is
                // worked out again.
                return Abandoned() || m_streamState != State_Running || m_streamStart != startBefore;
            });
            continue;
        }
        const REFERENCE_TIME frame = stop > start ? stop - start : kDefaultFrameDuration;
        // A sample with times 0 to 400000 is dropped when more than 400000 late, but still shown
        // at exactly that. The first one after a start from stopped or a flush is shown however
        // late it is.
        if (now - due > frame && !m_firstSinceStart) return WaitResult::Drop;
        return WaitResult::Present;
    }
}

HRESULT RendererBase::Receive(IMediaSample* sample) {
    std::lock_guard<std::mutex> receiving(m_receiveLock);
    std::unique_lock<std::mutex> lock(m_renderLock);
    if (m_flushing) return S_FALSE;
    if (m_streamState == State_Stopped) return MEDIA_E_WRONG_STATE;
    if (m_endOfStream) return S_FALSE;
    WaitResult result = WaitResult::Present;
    // Without clocking, a sample counts as the cue at once and is rendered even while paused.
    if (m_clocked) {
        result = WaitForPresentation(lock, sample);
    } else if (!m_cued) {
        m_cued = true;
        m_changed.notify_all();
    }
    if (result == WaitResult::Abandon) return m_flushing ? S_FALSE : MEDIA_E_WRONG_STATE;
    m_firstSinceStart = false;
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    // Noted for dropped samples too, as EndOfStream waits for the last stop time.
    if (SUCCEEDED(sample->GetTime(&start, &stop))) m_lastStop = stop;
    if (result == WaitResult::Drop) {
        ++m_dropped;
        return S_OK;
    }
    ++m_presented;
    // Lets state calls proceed while rendering takes its time. m_receiveLock stays held, so
    // DoRenderSample must not call Stop or EndFlush, which would wait for it forever.
    lock.unlock();
    HRESULT hr = DoRenderSample(sample);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT RendererBase::EndOfStream() {
    std::lock_guard<std::mutex> receiving(m_receiveLock);
    std::unique_lock<std::mutex> lock(m_renderLock);
    if (Abandoned() || m_endOfStream) return S_OK;
    m_endOfStream = true;
    // Nothing more comes: a paused sink has all it will get.
    m_cued = true;
    m_changed.notify_all();
    if (m_clocked) {
        for (;;) {
            if (Abandoned()) return S_OK;
            if (m_streamState == State_Paused) {
                m_changed.wait(lock, [this] { return Abandoned() || m_streamState == State_Running; });
                continue;
            }
            // Completion waits for the end of the last timed sample, so that one gets its full
            // duration. With no such sample m_lastStop is 0, and the start time itself is due.
            const REFERENCE_TIME due = m_streamStart + m_lastStop;
            const REFERENCE_TIME now = ClockTime();
            if (!HasClock() || now >= due) break;
            const REFERENCE_TIME startBefore = m_streamStart;
            m_changed.wait_for(lock, std::chrono::nanoseconds((due - now) * 100), [this, startBefore] {
                return Abandoned() || m_streamState != State_Running || m_streamStart != startBefore;
            });
        }
    }
    if (m_completeSent) return S_OK;
    m_completeSent = true;
    lock.unlock();
    OnEndOfStream();
    NotifyEvent(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this)));
    return S_OK;
}

// Does not take m_receiveLock, because a waiting Receive holds it and needs this flag to return.
HRESULT RendererBase::BeginFlush() {
    {
        std::lock_guard<std::mutex> render(m_renderLock);
        m_flushing = true;
    }
    m_changed.notify_all();
    return S_OK;
}

HRESULT RendererBase::EndFlush() {
    // The flushed Receive has returned once the upstream thread took its stop; wait for
    // it anyway, so nothing of the old segment is presented after this.
    std::lock_guard<std::mutex> receiving(m_receiveLock);
    std::lock_guard<std::mutex> render(m_renderLock);
    m_flushing = false;
    m_endOfStream = false;
    m_completeSent = false;
    m_firstSinceStart = true;
    m_lastStop = 0;
    // While paused, the old cue is gone with the flushed data, so GetState has to wait for a new
    // sample or end of stream.
    m_cued = m_streamState != State_Paused;
    return S_OK;
}

}  // namespace karvo::media
