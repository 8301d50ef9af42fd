// What callers borrow from the engine: the lyric tables and the score records are read
// through the engine's own pointers on the programs' threads, so what a pointer showed
// must stay there, unchanged, while the next song is opened, played and scored.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "song/kvs_writer.h"
#include "song_sketch.h"
#include "support/scripted_mic.h"
#include "support/stepped_engine.h"

namespace karvona {
namespace {

// One held melody note under a line of syllables, all sung as `text`.
std::string HeldNoteWithLyrics(int note, const char* text) {
    SongSketch sketch;
    sketch.Tempo(0, 120).Program(1, 73);
    sketch.Note(1, 0, sketch.Beats(6), note, 100);
    LyricPartSource part;
    for (int line = 0; line < 40; ++line) {
        part.lines.emplace_back();
        for (int s = 0; s < 8; ++s) part.lines.back().syllables.push_back({sketch.Beats(line * 0.1 + s * 0.01), 0, text});
    }
    SongMeta meta;
    meta.melody1 = 1;
    return WriteSongKvs(meta, sketch.Smf(), &part, nullptr);
}

std::vector<uint8_t> Copy(const void* bytes, size_t size) {
    const auto* first = static_cast<const uint8_t*>(bytes);
    return std::vector<uint8_t>(first, first + size);
}

TEST(BorrowedTables, ALyricTableStaysWhileTheNextSongsTablesAreBuilt) {
    test::SteppedEngine stepped;
    Engine& engine = stepped.engine();
    std::string first = HeldNoteWithLyrics(60, "la"), second = HeldNoteWithLyrics(64, "li");
    ASSERT_EQ(engine.OpenLyricsFromBuffer(first.data(), static_cast<int>(first.size())), 0);
    const void* syllables = nullptr;
    int count = engine.LyricTable(0, TableKind::Syllables, &syllables, nullptr, 1);
    ASSERT_EQ(count, 320);
    std::vector<uint8_t> seen = Copy(syllables, count * kSyllableRecordBytes);

    // Same sizes, other content: freed tables would be taken for the new ones.
    ASSERT_EQ(engine.OpenLyricsFromBuffer(second.data(), static_cast<int>(second.size())), 0);
    const void* next = nullptr;
    ASSERT_EQ(engine.LyricTable(0, TableKind::Syllables, &next, nullptr, 1), count);
    EXPECT_NE(std::memcmp(next, seen.data(), seen.size()), 0) << "the second song's own tables";
    EXPECT_EQ(Copy(syllables, seen.size()), seen);
}

TEST(BorrowedTables, ASongsScoreRecordsStayWhileTheNextSongIsScored) {
    test::SteppedEngine stepped;
    Engine& engine = stepped.engine();
    test::ScriptedMic mic([](int64_t n) { return test::ToneSample(n, 261.63, 6000); });
    engine.SetMicFeed(&mic);
    engine.MicInStart();
    engine.SetEvaluating(1);
    std::string first = HeldNoteWithLyrics(60, "la"), second = HeldNoteWithLyrics(64, "li");
    ASSERT_EQ(engine.PlayFromBuffer(first.data(), static_cast<int>(first.size())), 0);
    stepped.Render(2.0);
    const void* records = nullptr;
    int count = engine.ScoreRecords(&records, nullptr);
    ASSERT_GE(count, 6);
    std::vector<uint8_t> seen = Copy(records, count * sizeof(ScoreRecord));

    // The next song (another note) is played and scored while the first's are still read.
    ASSERT_EQ(engine.PlayFromBuffer(second.data(), static_cast<int>(second.size())), 0);
    stepped.Render(2.0);
    const void* next = nullptr;
    int nextCount = engine.ScoreRecords(&next, nullptr);
    ASSERT_GE(nextCount, 6);
    EXPECT_EQ(static_cast<const ScoreRecord*>(next)[2].melodyNote, 64);
    EXPECT_EQ(Copy(records, seen.size()), seen);
}

}  // namespace
}  // namespace karvona
