/*
 * Computes a sine sample from its index alone, so no phase carries between calls.
 */
#include "support/scripted_mic.h"

#include <cmath>

namespace karvona::test {

int16_t ToneSample(int64_t n, double hz, double amplitude) {
    return static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(n) / 44100.0)));
}

}  // namespace karvona::test
