// The scored entry on the real road with the engine's microphone singing: the only case of
// its program, so the whole of the sung voice is there for it.
#include <gtest/gtest.h>

#include "karvona/karvona.h"
#include "player/main_dialog_messages.h"
#include "song_road_fixture.h"

namespace playertest {
namespace {

TEST_F(SongRoadTest, AScoredEntryScoresTheVoiceAndShowsTheScoreWindow) {
    m_songs->Serve(L"g", HeldNoteSong(6));
    Dialog().holdSongEnds = true;
    Queue(kMissonSingGrading, L"g", L"Held C");
    ASSERT_TRUE(PumpUntil([&] { return CountInRoad("start g") == 1; }));
    EXPECT_EQ(Fakes().livePitchCurves, 1);
    // The song runs out while its end is held back until the analysis has caught up with
    // the voice (a slow machine lags behind a clock that runs faster); then the end
    // reaches the entry.
    ASSERT_TRUE(PumpUntil([&] { return Dialog().heldSongEnds == 1 && KarvoGetWeightedScore() > 0; }));
    Dialog().holdSongEnds = false;
    Dialog().PostMessage(UM_SONG_ENDED);
    ASSERT_TRUE(PumpUntil([&] { return Fakes().CountOf("menus.ShowMainMenu") == 1; }));
    ASSERT_EQ(Fakes().scores.size(), 1u);
    const ScoreShown& shown = Fakes().scores[0];
    EXPECT_EQ(shown.result.songId, L"g");
    EXPECT_EQ(shown.result.songName, L"Held C");
    EXPECT_GT(shown.result.pitch, 0);
    EXPECT_GT(shown.result.weighted, 0);
    EXPECT_GT(shown.result.recordCount, 0);
    EXPECT_EQ(shown.records.size(), 24u * static_cast<size_t>(shown.result.recordCount));
    EXPECT_GT(shown.result.highNote, shown.result.lowNote);
    EXPECT_EQ(Fakes().livePitchCurves, 0) << "taken down at the end";
    EXPECT_EQ(Fakes().CountOf("selection.KeepScoredSong"), 1) << "kept for the rank lists";
}

}  // namespace
}  // namespace playertest
