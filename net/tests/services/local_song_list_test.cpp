/*
 * Checks the song and album lists that LocalSongList keeps in an XML file, using a new temporary
 * folder for each test. The add methods append a row to the file, while the read methods return
 * the newest row first; FileOrder turns that round so that expectations read in file order. The
 * plain song list accepts duplicates, the history and the albums refuse them, and both kinds of
 * song list drop their oldest row when a new one meets exactly 50. Several tests write the file
 * directly to create contents that the add methods would not produce.
 */
#include "karvonet/local_song_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "core/xml_doc.h"
#include "karvonet/album_records.h"
#include "karvonet/song_records.h"
#include "support/file_size_limit.h"
#include "karvo/testing/temp_folder.h"

namespace {

// The name holds two characters outside ASCII followed by the id, so a round trip also tests the
// encoding and shows which row was read.
SongRowRecord Song(const std::wstring& id) {
    SongRowRecord song;
    song.SONGID = id;
    song.SONGNAME = L"\u6708\u4eae" + id;
    song.SINGERBH = L"7";
    return song;
}

// ID is filled although the file has no place for it, which lets the album test show that it comes
// back empty.
AlbumMicRecord Album(const std::wstring& micId) {
    AlbumMicRecord album;
    album.ID = L"not kept";
    album.MICID = micId;
    album.ALBUMNAME = L"name" + micId;
    album.ALBUMLEN = L"180";
    album.ALBUMTIME = L"2012-01-01";
    return album;
}

}  // namespace

// The path is set before each test, but the file does not exist until the first add.
class LocalSongListFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_list.SetFileName(m_path), 0); }

    // Song ids as the file lists them, oldest first.
    std::vector<std::wstring> FileOrder() {
        std::vector<SongRowRecord> songs;
        // An ASSERT cannot be used here, because it returns without a value and this function has
        // a result.
        EXPECT_EQ(m_list.GetAllSongInfoFromFIle(&songs), 0);
        std::vector<std::wstring> ids;
        for (auto it = songs.rbegin(); it != songs.rend(); ++it) ids.push_back(it->SONGID);
        return ids;
    }

    // Both ends are included, so AddSongs(51, 51) adds one song. A failed assertion ends only this
    // helper, and the test itself goes on.
    void AddSongs(int from, int to) {
        for (int i = from; i <= to; ++i) {
            SongRowRecord song = Song(std::to_wstring(i));
            ASSERT_EQ(m_list.AddOneSongInfoToFile(&song), 0);
        }
    }

    // Must stay above m_path, which is built from it.
    TempFolder m_folder;
    std::string m_path = m_folder.File("songs.xml");
    LocalSongList m_list;
};

namespace {

std::vector<std::wstring> Ids(int from, int to) {
    std::vector<std::wstring> ids;
    for (int i = from; i <= to; ++i) ids.push_back(std::to_wstring(i));
    return ids;
}

}  // namespace

TEST_F(LocalSongListFile, SongsRoundTripNewestFirst) {
    SongRowRecord first = Song(L"1");
    first.LANGUAGECODE = L"2";
    first.FLASH5 = L"f5";
    first.ID = 44;   // not a field of the file
    ASSERT_EQ(m_list.AddOneSongInfoToFile(&first), 0);
    SongRowRecord second = Song(L"2");
    ASSERT_EQ(m_list.AddOneSongInfoToFile(&second), 0);

    std::vector<SongRowRecord> songs;
    ASSERT_EQ(m_list.GetAllSongInfoFromFIle(&songs), 0);
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_EQ(songs[0].SONGID, L"2");
    EXPECT_EQ(songs[1].SONGNAME, L"\u6708\u4eae1");
    EXPECT_EQ(songs[1].LANGUAGECODE, L"2");
    EXPECT_EQ(songs[1].FLASH5, L"f5");
    EXPECT_EQ(songs[1].SINGERBH, L"7");
    // The 44 set above is not written, so the record read back keeps its default of 0.
    EXPECT_EQ(songs[1].ID, 0);

    const std::string text = FileText(m_path);
    EXPECT_NE(text.find("<NewDataSet>"), std::string::npos);
    EXPECT_NE(text.find("<languageCode>2</languageCode>"), std::string::npos);
    EXPECT_LT(text.find("<SongID>"), text.find("<SONGNAME>"));
    // The tag is searched without its closing bracket, because the field is empty here and may be
    // written as a self-closing element.
    EXPECT_LT(text.find("<FLASH5>"), text.find("<singerNo"));
}

TEST_F(LocalSongListFile, FiftyOneSongsDropTheOldest) {
    AddSongs(1, 50);
    // Fifty songs fit without loss. The removal happens when another is added to a list that
    // already has 50, so song 1 goes as 51 comes in.
    EXPECT_EQ(FileOrder(), Ids(1, 50));
    AddSongs(51, 51);
    EXPECT_EQ(FileOrder(), Ids(2, 51));
}

