// The states of the whole graph and the seeking of its sources.
#include <algorithm>

#include "graph/filter_graph.h"
#include "karvo/media/source_seeking.h"

namespace karvo::media {

namespace {
// Run starts the stream this far ahead, so the first frame is not late on arrival.
constexpr REFERENCE_TIME kRunLead = 100000;   // 10 ms
}  // namespace

// Going downstream first means a filter's receivers are paused before it starts to deliver. The
// first failure ends the loop with earlier filters already paused; Pause then undoes that with
// StopFilters.
HRESULT FilterGraph::PauseFilters() {
    for (IBaseFilter* filter : DownstreamFirst()) {
        HRESULT hr = filter->Pause();
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT FilterGraph::RunFilters() {
    REFERENCE_TIME now = 0;
    m_clock->GetTime(&now);
    // Chosen so that the stream resumes where it paused. With the clock at 50,000,000 and a pause
    // at 20,000,000 (2 s), the start is 50,000,000 + 100,000 - 20,000,000 = 30,100,000, and stream
    // time reaches 20,000,000 again 10 ms from now.
    m_startTime = now + kRunLead - m_pausedStreamTime;
    for (IBaseFilter* filter : DownstreamFirst()) {
        HRESULT hr = filter->Run(m_startTime);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

void FilterGraph::StopFilters() {
    // Sinks first: their waits end, so the upstream threads' deliveries return.
    for (IBaseFilter* filter : DownstreamFirst()) filter->Stop();
}

REFERENCE_TIME FilterGraph::StreamTime() const {
    if (m_state == State_Paused) return m_pausedStreamTime;
    if (m_state != State_Running) return 0;
    REFERENCE_TIME now = 0;
    m_clock->GetTime(&now);
    // During the 10 ms lead of a fresh run the start time is still ahead of the clock, so the
    // difference is negative and is held at 0.
    return std::max<REFERENCE_TIME>(0, now - m_startTime);
}

// Serves both as the pause of a running graph and as the first half of a start from stopped.
// Pausing a paused graph keeps its stream time and completion count.
HRESULT FilterGraph::Pause() {
    std::lock_guard<std::recursive_mutex> lock(m_graphLock);
    if (m_state == State_Stopped) {
        m_pausedStreamTime = 0;
        // Must come before the filters pause, since their streaming threads may report events from
        // then on and a later reset would wipe those counts.
        m_events.ResetCompletion(CountingSinks());
    } else if (m_state == State_Running) {
        // Read while m_state is still State_Running, because StreamTime picks its answer by that
        // state.
        m_pausedStreamTime = StreamTime();
    }
    HRESULT hr = PauseFilters();
    if (FAILED(hr)) {
        // A partly paused graph is not kept: everything stops, and EndRun releases threads waiting
        // for completion.
        StopFilters();
        m_state = State_Stopped;
        m_events.EndRun();
        return hr;
    }
    m_state = State_Paused;
    for (const Member& member : m_members) {
        FILTER_STATE state;
        // A timeout of 0 only asks and does not wait. S_FALSE tells the caller that the pause is
        // accepted but some filter is not ready yet; GetState can then be used to wait.
        if (member.filter->GetState(0, &state) == MEDIA_S_STATE_INTERMEDIATE) return S_FALSE;
    }
    return S_OK;
}

HRESULT FilterGraph::Run() {
    std::lock_guard<std::recursive_mutex> lock(m_graphLock);
    if (m_state == State_Running) return S_OK;
    if (m_state == State_Stopped) {
        // A stopped graph goes through Pause, which takes the recursive lock again. Its S_FALSE
        // counts as success, so Run does not wait for filters still getting ready.
        HRESULT hr = Pause();
        if (FAILED(hr)) return hr;
    }
    HRESULT hr = RunFilters();
    if (FAILED(hr)) {
        StopFilters();
        m_state = State_Stopped;
        m_events.EndRun();
        return hr;
    }
    m_state = State_Running;
    m_events.CompleteIfNoSinks();
    return S_OK;
}

// Runs the same steps in any state, so stopping twice is harmless. m_segmentStart is kept: with a
// clocked sink the position falls back to where the last seek put it, not to 0.
HRESULT FilterGraph::Stop() {
    std::lock_guard<std::recursive_mutex> lock(m_graphLock);
    StopFilters();
    m_state = State_Stopped;
    m_pausedStreamTime = 0;
    m_events.EndRun();
    return S_OK;
}

HRESULT FilterGraph::GetState(long timeoutMs, OAFilterState* state) {
    if (!state) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(m_graphLock);
    *state = m_state;
    if (m_state != State_Paused) return S_OK;
    // Only a paused graph can still be in transition. The timeout is given to each filter in turn,
    // not shared out, and a negative one becomes 0, so it does not mean waiting forever.
    for (const Member& member : m_members) {
        FILTER_STATE filterState;
        if (member.filter->GetState(static_cast<DWORD>(std::max(0L, timeoutMs)), &filterState) ==
            MEDIA_S_STATE_INTERMEDIATE) {
            return MEDIA_S_STATE_INTERMEDIATE;
        }
    }
    return S_OK;
}

// ---- seeking ----

HRESULT FilterGraph::GetCapabilities(DWORD* capabilities) {
    if (!capabilities) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(m_graphLock);
    std::vector<IMediaSeeking*> sources = SourceSeekings();
    // Starts with all bits set and keeps those every source has: 0111 and 0101 leave 0101. A
    // source that reports nothing contributes 0 and clears them all.
    DWORD all = sources.empty() ? 0 : ~DWORD{0};
    for (IMediaSeeking* seeking : sources) {
        DWORD one = 0;
        seeking->GetCapabilities(&one);
        all &= one;
        seeking->Release();
    }
    // The graph works the position out itself.
    *capabilities = sources.empty() ? 0 : all | AM_SEEKING_CanGetCurrentPos;
    return S_OK;
}

// The getter is passed as a member pointer so that duration and stop position share one loop.
// Sources of 30 s and 42 s give 42 s; a source that fails is passed over, and each reference is
// released either way.
HRESULT FilterGraph::LargestOfSources(HRESULT (IMediaSeeking::*get)(LONGLONG*), LONGLONG* value) {
    if (!value) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(m_graphLock);
    HRESULT result = E_NOTIMPL;
    *value = 0;
    for (IMediaSeeking* seeking : SourceSeekings()) {
        LONGLONG one = 0;
        if (SUCCEEDED((seeking->*get)(&one))) {
            *value = std::max(*value, one);
            result = S_OK;
        }
        seeking->Release();
    }
    return result;
}

HRESULT FilterGraph::GetDuration(LONGLONG* duration) { return LargestOfSources(&IMediaSeeking::GetDuration, duration); }

HRESULT FilterGraph::GetStopPosition(LONGLONG* stop) { return LargestOfSources(&IMediaSeeking::GetStopPosition, stop); }

// Media time is the segment start plus the progress since then: after a seek to 60 s and 5 s of
// running it is 65 s, or 62 s if the sources stop there. Call it with m_graphLock held.
REFERENCE_TIME FilterGraph::CurrentPosition() {
    REFERENCE_TIME position = m_segmentStart;
    if (HasClockedSink()) {
        position += StreamTime();
    } else {
        // A free-running graph is as far as its sink has written.
        for (const Member& member : m_members) {
            if ((member.filter->GetMiscFlags() & AM_FILTER_MISC_FLAGS_IS_RENDERER) == 0) continue;
            IMediaSeeking* seeking = nullptr;
            // A renderer without seeking, or one whose position call fails, is skipped; the first
            // that answers decides.
            if (FAILED(member.filter->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)))) continue;
            LONGLONG written = 0;
            HRESULT hr = seeking->GetCurrentPosition(&written);
            seeking->Release();
            if (SUCCEEDED(hr)) {
                position += written;
                break;
            }
        }
    }
    LONGLONG stop = 0;
    // If no source knows its stop position, the position is left unlimited.
    if (SUCCEEDED(GetStopPosition(&stop)) && position > stop) position = stop;
    return position;
}

HRESULT FilterGraph::GetCurrentPosition(LONGLONG* current) {
    if (!current) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(m_graphLock);
    *current = CurrentPosition();
    return S_OK;
}

HRESULT FilterGraph::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) {
    const DWORD startBits = currentFlags & AM_SEEKING_PositioningBitsMask;
    const DWORD stopBits = stopFlags & AM_SEEKING_PositioningBitsMask;
    // Checked before anything is touched, so a bad call changes neither the sources nor the graph.
    if ((startBits && !current) || (stopBits && !stop)) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(m_graphLock);
    std::vector<IMediaSeeking*> sources = SourceSeekings();
    if (sources.empty()) return E_NOTIMPL;

    REFERENCE_TIME position = startBits ? ApplyPositioning(CurrentPosition(), current, currentFlags) : 0;
    const FILTER_STATE before = m_state;
    // A running graph pauses, so the sinks hold still while the sources move, and runs
    // again on a new start time: the new segment starts at stream time 0.
    if (startBits && before == State_Running) PauseFilters();
    HRESULT result = S_OK;
    for (IMediaSeeking* seeking : sources) {
        // Each source gets fresh copies, so whatever one writes back does not reach the next or
        // the caller.
        LONGLONG start = position;
        LONGLONG end = stop ? *stop : 0;
        HRESULT hr = seeking->SetPositions(startBits ? &start : nullptr, startBits ? AM_SEEKING_AbsolutePositioning : 0,
                                           stopBits ? &end : nullptr, stopFlags & ~AM_SEEKING_ReturnTime);
        // A failing source does not keep the others from moving; the last failure is what the
        // caller gets.
        if (FAILED(hr)) result = hr;
        seeking->Release();
    }
    if (startBits) {
        // After a seek to 60 s the segment start is 60 s and stream time is 0, so the position
        // reads 60 s and RunFilters starts from the clock plus the lead alone.
        m_segmentStart = std::max<REFERENCE_TIME>(0, position);
        m_pausedStreamTime = 0;
        // Completions from before the seek must not count for the new segment. A stopped graph
        // needs no reset here, since Pause does it at the next start.
        if (before != State_Stopped) m_events.ResetCompletion(CountingSinks());
        if (before == State_Running) {
            HRESULT hr = RunFilters();
            if (FAILED(hr)) result = hr;
            m_events.CompleteIfNoSinks();
        }
        if ((currentFlags & AM_SEEKING_ReturnTime) && current) *current = m_segmentStart;
    }
    // Reads the stop position back from the sources, so the caller sees the largest one in force
    // rather than its own request.
    if ((stopFlags & AM_SEEKING_ReturnTime) && stop) GetStopPosition(stop);
    return result;
}

HRESULT FilterGraph::GetPositions(LONGLONG* current, LONGLONG* stop) {
    std::lock_guard<std::recursive_mutex> lock(m_graphLock);
    if (current) *current = CurrentPosition();
    // Either pointer may be null. Without an answer from any source the stop is reported as 0 and
    // the call still succeeds.
    if (stop && FAILED(GetStopPosition(stop))) *stop = 0;
    return S_OK;
}

// Everything from 0 to the duration counts as available, and an unknown duration gives 0.
HRESULT FilterGraph::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
    if (earliest) *earliest = 0;
    if (latest && FAILED(GetDuration(latest))) *latest = 0;
    return S_OK;
}

HRESULT FilterGraph::SetRate(double rate) {
    // Zero and negative rates are invalid arguments, while a valid but unsupported one such as 0.5
    // gets E_NOTIMPL.
    if (rate <= 0) return E_INVALIDARG;
    return rate == 1.0 ? S_OK : E_NOTIMPL;   // media always plays at its own speed
}

HRESULT FilterGraph::GetRate(double* rate) {
    if (!rate) return E_POINTER;
    *rate = 1.0;
    return S_OK;
}

}  // namespace karvo::media
