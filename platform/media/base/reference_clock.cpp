/*
 * Serves as a reference clock on top of std::chrono::steady_clock, so its time never runs
 * backwards and is not moved by changes to the wall clock.
 */
#include "karvo/media/reference_clock.h"

#include <chrono>

namespace karvo::media {

SystemClock* SystemClock::Create() {
    auto* clock = new SystemClock();
    clock->NonDelegatingAddRef();
    return clock;
}

HRESULT SystemClock::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (iid == IID_IReferenceClock) return kvcom::GetInterface(static_cast<IReferenceClock*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT SystemClock::GetTime(REFERENCE_TIME* time) {
    if (!time) return E_POINTER;
    *time = Now();
    return S_OK;
}

REFERENCE_TIME SystemClock::Now() {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    // The result counts units of 100 ns: 1 ms is 1000000 ns and gives 10000.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

}  // namespace karvo::media
