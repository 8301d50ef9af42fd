// The lyric document of a demo song as the real engine serves its tables: every line in
// its row and record order with its text and times, each line's own syllables, the beat
// marks, the parts' names, and the names of the play queue's current entry.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "karvona/karvona.h"
#include "player/play_queue.h"
#include "player/song_record.h"
#include "singing/engine_lyrics.h"
#include "singing/singing_view.h"

namespace {

// Copies the bytes instead of casting the pointer, so the field needs no alignment. Field 384 of
// record 2 in a table of 396-byte records is read at byte 2 * 396 + 384 = 1176.
int32_t IntAt(const void* table, size_t record, size_t recordBytes, size_t offset) {
    int32_t value = 0;
    std::memcpy(&value, static_cast<const uint8_t*>(table) + record * recordBytes + offset, sizeof value);
    return value;
}

// Joins two bytes per unit, low byte first, so 60 4F becomes 0x4F60, and stops at the first unit
// whose bytes are both zero. It knows no field length, so the text must be terminated.
std::wstring TextAt(const void* table, size_t record, size_t recordBytes, size_t offset) {
    const auto* units = static_cast<const uint8_t*>(table) + record * recordBytes + offset;
    std::u16string text;
    for (size_t i = 0; units[2 * i] | units[2 * i + 1]; ++i) text += static_cast<char16_t>(units[2 * i] | (units[2 * i + 1] << 8));
    return karvo::Utf16LeToWide(std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * 2));
}

// A queue entry that plays nothing and only carries a song record, from which the document takes
// its names. Its steps report fixed values, and Clone makes another entry over the same song.
class QueuedSong : public CBaseMisson {
public:
    explicit QueuedSong(const SongRecord& song) : CBaseMisson(song) {}
    int Prepare() override { return 1; }
    int Start() override { return 1; }
    int Stop() override { return 1; }
    int GetStatus() override { return 0; }
    int GetKind() override { return kMissonSing; }
    CBaseMisson* Clone() override { return new QueuedSong(m_song); }
};

// Pointers into the engine's own tables with their record counts. The struct frees nothing.
struct Tables {
    const void* lines = nullptr;
    int lineCount = 0;
    const void* syllables = nullptr;
    int syllableCount = 0;
    const void* beats = nullptr;
    int beatCount = 0;
};

// Part 0 reads the engine's first set of tables and any other number the second.
Tables EngineTables(int part) {
    Tables t;
    if (part == 0) {
        sGetMidiLyrics(&t.lines, &t.lineCount, 1);
        sGetMidiLyricsScan(&t.syllables, &t.syllableCount, 1);
        sGetPlayCount(&t.beats, &t.beatCount);
    } else {
        sGetMidiLyrics2(&t.lines, &t.lineCount, 1);
        sGetMidiLyricsScan2(&t.syllables, &t.syllableCount, 1);
        sGetPlayCount2(&t.beats, &t.beatCount);
    }
    return t;
}

// Reads the raw records with offsets and sizes written out here, not taken from the decoder, so
// that a wrong offset there can't cancel itself out in the comparison.
void ExpectPartMatches(const CLyrics& part, const Tables& t) {
    // Counts the lines already matched in each row. Lines of rows 0, 1, 0 are compared with track
    // 0 of the first row, track 0 of the second and track 1 of the first, which checks both the
    // row and the order.
    size_t next[2] = {0, 0};
    for (int i = 0; i < t.lineCount; ++i) {
        SCOPED_TRACE(testing::Message() << "line " << i);
        const int row = IntAt(t.lines, i, 396, 384) == 2 ? 1 : 0;
        // Stops before the track is indexed if the row has fewer lines than the table.
        ASSERT_LT(next[row], part.Channels[row].Tracks.size());
        const CLyricTrack& line = part.Channels[row].Tracks[next[row]++];
        EXPECT_EQ(line.Txt, TextAt(t.lines, i, 396, 128));
        EXPECT_EQ(line.TmBegin, IntAt(t.lines, i, 396, 388));
        EXPECT_EQ(line.TmEnd, IntAt(t.lines, i, 396, 392));
        EXPECT_EQ(line.ColorType, IntAt(t.lines, i, 396, 380) ? L"Chorus" : L"");
        // A line record names its first syllable and how many follow: first 5 and count 3 mean
        // syllable records 5, 6 and 7. The document must hold exactly those.
        const int first = IntAt(t.lines, i, 396, 4);
        const int count = IntAt(t.lines, i, 396, 8);
        ASSERT_EQ(line.ScanTracks.size(), static_cast<size_t>(count));
        std::wstring sung;
        for (int s = 0; s < count; ++s) {
            EXPECT_EQ(line.ScanTracks[s].TmBegin, IntAt(t.syllables, first + s, 112, 4));
            EXPECT_EQ(line.ScanTracks[s].TmEnd, IntAt(t.syllables, first + s, 112, 8));
            sung += line.ScanTracks[s].Txt;
        }
        EXPECT_EQ(sung, line.Txt);
    }
    // The loop finds missing or wrong lines; these two checks find extra ones.
    EXPECT_EQ(next[0], part.Channels[0].Tracks.size());
    EXPECT_EQ(next[1], part.Channels[1].Tracks.size());
    ASSERT_EQ(part.PlayCounts.size(), static_cast<size_t>(t.beatCount));
    for (int b = 0; b < t.beatCount; ++b) {
        EXPECT_EQ(part.PlayCounts[b].TmEnd, IntAt(t.beats, b, 12, 0));
        EXPECT_EQ(part.PlayCounts[b].BeatCount, IntAt(t.beats, b, 12, 4));
    }
}

