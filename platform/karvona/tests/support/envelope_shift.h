// How far a voice lies from the music it goes with, by their loudness: both are cut into
// 1 ms stretches and the shift at which the voice's loudness best follows the music's is
// searched within +-rangeMs, on 1 ms steps. Positive: the voice comes later.
#pragma once

#include <cstdint>
#include <vector>

namespace karvona::test {

// `voice` mono, `musicStereo` interleaved stereo, both at 44.1 kHz from the same start.
int BestShiftMs(const std::vector<int16_t>& voice, const std::vector<int16_t>& musicStereo, int rangeMs);

}  // namespace karvona::test
