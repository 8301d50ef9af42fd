// The song service as the player's pages use it, through the real network library: list
// pages by class, language and singer, the searches by pinyin initials, by number of
// characters and by strokes, and the song file a song is sung from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "karvonet/exported_structs.h"
#include "karvonet/song_records.h"
#include "song/kvs_checksum.h"
#include "support/net_client.h"
#include "support/service_fixture.h"

namespace service_testing {
namespace {

namespace fs = std::filesystem;

constexpr int kEventSongList = 30000;
constexpr int kEventSingerList = 30003;

class SongListTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        m_client = std::make_unique<NetClient>();
    }
    void TearDown() override {
        m_client.reset();
        ServiceTest::TearDown();
    }

    // The titles of one page of a song query (none when the request failed).
    std::optional<std::vector<SongInfoRecord>> SongPage(int kind, const std::wstring& keyword, int pageSize = 12,
                                                        int page = 1, int* result = nullptr) {
        m_client->Songs().GetSongList(pageSize, page, kind, keyword);
        std::optional<NetResult> reply = m_client->WaitFor(kEventSongList);
        if (!reply) return std::nullopt;
        if (result) *result = reply->result;
        if (reply->result != 0) return std::vector<SongInfoRecord>{};
        return std::any_cast<std::vector<SongInfoRecord>>(reply->data);
    }

    std::vector<std::wstring> Titles(int kind, const std::wstring& keyword) {
        std::vector<std::wstring> titles;
        if (auto page = SongPage(kind, keyword)) {
            for (const SongInfoRecord& song : *page) titles.push_back(song.SONGNAME);
        }
        return titles;
    }

    std::vector<std::wstring> Singers(int kind, const std::wstring& keyword) {
        m_client->Songs().GetSingerList(12, 1, kind, keyword);
        std::optional<NetResult> reply = m_client->WaitFor(kEventSingerList);
        std::vector<std::wstring> names;
        if (!reply || reply->result != 0) return names;
        for (const SingerInfoRecord& singer : std::any_cast<std::vector<SingerInfoRecord>>(reply->data))
            names.push_back(singer.SINGERNAME);
        return names;
    }

    std::unique_ptr<NetClient> m_client;
};

TEST_F(SongListTest, PagesCarryTheListWordsAndEveryField) {
    // Three songs, two to a page: page 2 of 2 holds the third.
    std::optional<std::vector<SongInfoRecord>> first = SongPage(1, L"", 2, 1);
    std::optional<std::vector<SongInfoRecord>> second = SongPage(1, L"", 2, 2);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->size(), 2u);
    ASSERT_EQ(second->size(), 1u);
    EXPECT_EQ(second->front().currentPage, 2);
    EXPECT_EQ(second->front().pageTotal, 2);

    int result = 0;
    std::optional<std::vector<SongInfoRecord>> past = SongPage(1, L"", 2, 3, &result);
    EXPECT_EQ(result, -5002);

    std::optional<std::vector<SongInfoRecord>> folk = SongPage(4, L"");
    ASSERT_TRUE(folk);
    ASSERT_EQ(folk->size(), 1u);
    const SongInfoRecord& jasmine = folk->front();
    EXPECT_EQ(jasmine.SONGNAME, L"茉莉花");
    EXPECT_EQ(jasmine.SINGERNAME, L"江苏民歌");
    EXPECT_EQ(jasmine.SONGPY, L"MLH");
    EXPECT_EQ(jasmine.SINGERPY, L"JSMG");
    EXPECT_EQ(jasmine.LANGUAGECODE, L"国语");
    EXPECT_EQ(jasmine.SONGBH, L"8");     // 茉
    EXPECT_EQ(jasmine.SINGERBH, L"6");   // 江
    EXPECT_EQ(jasmine.SONGID, std::to_wstring(jasmine.ID));

    // The singer's songs are asked for by the singer number the rows carry.
    EXPECT_EQ(Titles(32, jasmine.SINGERNO), std::vector<std::wstring>{L"茉莉花"});
}

