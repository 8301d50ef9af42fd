// The median of the recent figures.
#include "loop/voice_lag.h"

#include <algorithm>
#include <cmath>

namespace karvona {

// Rounds the figure, floors it at zero, stores it over the oldest of fifteen, and picks the middle
// value from a partly sorted copy.
int64_t VoiceLag::Update(double rawLagFrames) {
    m_recent[m_count++ % kBlocks] = std::max<int64_t>(0, std::llround(rawLagFrames));
    int n = std::min(m_count, kBlocks);
    int64_t sorted[kBlocks];
    std::copy(m_recent, m_recent + n, sorted);
    std::nth_element(sorted, sorted + n / 2, sorted + n);
    m_inUse = sorted[n / 2];
    return m_inUse;
}

}  // namespace karvona
