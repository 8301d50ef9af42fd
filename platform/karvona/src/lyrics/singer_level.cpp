// Level bands by sex, in keys.
#include "lyrics/singer_level.h"

#include <algorithm>
#include <cmath>

namespace karvona {
namespace {

// Highest key of levels 1 to 4; level 5 is everything above. Its own top, for the key
// shift, is taken as its lowest key + 2, as wide as the bands below it.
constexpr int kMaleTops[5] = {22, 24, 27, 30, 33};
constexpr int kFemaleTops[5] = {27, 30, 34, 37, 40};

const int* Tops(int sex) { return sex == 1 ? kMaleTops : kFemaleTops; }

}  // namespace

int SingerLevelOfKey(int key, int sex) {
    const int* tops = Tops(sex);
    for (int level = 1; level <= 4; ++level)
        if (key <= tops[level - 1]) return level;
    return 5;
}

int SingerLevelTopKey(int level, int sex) { return Tops(sex)[std::clamp(level, 1, 5) - 1]; }

int KeyFrequencyHz(int key) { return static_cast<int>(std::lround(440.0 * std::pow(2.0, (key - 27) / 12.0))); }

}  // namespace karvona
