// The rank lists' source: a scored song leaves a score detail file in the reader's byte
// layout and a row in the list file; rows by total, totals summed per singer; the newest
// 500 stay with their files; a damaged list file gives empty lists.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>
#include <fstream>
#include <iterator>
#include <string>

#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "player/neighbours/singing_view.h"
#include "selection/rank/rank_store.h"

namespace {

// Drives a rank store against a temporary folder and checks both sides of its work: the row list
// and points map in memory, and the list and detail files on disk. A made-up score result goes in
// through Keep, and the bytes written are then read back raw and compared at computed offsets.
// Load is tested on files from an earlier Keep and on list files written by hand. The row list and
// the points map are shared by all stores in the process, so the fixture empties them before each
// test.
std::string ReadBytes(const std::wstring& path) {
    std::ifstream file(karvo::WideToUtf8(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Puts four bytes together with the lowest first, so 0F 27 00 00 gives 0x270F, which is 9999. The
// cast to an unsigned byte keeps a char of 0x80 or more from being sign-extended over the higher
// bytes.
std::int32_t Int32At(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | std::uint8_t(bytes[offset + i]);
    return std::int32_t(value);
}

// Owns the arrays that a result points to, so it must outlive each use of the result. Results from
// one object share the summary: a later call to Result overwrites the total that an earlier result
// sees.
struct Sung {
    std::int32_t summary[7] = {1, 2, 3, 4, 5, 6, 0};
    std::int32_t records[3][6] = {{1024, 60, 90, 61, 7, 80}, {2048, -1, 0, 0, 7, 0}, {3072, 64, 95, 62, 7, 85}};

    player::ScoreResult Result(const std::wstring& song, int total, int pitch) {
        summary[6] = total;
        player::ScoreResult result;
        result.songId = L"S" + song;
        result.songName = song;
        result.weighted = total;
        result.pitch = pitch;
        result.recordCount = 3;
        result.records = records;
        result.summary = summary;
        result.highNote = 72;
        result.lowNote = 48;
        return result;
    }
};

class RankStoreTest : public testing::Test {
protected:
    void SetUp() override {
        RankRecordList().clear();
        TotalPointsMap().clear();
    }
    std::wstring Folder() const { return karvo::Utf8ToWide(m_folder.Path().string()); }

    TempFolder m_folder;
    Sung m_sung;
};

TEST_F(RankStoreTest, AScoredSongLeavesADetailFileInTheReadersLayout) {
    RankStore store(Folder());
    ASSERT_TRUE(store.Keep(m_sung.Result(L"甜蜜蜜", 88, 91), L"1001"));
    ASSERT_EQ(RankRecordList().size(), 1u);
    const RankRecord& row = RankRecordList()[0];
    EXPECT_EQ(row.RowText(), L"甜蜜蜜");
    EXPECT_EQ(row.SingerName(), L"1001");
    EXPECT_EQ(row.column2, 88);
    EXPECT_EQ(row.column3, 91);
    EXPECT_EQ(row.TotalScore(), 88);

    const std::wstring path = store.DetailPath(row);
    ASSERT_FALSE(path.empty());
    // A backward search started at position 0 can only match there, so this asks whether the path
    // begins with the score folder.
    EXPECT_EQ(path.rfind(store.ScoreFolder(), 0), 0u);
    const std::string bytes = ReadBytes(path);
    // Nine lines (the texts in the ANSI code page), then the summary, the header and
    // the records exactly as the engine gave them.
    const std::string text = "S甜蜜蜜\n甜蜜蜜\n1001\n\n\n\n91\n88\n\n";
    // The offsets below count from the converted text, because its byte length can differ from
    // that of the UTF-8 literal.
    const std::string lines = karvo::WideToAnsi(karvo::Utf8ToWide(text));
    ASSERT_EQ(bytes.size(), lines.size() + 28 + 12 + 3 * 24);
    EXPECT_EQ(bytes.substr(0, lines.size()), lines);
    EXPECT_EQ(std::memcmp(bytes.data() + lines.size(), m_sung.summary, 28), 0);
    EXPECT_EQ(Int32At(bytes, lines.size() + 28), 3);
    EXPECT_EQ(Int32At(bytes, lines.size() + 32), 72);
    EXPECT_EQ(Int32At(bytes, lines.size() + 36), 48);
    EXPECT_EQ(std::memcmp(bytes.data() + lines.size() + 40, m_sung.records, 3 * 24), 0);
}

TEST_F(RankStoreTest, DetailFilesKeepTheirLayoutWhateverTheTexts) {
    // A line break in a song name would shift every later part; a count the reader
    // refuses would lose the records.
    const std::int32_t summary[7] = {};
    const std::vector<char> records(20000 * 24, '\x11');
    const std::string bytes = RankStore::DetailFileBytes({L"a\nb", L"", L"", L"", L"", L"", L"0", L"0", L""}, summary,
                                                         20000, records.data(), 1, 2);
    EXPECT_EQ(bytes.substr(0, 4), "a b\n");
    const std::size_t header = 14 + 28;   // the lines "a b", five empty, "0" twice, one empty; the summary
    EXPECT_EQ(Int32At(bytes, header), 9999);
    EXPECT_EQ(bytes.size(), header + 12 + 9999 * 24);
    // Absent data keeps the layout: nine empty lines are 9 bytes, a null summary still takes its
    // 28, and a null record pointer turns the count of 5 into 0.
    const std::string none = RankStore::DetailFileBytes({}, nullptr, 5, nullptr, 0, 100);
    EXPECT_EQ(none.size(), 9u + 28 + 12);
    EXPECT_EQ(Int32At(none, 9 + 28), 0);
}

TEST_F(RankStoreTest, RowsByTotalAndPointsBySingerSurviveAReload) {
    RankStore store(Folder());
    store.Keep(m_sung.Result(L"一", 50, 1), L"amy");
    store.Keep(m_sung.Result(L"二", 80, 2), L"bob");
    store.Keep(m_sung.Result(L"三", 80, 3), L"amy");
    store.Keep(m_sung.Result(L"四", 65, 4), L"cid");
    const auto texts = [] {
        std::vector<std::wstring> rows;
        for (const RankRecord& row : RankRecordList()) rows.push_back(row.RowText());
        return rows;
    };
    // Highest first; of equal totals the newer first.
    const std::vector<std::wstring> order = {L"三", L"二", L"四", L"一"};
    EXPECT_EQ(texts(), order);
    EXPECT_EQ(TotalPointsMap().at(L"amy").points, 130);
    EXPECT_EQ(TotalPointsMap().at(L"bob").points, 80);

    // With the shared lists emptied, the rows and sums checked next can come only from the files.
    RankRecordList().clear();
    TotalPointsMap().clear();
    RankStore reloaded(Folder());
    reloaded.Load();
    EXPECT_EQ(texts(), order);
    EXPECT_EQ(TotalPointsMap().at(L"amy").points, 130);
    // The fourth song has since set the shared summary's last value to 65, so 80 here shows that
    // the row's numbers were taken when it was kept.
    EXPECT_EQ(RankRecordList()[0].summary, (std::array<std::int32_t, 7>{1, 2, 3, 4, 5, 6, 80}));
    EXPECT_FALSE(reloaded.DetailPath(RankRecordList()[0]).empty());
}

TEST_F(RankStoreTest, TheNewestFiveHundredStayAndTheOldestLeaveWithTheirFiles) {
    // A full list: 500 rows kept one after the other, the first with its detail file.
    RankStore store(Folder());
    // An output stream doesn't create folders, so this one must exist before the files are
    // written.
    std::filesystem::create_directories(karvo::WideToUtf8(store.ScoreFolder()));
    std::ofstream(karvo::WideToUtf8(store.ScoreFolder() + L"first.kvsc")) << "detail";
    std::string list = "<RankList>";
    for (int i = 1; i <= 500; ++i) {
        // The first row is the oldest and also the best, with 99 against at most 89 for the
        // others. Its removal therefore shows that age decides who leaves, not the total.
        list += "<Rank T1=\"" + std::to_string(i) + "\" T3=\"s" + std::to_string(i) + "\" T4=\"" +
                (i == 1 ? "amy" : "bob") + "\" T7=\"" + (i == 1 ? "first.kvsc" : "") + "\" C2=\"" +
                std::to_string(i == 1 ? 99 : i % 90) + "\"/>";
    }
    std::ofstream(karvo::WideToUtf8(store.ListPath())) << list << "</RankList>";
    store.Load();
    ASSERT_EQ(RankRecordList().size(), 500u);
    EXPECT_EQ(RankRecordList()[0].RowText(), L"s1");

    ASSERT_TRUE(store.Keep(m_sung.Result(L"newest", 10, 0), L"cid"));
    EXPECT_EQ(RankRecordList().size(), 500u);
    for (const RankRecord& row : RankRecordList()) EXPECT_NE(row.RowText(), L"s1");
    EXPECT_FALSE(std::filesystem::exists(karvo::WideToUtf8(store.ScoreFolder() + L"first.kvsc")));
    // That row was amy's only one, so her entry must go altogether and not stay with 0 points.
    EXPECT_EQ(TotalPointsMap().count(L"amy"), 0u);
    EXPECT_EQ(TotalPointsMap().at(L"cid").points, 10);
}

TEST_F(RankStoreTest, ADamagedOrHostileListGivesNoRowsAndNoPaths) {
    const struct {
        const char* name;
        const char* text;
        std::size_t rows;
    } files[] = {
        {"cut short", "<?xml version=\"1.0\"?><RankList><Rank T3=\"a\" C2=\"5\"", 0},
        {"not XML", "\x01\x02garbage", 0},
        {"another root", "<Other><Rank T3=\"a\"/></Other>", 0},
        {"a path for a file name", "<RankList><Rank T3=\"a\" T4=\"x\" T7=\"../../etc/passwd\" C2=\"5\"/></RankList>", 1},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        RankStore store(Folder());
        // Without the folder the write would fail silently, and the cases that expect no rows
        // would pass with no file read.
        std::filesystem::create_directories(m_folder.Path() / "Data");
        std::ofstream(karvo::WideToUtf8(store.ListPath()), std::ios::binary) << file.text;
        // A leftover row makes the count meaningful: 0 shows that Load emptied the list, and 1
        // that it replaced the rows instead of adding to them.
        RankRecordList().push_back(RankRecord());
        store.Load();
        ASSERT_EQ(RankRecordList().size(), file.rows);
        // The row with a path for a file name stays in the list, and only its detail path is
        // refused. The check also keeps the index off an empty list.
        if (file.rows != 0) {
            EXPECT_TRUE(store.DetailPath(RankRecordList()[0]).empty());
        }
    }
}

}  // namespace
