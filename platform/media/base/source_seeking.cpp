/*
 * Keeps the start, stop, duration and rate of a seekable stream under a lock supplied by the
 * owner. Setters store new values inside a lock scope and then, once it has ended, call
 * ChangeStart, ChangeStop or ChangeRate, so those hooks find the new state already in place.
 */
#include "karvo/media/source_seeking.h"

namespace karvo::media {

REFERENCE_TIME ApplyPositioning(REFERENCE_TIME current, const LONGLONG* requested, DWORD flags) {
    if (!requested) return current;
    switch (flags & AM_SEEKING_PositioningBitsMask) {
    case AM_SEEKING_AbsolutePositioning:
        return *requested;
    case AM_SEEKING_RelativePositioning:
    case AM_SEEKING_IncrementalPositioning:
        return current + *requested;
    default:
        return current;
    }
}

SourceSeeking::SourceSeeking(CritSec* lock) : m_seekingLock(lock) {}

HRESULT SourceSeeking::GetCapabilities(DWORD* capabilities) {
    if (!capabilities) return E_POINTER;
    *capabilities = m_capabilities;
    return S_OK;
}

HRESULT SourceSeeking::GetDuration(LONGLONG* duration) {
    if (!duration) return E_POINTER;
    AutoLock lock(*m_seekingLock);
    *duration = m_rtDuration;
    return S_OK;
}

HRESULT SourceSeeking::GetStopPosition(LONGLONG* stop) {
    if (!stop) return E_POINTER;
    AutoLock lock(*m_seekingLock);
    *stop = m_rtStop;
    return S_OK;
}

HRESULT SourceSeeking::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) {
    const DWORD startBits = currentFlags & AM_SEEKING_PositioningBitsMask;
    const DWORD stopBits = stopFlags & AM_SEEKING_PositioningBitsMask;
    if ((startBits && !current) || (stopBits && !stop)) return E_POINTER;
    // An incremental value is measured from the start, so it is accepted for the stop alone.
    if (startBits == AM_SEEKING_IncrementalPositioning) return E_INVALIDARG;
    bool startChanged = false;
    bool stopChanged = false;
    {
        AutoLock lock(*m_seekingLock);
        REFERENCE_TIME newStart = startBits ? ApplyPositioning(m_rtStart, current, currentFlags) : m_rtStart;
        // With start 10 and stop 50, a new start of 20 and a stop value of 5 give 25 when
        // incremental (from the new start) and 55 when relative (from the old stop).
        REFERENCE_TIME base = stopBits == AM_SEEKING_IncrementalPositioning ? newStart : m_rtStop;
        REFERENCE_TIME newStop = stopBits ? ApplyPositioning(base, stop, stopFlags) : m_rtStop;
        if (newStart < 0) newStart = 0;
        // Nothing has been stored yet, so a refused call leaves both positions as they were.
        if (stopBits && newStop < newStart) return E_INVALIDARG;
        startChanged = startBits != 0;
        stopChanged = stopBits != 0;
        m_rtStart = newStart;
        m_rtStop = newStop;
        // The caller gets the resulting absolute position: a relative 5 from a start of 10 comes
        // back as 15.
        if ((currentFlags & AM_SEEKING_ReturnTime) && current) *current = m_rtStart;
        if ((stopFlags & AM_SEEKING_ReturnTime) && stop) *stop = m_rtStop;
    }
    HRESULT hr = S_OK;
    // Both hooks run even if the stop hook fails; a failure from the start hook replaces the
    // earlier result.
    if (stopChanged) hr = ChangeStop();
    if (startChanged) {
        HRESULT startResult = ChangeStart();
        if (FAILED(startResult)) hr = startResult;
    }
    return hr;
}

HRESULT SourceSeeking::GetPositions(LONGLONG* current, LONGLONG* stop) {
    AutoLock lock(*m_seekingLock);
    if (current) *current = m_rtStart;
    if (stop) *stop = m_rtStop;
    return S_OK;
}

HRESULT SourceSeeking::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
    AutoLock lock(*m_seekingLock);
    if (earliest) *earliest = 0;
    if (latest) *latest = m_rtDuration;
    return S_OK;
}

HRESULT SourceSeeking::SetRate(double rate) {
    if (rate <= 0) return E_INVALIDARG;
    {
        AutoLock lock(*m_seekingLock);
        m_dRateSeeking = rate;
    }
    return ChangeRate();
}

HRESULT SourceSeeking::GetRate(double* rate) {
    if (!rate) return E_POINTER;
    AutoLock lock(*m_seekingLock);
    *rate = m_dRateSeeking;
    return S_OK;
}

}  // namespace karvo::media