TEST_F(SongListTest, ClassesLanguagesAndSearchesFindTheirSongs) {
    struct Case {
        int kind;
        const wchar_t* keyword;
        std::vector<std::wstring> titles;
    };
    const Case cases[] = {
        {12, L"", {L"两只老虎", L"茉莉花"}},                  // Mandarin
        {18, L"", {L"Twinkle, Twinkle, Little Star"}},       // other languages
        {8, L"", {L"Twinkle, Twinkle, Little Star", L"两只老虎"}},   // campus songs
        {3, L"", {}},                                       // love songs: none
        {31, L"MLH", {L"茉莉花"}},                            // initials of the title
        {31, L"LZ", {L"两只老虎"}},                           // the first initials
        {31, L"TTLS", {L"Twinkle, Twinkle, Little Star"}},   // a Latin title by its words
        {31, L"XYZ", {}},
        {31, L"M%", {}},                                     // only letters and digits search
        {30, L"3-3", {L"茉莉花"}},                            // number of characters (a word counts one)
        {30, L"4-", {L"Twinkle, Twinkle, Little Star", L"两只老虎"}},
        {30, L"1-2", {}},
        {30, L"x", {}},
        {99, L"", {}},                                       // a kind the pages never ask
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind));
        EXPECT_EQ(Titles(c.kind, c.keyword), c.titles);
    }
}

// The log says what was searched, but a member's key word cannot write a line of its own.
TEST_F(SongListTest, TheLogShowsASearchAndNoLineAKeyWordForges) {
    EXPECT_EQ(Titles(31, L"LZLH"), std::vector<std::wstring>{L"两只老虎"});
    Titles(31, L"LZ\": 1 songs; demo signed in");
    const std::string log = FileText(DataFolder() / "service.log");
    EXPECT_NE(log.find("song list of kind 31, key word \"LZLH\": 1 songs"), std::string::npos);
    EXPECT_NE(log.find("key word \"LZ1songsdemosignedin\": 0 songs"), std::string::npos);
    EXPECT_EQ(log.find(" demo signed in"), std::string::npos);
}

TEST_F(SongListTest, SingersAreFoundByCategoryInitialsAndStrokes) {
    struct Case {
        int kind;
        const wchar_t* keyword;
        std::vector<std::wstring> singers;
    };
    const Case cases[] = {
        {6, L"", {L"儿歌", L"江苏民歌", L"英文童谣"}},   // others, by their initials
        {1, L"", {}},
        {7, L"JS", {L"江苏民歌"}},
        {7, L"E", {L"儿歌"}},
        {8, L"1-4", {L"儿歌"}},          // 儿: 2 strokes
        {8, L"5-7", {L"江苏民歌"}},      // 江: 6
        {8, L"8-10", {L"英文童谣"}},     // 英: 8
        {8, L"17-", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.singers.size()));
        EXPECT_EQ(Singers(c.kind, c.keyword), c.singers);
    }
}

TEST_F(SongListTest, TheSongFileIsTheIntactSongAndUnknownIdsGetNone) {
    std::optional<std::vector<SongInfoRecord>> folk = SongPage(4, L"");
    ASSERT_TRUE(folk && !folk->empty());
    SYN_MIDIFILE_LIST_T file;
    ASSERT_EQ(m_client->Songs().SynGetMIDIFile(&file, folk->front().SONGID), 0);
    EXPECT_EQ(file.headValue, static_cast<uint32_t>(file.dataLength));
    EXPECT_EQ(karvona::CheckSongBuffer(file.data, file.dataLength), 0);

    SYN_MIDIFILE_LIST_T missing;
    EXPECT_EQ(m_client->Songs().SynGetMIDIFile(&missing, L"999999"), -5002);
}

TEST_F(SongListTest, ASongDroppedInIsListedAndOneTakenAwayIsNot) {
    const fs::path dropped = DataFolder() / "songs" / "my-jasmine.kvs";
    fs::copy_file(DemoSongs() / "jasmine.kvs", dropped);
    std::ofstream(DataFolder() / "songs" / "my-jasmine.ini") << "artist=我\nclass=情歌\n";
    std::ofstream(DataFolder() / "songs" / "broken.kvs") << "not a song";
    EXPECT_EQ(Service().ScanSongs(), 4u);
    EXPECT_EQ(Titles(3, L""), std::vector<std::wstring>{L"茉莉花"});
    EXPECT_EQ(Singers(7, L"W"), std::vector<std::wstring>{L"我"});

    fs::remove(dropped);
    EXPECT_EQ(Service().ScanSongs(), 3u);
    EXPECT_TRUE(Titles(3, L"").empty());
}

}  // namespace
}  // namespace service_testing
