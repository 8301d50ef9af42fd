// Seeking of a source pin in media time: it keeps the start, stop and rate and tells
// the pin when they change. The pin answers IID_IMediaSeeking with it and supplies
// its IUnknown.
#pragma once

#include <limits>

#include "karvo/media/base_filter.h"

namespace karvo::media {

inline constexpr REFERENCE_TIME kMaxTime = std::numeric_limits<REFERENCE_TIME>::max();

class SourceSeeking : public IMediaSeeking {
public:
    // lock: the pin's lock, shared with what the pin does while streaming.
    explicit SourceSeeking(CritSec* lock);

    HRESULT GetCapabilities(DWORD* capabilities) override;
    HRESULT GetDuration(LONGLONG* duration) override;
    HRESULT GetStopPosition(LONGLONG* stop) override;
    // Not known to a source: the graph works it out from its clock.
    HRESULT GetCurrentPosition(LONGLONG*) override { return E_NOTIMPL; }
    // Stores the new start and stop, then (without the lock) calls ChangeStart and
    // ChangeStop for what changed.
    HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
    HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;
    HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
    // Zero or negative: E_INVALIDARG; else stored and ChangeRate called.
    HRESULT SetRate(double rate) override;
    HRESULT GetRate(double* rate) override;

protected:
    virtual HRESULT ChangeStart() = 0;
    virtual HRESULT ChangeStop() = 0;
    virtual HRESULT ChangeRate() = 0;

    CritSec* const m_seekingLock;
    REFERENCE_TIME m_rtStart = 0;               // guarded by m_seekingLock
    REFERENCE_TIME m_rtStop = kMaxTime;         // guarded by m_seekingLock
    REFERENCE_TIME m_rtDuration = kMaxTime;     // guarded by m_seekingLock
    double m_dRateSeeking = 1.0;                // guarded by m_seekingLock
    DWORD m_capabilities = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards |
                           AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;
};

// The new position for a positioning request: absolute, relative to current, or
// unchanged.
REFERENCE_TIME ApplyPositioning(REFERENCE_TIME current, const LONGLONG* requested, DWORD flags);

}  // namespace karvo::media
