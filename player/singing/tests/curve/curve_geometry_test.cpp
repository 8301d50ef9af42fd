// Where the pitch curve puts a sample: octave folding, the scales and the layouts.
#include "singing/curve_geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(FoldSungNote, MovesTheVoiceByOctavesTowardsTheMelodyEvenFromHostileValues) {
    constexpr long long kAny = LLONG_MIN;   // only the octave and the reach are checked
    const struct {
        long long sung;
        long long melody;
        long long folded;
    } cases[] = {
        {80, 60, 56},          // 20 above: 4 below
        {66, 60, 66},          // 6 above stays
        {53, 60, 65},          // 7 below: 5 above
        {54, 60, 54},          // 6 below stays
        {0, 60, 0},            // no voice
        {67, -1, -5},          // towards the no-note value as well
        {INT_MAX, 60, kAny},   // a file's values, in one step
        {INT_MIN, 60, kAny},
        {INT_MAX, INT_MIN, kAny},
        {INT_MIN, INT_MAX, kAny},
    };
    for (const auto& c : cases) {
        const long long folded = FoldSungNote(c.sung, c.melody);
        SCOPED_TRACE(std::to_string(c.sung) + " towards " + std::to_string(c.melody));
        if (c.folded != kAny) {
            EXPECT_EQ(folded, c.folded);
        }
        if (c.sung == 0) continue;
        EXPECT_EQ((folded - c.sung) % 12, 0);
        EXPECT_LE(folded - c.melody, 6);
        EXPECT_GE(folded - c.melody, -6);
    }
}

TEST(CurveScales, EqualNotesCountAsARangeOfOneAndTheVoiceNeverScalesPast500) {
    EXPECT_DOUBLE_EQ(PitchScale(120, 72, 48), 5.0);
    EXPECT_DOUBLE_EQ(PitchScale(120, 48, 72), 5.0);
    EXPECT_DOUBLE_EQ(PitchScale(120, 60, 60), 120.0);
    EXPECT_DOUBLE_EQ(PitchScale(120, INT_MAX, INT_MIN), 120.0 / 4294967295.0);
    EXPECT_DOUBLE_EQ(MelodyVolumeScale(120, 0), 0.0);
    EXPECT_DOUBLE_EQ(MelodyVolumeScale(120, 240), 0.5);
    EXPECT_DOUBLE_EQ(SungVolumeScale(120, 100), 120.0 / 500);
    EXPECT_DOUBLE_EQ(SungVolumeScale(120, 1000), 0.12);
}

TEST(CurveLayout, FollowsTheWindowAndTheMainDialog) {
    const CurveLayout live = LayoutForWindow(800, 600);
    EXPECT_EQ(live.xStart, 180);
    EXPECT_EQ(live.pitchBaseline, 216);
    EXPECT_EQ(live.volumeBaseline, 396);
    EXPECT_EQ(live.pitchBandHeight, 120);
    EXPECT_EQ(live.xRange, 800);
    EXPECT_EQ(live.columnWidth, 10);

    const CurveLayout result = LayoutForResult(LayoutForWindow(480, 150), 800, 600, true);
    EXPECT_EQ(result.width, 800);
    EXPECT_EQ(result.xStart, 160);
    EXPECT_EQ(result.xRange, 480);
    EXPECT_EQ(result.pitchBaseline, 67);
    EXPECT_EQ(result.volumeBaseline, 135);
    EXPECT_EQ(result.columnWidth, 5);
    EXPECT_EQ(LayoutForResult(LayoutForWindow(480, 150), 800, 600, false).xRange, 160) << "the window's own width";

    // A note below the lowest sits on the baseline; one above rises by the scale.
    EXPECT_DOUBLE_EQ(NoteY(live, -1, 48, 5.0), 216.0);
    EXPECT_DOUBLE_EQ(NoteY(live, 60, 48, 5.0), 156.0);
    EXPECT_DOUBLE_EQ(VolumeY(live, 250, 0.24), 336.0);
}

}  // namespace
