// Absolute sleeps on the monotonic clock.
#include "loop/block_pacer.h"

#include <time.h>

#include <cerrno>
#include <cmath>

#include "engine/song_clock.h"

namespace karvona {
namespace {

// A loop held up (a busy machine) renders the blocks it missed at once, so songs and
// their clock stay on wall time; further behind than this it starts afresh instead.
constexpr int64_t kPacerBehindLimitNs = 2000000000;

}  // namespace

void BlockPacer::Restart() { m_dueNs = -1; }

int64_t BlockPacer::Wait(int frames) {
    int64_t now = MonotonicNs();
    if (m_dueNs < 0 || now - m_dueNs > kPacerBehindLimitNs) {
        m_dueNs = now;
        m_carryNs = 0;
    }
    double step = frames * 1e9 / 44100.0 / m_timeScale + m_carryNs;
    double whole = std::floor(step);
    m_carryNs = step - whole;
    m_dueNs += static_cast<int64_t>(whole);
    timespec due{static_cast<time_t>(m_dueNs / 1000000000), static_cast<long>(m_dueNs % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
    }
    return MonotonicNs();
}

}  // namespace karvona
