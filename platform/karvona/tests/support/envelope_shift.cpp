/*
 * Sums absolute samples into 44-sample bins, then slides the voice's levels along the music's and
 * returns the shift with the largest sum of products.
 */
#include "support/envelope_shift.h"

#include <algorithm>
#include <cstdlib>

namespace karvona::test {

int BestShiftMs(const std::vector<int16_t>& voice, const std::vector<int16_t>& musicStereo, int rangeMs) {
    size_t bins = std::min(voice.size(), musicStereo.size() / 2) / 44;
    std::vector<double> voiceLevel(bins), musicLevel(bins);
    for (size_t b = 0; b < bins; ++b)
        for (size_t i = b * 44; i < b * 44 + 44; ++i) {
            voiceLevel[b] += std::abs(voice[i]);
            musicLevel[b] += std::abs(musicStereo[2 * i]) + std::abs(musicStereo[2 * i + 1]);
        }
    double best = -1;
    int bestShift = 0;
    for (int shift = -rangeMs; shift <= rangeMs; ++shift) {
        double sum = 0;
        // Leaving rangeMs bins out at both ends keeps b + shift inside the array and gives every
        // shift equally many terms: 2000 bins with range 500 use 500 to 1499.
        for (size_t b = static_cast<size_t>(rangeMs); b + static_cast<size_t>(rangeMs) < bins; ++b)
            sum += musicLevel[b] * voiceLevel[static_cast<size_t>(static_cast<long>(b) + shift)];
        if (sum > best) {
            best = sum;
            bestShift = shift;
        }
    }
    return bestShift;
}

}  // namespace karvona::test