TEST(EngineSongLyrics, TheDocumentOfADemoSongMatchesTheEnginesTables) {
    TempFolder folder;
    // The engine is opened on a folder, so its data file is copied into a fresh one under Data.
    // The path is passed with a trailing slash.
    std::filesystem::create_directories(folder.Path() / "Data");
    std::filesystem::copy_file(KARVONA_DATA_FILE, folder.Path() / "Data/Halvern-Lite.dat");
    const std::wstring engineFolder = karvo::Utf8ToWide(folder.Path().string() + "/");
    ASSERT_GE(KarvoOpenW(engineFolder.c_str()), 0);
    const std::string file = FileText(std::string(KARVONA_DEMO_SONGS) + "/tigers.kvs");
    ASSERT_FALSE(file.empty());
    ASSERT_EQ(KarvoOpenLyricsFromBuffer(file.data(), static_cast<int>(file.size())), 0);
    // The names come from the play queue's current entry, as the player installs the view.
    player::Neighbours parts;
    singing::AddSingingView(parts);
    CMissonManager queue;
    SongRecord song;
    song.m_strSongId = L"7";
    song.m_strSongName = L"两只老虎";
    song.m_strSingerName = L"Demo";
    queue.AddMisson(new QueuedSong(song));
    // Makes the added song the current entry. This has to come before the loading, which takes the
    // names from the current entry and not from the queue as a whole.
    ASSERT_EQ(queue.NextMisson(), 1);

    CLyricsData document;
    LoadLyricsFromEngine(document);

    ASSERT_EQ(document.Parts.size(), 2u);
    // The expected names are worked out from the melody types the engine reports, and the first is
    // also pinned to "Mail", so that an error shared by both sides would still show.
    const auto [name1, name2] = MelodyTypeNames(GetMelodyType1(), GetMelodyType2());
    EXPECT_EQ(document.Parts[0].ColorType, L"Mail");
    EXPECT_EQ(document.Parts[0].ColorType, name1);
    EXPECT_EQ(document.Parts[1].ColorType, name2);
    EXPECT_EQ(document.SongName, L"两只老虎");
    EXPECT_EQ(document.SingerName, L"Demo");
    for (int part = 0; part < 2; ++part) {
        SCOPED_TRACE(testing::Message() << "part " << part);
        const Tables tables = EngineTables(part);
        // Without this an empty table would pass, since the comparison loops over the table's
        // lines.
        EXPECT_GT(tables.lineCount, 0);
        ExpectPartMatches(document.Parts[part], tables);
    }
    EXPECT_FALSE(document.Parts[0].Channels[1].Tracks.empty()) << "the demo song sings in both rows";

    // With no current entry the names are empty.
    queue.NextMisson();
    ASSERT_EQ(queue.GetCurrentMisson(), nullptr);
    LoadLyricsFromEngine(document);
    EXPECT_EQ(document.SongName, L"");
    EXPECT_EQ(document.SingerName, L"");
}

}  // namespace
