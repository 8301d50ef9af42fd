/*
 * Turns a window size and a song's note and volume ranges into pixel positions for the pitch and
 * volume curves. A layout gives each band a baseline and a height, the scale functions turn a band
 * height into pixels per unit, and NoteY and VolumeY combine the two. Nothing is stored here, so
 * callers recompute the scales when the layout or the ranges change.
 */
#include "singing/curve_geometry.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr long long kOctave = 12;
constexpr long long kFoldReach = 6;
constexpr long long kSungVolumeFloor = 500;

int Share(int size, double share) { return static_cast<int>(static_cast<double>(size) * share); }

}  // namespace

CurveLayout LayoutForWindow(int cx, int cy) {
    CurveLayout layout;
    layout.width = cx;
    layout.height = cy;
    layout.xStart = Share(cx, 0.225);
    layout.pitchBaseline = Share(cy, 0.36);
    layout.volumeBaseline = Share(cy, 0.66);
    layout.pitchBandHeight = Share(cy, 0.2);
    layout.volumeBandHeight = Share(cy, 0.2);
    layout.columnWidth = 10;
    layout.xRange = cx;
    layout.columnsPerView = 50;
    layout.legendFontSize = 20;
    layout.legendX = 40;
    return layout;
}

CurveLayout LayoutForResult(CurveLayout layout, int mainWidth, int mainHeight, bool hasBackground) {
    if (hasBackground) {
        layout.width = mainWidth;
        layout.height = mainHeight;
    }
    layout.xStart = Share(mainWidth, 0.2);
    layout.pitchBaseline = Share(mainHeight, 0.1125);
    layout.volumeBaseline = Share(mainHeight, 0.225);
    layout.pitchBandHeight = Share(mainHeight, 0.1);
    layout.volumeBandHeight = Share(mainHeight, 0.075);
    // The same margin is left on both sides: with a background and a main width of 1000, xStart is
    // 200 and xRange 600.
    layout.xRange = layout.width - 2 * layout.xStart;
    layout.columnWidth = 5;
    layout.legendX = 13;
    layout.legendFontSize = 20;
    return layout;
}

long long FoldSungNote(long long sung, long long melody) {
    if (sung == 0) return 0;
    // One step for any distance: a value near the int range's end folds as fast as a near one.
    const long long distance = sung - melody;
    // Rounding up to whole octaves leaves the result at most 6 semitones away: sung 75 against
    // melody 60 is 15 apart, (15 - 6 + 11) / 12 = 1 octave, giving 63.
    if (distance > kFoldReach) return sung - kOctave * ((distance - kFoldReach + kOctave - 1) / kOctave);
    if (distance < -kFoldReach) return sung + kOctave * ((-kFoldReach - distance + kOctave - 1) / kOctave);
    return sung;
}

double PitchScale(int bandHeight, long long highest, long long lowest) {
    const long long range = std::max<long long>(1, std::llabs(highest - lowest));
    return static_cast<double>(bandHeight) / static_cast<double>(range);
}

double MelodyVolumeScale(int bandHeight, long long largest) {
    return largest > 0 ? static_cast<double>(bandHeight) / static_cast<double>(largest) : 0.0;
}

double SungVolumeScale(int bandHeight, long long largest) {
    // The floor keeps quiet singing low, so a peak of 250 fills half the band.
    return static_cast<double>(bandHeight) / static_cast<double>(std::max(largest, kSungVolumeFloor));
}

double NoteY(const CurveLayout& layout, long long note, long long lowest, double pitchScale) {
    // Notes below the lowest, such as a melody note of -1, lie on the baseline.
    return layout.pitchBaseline - static_cast<double>(std::max<long long>(0, note - lowest)) * pitchScale;
}

double VolumeY(const CurveLayout& layout, long long volume, double volumeScale) {
    return layout.volumeBaseline - static_cast<double>(volume) * volumeScale;
}