// With 1 to 49 and a second "1" the list has 50 rows. Adding 60 removes the first row alone and
// leaves 2 to 49, 1, 60; removing by id throughout the list would lose the later "1" too.
TEST_F(LocalSongListFile, OnlyTheFirstOfARepeatedOldestSongGoes) {
    AddSongs(1, 49);
    SongRowRecord again = Song(L"1");
    ASSERT_EQ(m_list.AddOneSongInfoToFile(&again), 0);   // 50 rows, "1" first and last
    AddSongs(60, 60);
    std::vector<std::wstring> expected = Ids(2, 49);
    expected.push_back(L"1");
    expected.push_back(L"60");
    EXPECT_EQ(FileOrder(), expected);
}

TEST_F(LocalSongListFile, SongListKeepsDuplicatesAndGrowsPastFiftyWhenWrittenElsewhere) {
    AddSongs(1, 1);
    AddSongs(1, 1);
    EXPECT_EQ(FileOrder(), (std::vector<std::wstring>{L"1", L"1"}));

    // A list of 51 rows does not trigger the removal: only exactly 50 does.
    std::string rows;
    // A file written directly can have more rows than the add method would leave. With 51 rows the
    // next add removes nothing, and the list grows to 52.
    for (int i = 1; i <= 51; ++i) rows += "<V_MusicList><SongID>" + std::to_string(i) + "</SongID></V_MusicList>";
    std::ofstream(m_path) << "<NewDataSet>" << rows << "</NewDataSet>";
    AddSongs(52, 52);
    EXPECT_EQ(FileOrder(), Ids(1, 52));
}

TEST_F(LocalSongListFile, HistoryKeepsEachSongOnceAndDropsTheOldestAtFifty) {
    for (int i = 1; i <= 50; ++i) {
        SongRowRecord song = Song(std::to_wstring(i));
        ASSERT_EQ(m_list.AddOneSongInfoToHistoryFile(&song), 0);
    }
    const std::string before = FileText(m_path);
    SongRowRecord listed = Song(L"30");
    // The result 1 means already listed. It is tested on a full list to show that the duplicate is
    // noticed before the oldest song is dropped.
    EXPECT_EQ(m_list.AddOneSongInfoToHistoryFile(&listed), 1);
    EXPECT_EQ(FileText(m_path), before);

    SongRowRecord fresh = Song(L"51");
    EXPECT_EQ(m_list.AddOneSongInfoToHistoryFile(&fresh), 0);
    EXPECT_EQ(FileOrder(), Ids(2, 51));
}

