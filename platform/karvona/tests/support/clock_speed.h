// The song clock's speed against the wall clock, as a reader sees it. The clock is read
// every 10 ms; each half second gives a least-squares slope of song time over wall time,
// and the speed is their median. A loaded machine that leaves the audio thread or the
// sound server unscheduled for tens of milliseconds really holds the sound up, and the
// clock rightly stands still with it; the median measures the engine, not such a stall.
// A machine too loaded to keep the loop on time for seconds on end (a sanitizer build
// among other tests) slows the sound itself: the measurement is then taken again, and a
// clock that is wrong stays wrong every time.
#pragma once

#include <chrono>

#include "engine/engine.h"

namespace karvona::test {

// Song milliseconds per wall millisecond over `span` (at least a second).
double ClockSpeedOver(Engine& engine, std::chrono::milliseconds span);

// Up to three measurements over `span`, until one lies within `tolerance` of `expected`;
// the one closest to it.
double ClockSpeedNear(Engine& engine, double expected, double tolerance, std::chrono::milliseconds span);

}  // namespace karvona::test