TEST_F(LocalSongListFile, DeleteRemovesTheFirstOccurrenceOnly) {
    AddSongs(1, 3);
    // The file now holds 1, 2, 3, 2. Deleting "2" takes the earlier one and leaves 1, 3, 2.
    AddSongs(2, 2);
    EXPECT_EQ(m_list.DelOneSongInfoFromFIle(L"2"), 0);
    EXPECT_EQ(FileOrder(), (std::vector<std::wstring>{L"1", L"3", L"2"}));

    // An id that is not listed gives -1, and the file is still written again.
    std::filesystem::last_write_time(m_path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    // The time is read back instead of reusing the value that was set, since the file system may
    // round it. The hour's distance makes a rewrite visible even with coarse time stamps.
    const auto before = std::filesystem::last_write_time(m_path);
    EXPECT_EQ(m_list.DelOneSongInfoFromFIle(L"9"), -1);
    EXPECT_GT(std::filesystem::last_write_time(m_path), before);
    EXPECT_EQ(FileOrder(), (std::vector<std::wstring>{L"1", L"3", L"2"}));
}

TEST_F(LocalSongListFile, FilesWithoutRowsAreReplacedOnTheNextAdd) {
    const char* contents[] = {"<NewDataSet/>", "not xml at all", ""};
    for (const char* content : contents) {
        SCOPED_TRACE(content);
        std::ofstream(m_path) << content;
        std::vector<SongRowRecord> songs;
        // An existing file without usable rows reads as an empty list with result 0. A missing
        // file gives -1 instead.
        EXPECT_EQ(m_list.GetAllSongInfoFromFIle(&songs), 0);
        EXPECT_TRUE(songs.empty());
        EXPECT_EQ(m_list.DelOneSongInfoFromFIle(L"1"), -1);
        AddSongs(7, 7);
        EXPECT_EQ(FileOrder(), (std::vector<std::wstring>{L"7"}));
    }
}

TEST_F(LocalSongListFile, RowsUnderAnotherRootKeepTheNewRow) {
    // Rows are accepted under a root of another name, so the next add must keep song 1 and not
    // start a new list.
    std::ofstream(m_path) << "<Lists><V_MusicList><SongID>1</SongID></V_MusicList></Lists>";
    AddSongs(2, 2);
    EXPECT_EQ(FileOrder(), (std::vector<std::wstring>{L"1", L"2"}));
}

// Sixty albums go past the limit of the song lists without losing one. Deleting album 2 leaves 59,
// so the newest is at index 0 and album 1 at index 58.
TEST_F(LocalSongListFile, AlbumsRoundTripWithoutDuplicatesOrLimit) {
    for (int i = 1; i <= 60; ++i) {
        AlbumMicRecord album = Album(std::to_wstring(i));
        ASSERT_EQ(m_list.AddOneAlbumMicToFile(&album), 0);
    }
    AlbumMicRecord listed = Album(L"1");
    EXPECT_EQ(m_list.AddOneAlbumMicToFile(&listed), 1);
    EXPECT_EQ(m_list.DelOneAlbumMicFromFile(L"2"), 0);
    EXPECT_EQ(m_list.DelOneAlbumMicFromFile(L"2"), -1);

    std::vector<AlbumMicRecord> albums;
    ASSERT_EQ(m_list.GetAllAlbumMicFromFile(&albums), 0);
    ASSERT_EQ(albums.size(), 59u);
    EXPECT_EQ(albums[0].MICID, L"60");
    EXPECT_EQ(albums[58].MICID, L"1");
    EXPECT_EQ(albums[58].ALBUMNAME, L"name1");
    EXPECT_EQ(albums[58].ALBUMLEN, L"180");
    EXPECT_EQ(albums[58].ALBUMTIME, L"2012-01-01");
    EXPECT_EQ(albums[58].ID, L"");
    EXPECT_EQ(albums[58].PLAYID, L"");
}

TEST_F(LocalSongListFile, WithoutPathRecordOrFileEveryMethodRefuses) {
    LocalSongList empty;
    // An empty path is refused, so this object still has none and each call below returns -1.
    EXPECT_EQ(empty.SetFileName(""), -1);
    SongRowRecord song = Song(L"1");
    AlbumMicRecord album = Album(L"1");
    std::vector<SongRowRecord> songs;
    std::vector<AlbumMicRecord> albums;
    EXPECT_EQ(empty.AddOneSongInfoToFile(&song), -1);
    EXPECT_EQ(empty.AddOneSongInfoToHistoryFile(&song), -1);
    EXPECT_EQ(empty.DelOneSongInfoFromFIle(L"1"), -1);
    EXPECT_EQ(empty.GetAllSongInfoFromFIle(&songs), -1);
    EXPECT_EQ(empty.AddOneAlbumMicToFile(&album), -1);
    EXPECT_EQ(empty.DelOneAlbumMicFromFile(L"1"), -1);
    EXPECT_EQ(empty.GetAllAlbumMicFromFile(&albums), -1);

    // A set path stays when an empty one is offered; a copy names the same file.
    EXPECT_EQ(m_list.SetFileName(""), -1);
    // The copy takes over the path and not any rows: a song added through the copy is found
    // through m_list.
    LocalSongList copy = m_list;
    EXPECT_EQ(copy.GetAllSongInfoFromFIle(&songs), -1);   // no file yet
    EXPECT_EQ(copy.GetAllSongInfoFromFIle(nullptr), -1);
    EXPECT_EQ(copy.AddOneSongInfoToFile(nullptr), -1);
    ASSERT_EQ(copy.AddOneSongInfoToFile(&song), 0);
    EXPECT_EQ(m_list.GetAllSongInfoFromFIle(&songs), 0);
    EXPECT_EQ(songs.size(), 1u);
}

TEST_F(LocalSongListFile, AFileThatCannotBeWrittenIsAFailure) {
    LocalSongList list;
    // Setting the path does not check the folder. That it is missing shows only when a list is
    // written.
    ASSERT_EQ(list.SetFileName(m_folder.File("missing/songs.xml")), 0);
    SongRowRecord song = Song(L"1");
    AlbumMicRecord album = Album(L"1");
    EXPECT_EQ(list.AddOneSongInfoToFile(&song), -1);
    EXPECT_EQ(list.AddOneSongInfoToHistoryFile(&song), -1);
    EXPECT_EQ(list.AddOneAlbumMicToFile(&album), -1);
}

// A list is rewritten whole or not at all: on a full disk the 40 songs stay readable.
TEST_F(LocalSongListFile, AFullDiskLeavesTheListAsItWas) {
    AddSongs(1, 40);
    const std::string before = FileText(m_path);
    // Song 41 is not in the list, so the history case gets as far as writing and does not stop
    // with 1 as a duplicate.
    SongRowRecord song = Song(L"41");
    struct Case { const char* name; std::function<int()> change; };
    const Case cases[] = {
        {"add", [&] { return m_list.AddOneSongInfoToFile(&song); }},
        {"history", [&] { return m_list.AddOneSongInfoToHistoryFile(&song); }},
        {"delete", [&] { return m_list.DelOneSongInfoFromFIle(L"1"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Adding to or deleting from 40 songs changes the size by about one row, so half the old
        // size is too small for all three changes. The callback returns 0 when the change reports
        // -1.
        EXPECT_EQ(testing_support::RunWithFileSizeLimit(before.size() / 2, [&] { return c.change() == -1 ? 0 : 1; }), 0);
        EXPECT_EQ(FileText(m_path), before);
        EXPECT_EQ(FileOrder(), Ids(1, 40));
    }
}
