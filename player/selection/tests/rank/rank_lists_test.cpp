// The rank lists on screen: paging without wrap and the row buttons of a short page, the
// singers by total points with their rank positions, a singer's own list, the score
// panel of a row, the rows a page whatever the definition says, the keys, and the box
// that shows a focused row's long name.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/menus.h"
#include "dialogs/multi_dlg_list.h"
#include "karvo/text_codec.h"
#include "kvwin/keys.h"
#include "kvwin/window_api.h"
#include "player/neighbours/page_makers.h"
#include "selection/rank/rank_pages.h"
#include "selection/rank/rank_store.h"
#include "selection/rank_album_parts.h"
#include "selection/rank_album_templates.h"
#include "support/kvwin_test_support.h"
#include "support/rank_album_fixture.h"
#include "player/neighbours/neighbours.h"
#include "player/neighbours/singing_view.h"
#include "singing/score_detail_file.h"
#include "singing/sing_curved_line.h"
#include "singing/wnd_score_static.h"
#include "uikit/kit_context.h"
#include "uikit/kit_utilities.h"
#include "uikit/ui_definition.h"

namespace {

using rank_album_test::RankAlbumTest;

// Near compares against this with a tolerance of 30, so the drawn accent need not match exactly.
constexpr QRgb kFocusColour = qRgb(46, 196, 214);

// A stored performance without its detail file name: texts[6] stays empty, and tests that need a
// file set it or let the store add the row. The total goes into both column2 and summary[6], so
// the two agree.
RankRecord Performance(const std::wstring& song, const std::wstring& singer, int total) {
    RankRecord record;
    record.texts[2] = song;
    record.texts[3] = singer;
    record.column2 = total;
    record.summary[6] = total;
    return record;
}

// The record list and the totals map are shared by the whole process, so the fixture empties both
// before and after a test; a row left behind would change the page counts and ranks of the next
// one.
class RankLists : public RankAlbumTest {
public:
    void SetUp() override {
        // The base comes up first, so that anything it puts into the two lists is cleared as well.
        RankAlbumTest::SetUp();
        RankRecordList().clear();
        TotalPointsMap().clear();
    }
    void TearDown() override {
        // One test replaces the panel with a lambda that holds references to its own locals. The
        // real panel must be back before another test clicks a row button, or those dead locals
        // would be written.
        CSongsRankList::SetScorePanel(selection::RunScorePanel);
        RankRecordList().clear();
        TotalPointsMap().clear();
        RankAlbumTest::TearDown();
    }

    // Totals fall by one from 90, so twelve rows run from 90 down to 79 and the order of insertion
    // is already the order by score.
    static void Performances(int count, const std::wstring& singer = L"amy") {
        for (int i = 0; i < count; ++i) RankRecordList().push_back(Performance(L"歌" + std::to_wstring(i), singer, 90 - i));
    }
    // The host page as the song class page opens it, then one of its two entries.
    CSongsRankList& OpenFromHost(int button) {
        // Button 802 leads to the performances and 801 to the singers by total points; the latter
        // page is returned as its CSongsRankList base and cast by the caller. Tests that open the
        // host more than once clear the menu stack in between.
        player::PageRequest request;
        request.parent = &Main();
        ::OpenPage(player::MakePage(player::kPageRankList, request), kRankHostTemplate, &Main(), MainMenuStack(), {});
        Settle();
        EXPECT_EQ(StackNames(player::kMainMenuStack).front(), L"CRankList");
        // Top() is the host here. The click puts the chosen list above it, so the same call gives
        // the list two lines further down.
        ClickControl(MainMenuStack().Top()->GetSafeHwnd(), button);
        Settle();
        auto* list = dynamic_cast<CSongsRankList*>(MainMenuStack().Top());
        EXPECT_NE(list, nullptr);
        return *list;
    }
    // What the score panel that the first row's button opened held while it ran; it is
    // then closed by its own button.
    struct PanelSeen {
        // These defaults stay as they are when no panel comes up, so a caller can tell a missing
        // panel from one that shows no records.
        bool opened = false;
        bool acceleratorsOff = false;
        std::vector<ScoreRecord> records;
    };
    PanelSeen OpenFirstRowsPanel() {
        PanelSeen seen;
        CSongsRankList& list = OpenFromHost(802);
        // Queued before the click, because the click does not return until the panel has closed;
        // this code runs while the panel is up, and its last step closes it.
        Later([&seen] {
            auto* panel = dynamic_cast<CWndScoreStatic*>(kvwin::Wnd::FromHandle(::GetActiveWindow()));
            if (panel == nullptr || panel->Curve() == nullptr) return;
            const HWND window = panel->GetSafeHwnd();
            seen.opened = panel->WindowName() == L"CScoreDetailWnd" && ::IsWindowVisible(window) != FALSE;
            seen.acceleratorsOff = uikit::GetAcceleratorTable() == nullptr;
            // The records are copied out before the close button is clicked, as the curve belongs
            // to the panel.
            for (int i = 0; i < panel->Curve()->RecordCount(); ++i) seen.records.push_back(panel->Curve()->Record(i));
            ClickControl(window, CWndScoreStatic::kCloseButton);
        });
        ClickControl(list.GetSafeHwnd(), CSongsRankList::kFirstRowButton);
        Settle();
        // Leaves an empty stack, so a test can call this repeatedly and start from a new host
        // page.
        MainMenuStack().Clear();
        return seen;
    }
    // False for a hidden control and for one that does not exist. A test that must tell the two
    // apart compares GetDlgItemHandle with null.
    static bool Shows(CListBase& page, int id) {
        const HWND control = page.GetDlgItemHandle(id);
        return control != nullptr && ::IsWindowVisible(control);
    }
};

// With five rows a page, twelve performances fill pages of 5, 5 and 2.
TEST_F(RankLists, TwelvePerformancesMakeThreePagesThatDoNotWrap) {
    Performances(12);
    CSongsRankList& list = OpenFromHost(802);
    EXPECT_EQ(list.GetWindowText(), L"CSongsRankList");
    EXPECT_EQ(list.PageCount(), 3);
    EXPECT_EQ(list.PageNumber(), 1);
    EXPECT_TRUE(Shows(list, CSongsRankList::kNextPage));
    for (int id = 200; id <= 204; ++id) EXPECT_TRUE(Shows(list, id)) << id;
    EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), 200);

    // The third click on the next button finds the list on its last page and must leave it there,
    // hence page 3 twice.
    const struct {
        int page;
        int rows;
    } pages[] = {{2, 5}, {3, 2}, {3, 2}};
    for (const auto& expected : pages) {
        ClickControl(list.GetSafeHwnd(), CSongsRankList::kNextPage);
        Settle();
        EXPECT_EQ(list.PageNumber(), expected.page);
        EXPECT_EQ(list.RowsShown(), expected.rows);
    }
    EXPECT_TRUE(Shows(list, 200));
    EXPECT_TRUE(Shows(list, 201));
    for (int id = 202; id <= 204; ++id) EXPECT_FALSE(Shows(list, id)) << id;
    // From page 3 the three clicks give 2, 1 and 1 again: the first page does not wrap round to
    // the last.
    ClickControl(list.GetSafeHwnd(), CSongsRankList::kPrevPage);
    ClickControl(list.GetSafeHwnd(), CSongsRankList::kPrevPage);
    ClickControl(list.GetSafeHwnd(), CSongsRankList::kPrevPage);
    Settle();
    EXPECT_EQ(list.PageNumber(), 1);
}

// The singers bob and cid tie at 80 points, and the tie puts cid first. That makes bob second,
// which the key steps and the rank checks below rely on.
TEST_F(RankLists, SingersRankByPointsAndOpenTheirOwnPerformances) {
    TotalPointsOf(L"amy").points = 50;
    TotalPointsOf(L"bob").points = 80;
    TotalPointsOf(L"cid").points = 80;
    // Singers are matched by their exact name: "Bob" and "bob " with a blank at its end are other
    // singers, so two of these five rows belong to bob.
    for (const wchar_t* singer : {L"bob", L"amy", L"Bob", L"bob ", L"bob"})
        RankRecordList().push_back(Performance(std::wstring(L"歌 ") + singer, singer, 70));
    auto& totals = dynamic_cast<CTotalpointsRankList&>(OpenFromHost(801));
    std::vector<std::wstring> order;
    for (const TotalPointsRecord& singer : totals.Singers()) order.push_back(singer.singerName);
    EXPECT_EQ(order, (std::vector<std::wstring>{L"cid", L"bob", L"amy"}));
    // Drawn, each singer holds its place.
    EXPECT_EQ(TotalPointsMap().at(L"cid").rank, 1);
    EXPECT_EQ(TotalPointsMap().at(L"bob").rank, 2);
    EXPECT_EQ(TotalPointsMap().at(L"amy").rank, 3);

    Key(totals, VK_DOWN);
    ASSERT_EQ(totals.FocusLine(), 2);
    Key(totals, VK_RETURN);
    Settle();
    auto* singer = dynamic_cast<CSongsRankList*>(MainMenuStack().Top());
    ASSERT_NE(singer, nullptr);
    EXPECT_EQ(singer->GetWindowText(), L"CSongsRankList_singer");
    ASSERT_EQ(singer->RecordCount(), 2);
    for (const RankRecord& row : singer->Rows()) EXPECT_EQ(row.SingerName(), L"bob");
    // Its rank column reads the singer's place.
    EXPECT_EQ(TotalPointsOf(L"bob").rank, 2);
}

TEST_F(RankLists, ARowButtonOpensTheScorePanelOnTheFileTheStoreWrote) {
    RankStore store(GetExeFolder());
    const std::int32_t summary[7] = {0, 0, 0, 0, 0, 0, 93};
    const std::int32_t records[2][6] = {{1024, 60, 90, 61, 0, 80}, {2048, 62, 90, 62, 0, 82}};
    player::ScoreResult result;
    result.songName = L"月亮代表我的心";
    result.weighted = 93;
    result.recordCount = 2;
    result.records = records;
    result.summary = summary;
    // Keep writes the detail file and also adds the row to the record list, which the next line
    // reads back to learn the path.
    ASSERT_TRUE(store.Keep(result, L"1001"));
    const std::wstring written = store.DetailPath(RankRecordList()[0]);

    std::wstring opened;
    // Starts as a value that is not null, so the null expected later can come only from the
    // replaced panel having run.
    HACCEL accelerators = reinterpret_cast<HACCEL>(1);
    CSongsRankList::SetScorePanel([&](CSongsRankList&, const std::wstring& path) {
        opened = path;
        accelerators = uikit::GetAcceleratorTable();
    });
    CSongsRankList& list = OpenFromHost(802);
    ClickControl(list.GetSafeHwnd(), 200);
    EXPECT_EQ(opened, written);
    EXPECT_EQ(accelerators, nullptr) << "the accelerators are off while the panel runs";
    EXPECT_EQ(uikit::GetAcceleratorTable(), uikit::GetMainAcceleratorTable());

    // A row whose file name is a path opens nothing outside the score folder.
    opened = L"none";
    RankRecordList()[0].texts[6] = L"../RankList.xml";
    MainMenuStack().Clear();
    CSongsRankList& again = OpenFromHost(802);
    ClickControl(again.GetSafeHwnd(), 200);
    // The panel is still called, but with an empty path. Had it not been called, the text would
    // still be "none".
    EXPECT_EQ(opened, L"");
}

// The tests compare whole arrays of ScoreRecord with rows of six 32-bit integers by memcmp. A
// padded or larger record would shift everything after the first one.
static_assert(sizeof(ScoreRecord) == RankStore::kRecordBytes, "records compare as the engine's bytes");

TEST_F(RankLists, AScoredSongsPanelShowsTheRecordsItsDetailFileKept) {
    // What the scored entry's stop hands the song selection: the engine's records and summary.
    const std::int32_t records[3][6] = {{1024, 60, 90, 61, 7, 80}, {2048, -1, 0, 0, 0, 0}, {3072, 64, 95, 62, 9, 85}};
    // The seven values all differ, so two of them swapped on the way through the file would show.
    const std::int32_t summary[7] = {81, 82, 83, 84, 85, 86, 93};
    player::ScoreResult result;
    result.songId = L"S100";
    result.songName = L"月亮代表我的心";
    result.pitch = 91;
    result.weighted = 93;
    result.recordCount = 3;
    result.records = records;
    result.summary = summary;
    result.highNote = 72;
    result.lowNote = 48;
    // Must be set before the song is kept: the user id is not part of the result, yet it is
    // expected in the file as texts[2].
    App().m_strUserID = L"1001";
    player::TheSongSelection().KeepScoredSong(result);
    ASSERT_EQ(RankRecordList().size(), 1u);
    const std::filesystem::path file = DataFolder() / "Score" / karvo::WideToUtf8(RankRecordList()[0].DetailFile());
    ASSERT_TRUE(std::filesystem::is_regular_file(file));

    // The file ends in the records exactly as the engine gave them, and the reader gives
    // back everything that was handed over.
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Without this a shorter file would make the unsigned subtraction in the next line wrap round.
    ASSERT_GT(bytes.size(), sizeof records);
    EXPECT_EQ(bytes.substr(bytes.size() - sizeof records), std::string(reinterpret_cast<const char*>(records), sizeof records));
    std::vector<ScoreRecord> read;
    ScoreDetail detail;
    ScoreDetailHeader header;
    ScoreSummary readSummary;
    ASSERT_TRUE(ReadScoreDetailFile(karvo::Utf8ToWide(file.string()), read, detail, header, readSummary));
    EXPECT_EQ(detail.texts[0], L"S100");
    EXPECT_EQ(detail.texts[1], L"月亮代表我的心");
    EXPECT_EQ(detail.texts[2], L"1001");
    // The weighted score comes first and the pitch score second; 93 and 91 differ so that the
    // order is tested.
    EXPECT_EQ(detail.numbers[0], 93);
    EXPECT_EQ(detail.numbers[1], 91);
    EXPECT_EQ(header.count, 3);
    EXPECT_EQ(header.highestNote, 72);
    EXPECT_EQ(header.lowestNote, 48);
    EXPECT_EQ(std::memcmp(readSummary.values, summary, sizeof summary), 0);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(std::memcmp(read.data(), records, sizeof records), 0);

    // The row's button runs the real panel on that file, with the accelerators off.
    const PanelSeen seen = OpenFirstRowsPanel();
    ASSERT_TRUE(seen.opened) << "no CScoreDetailWnd";
    EXPECT_TRUE(seen.acceleratorsOff);
    // Stops the test on a wrong size, since the memcmp after it reads three full records.
    ASSERT_EQ(seen.records.size(), 3u);
    EXPECT_EQ(std::memcmp(seen.records.data(), records, sizeof records), 0);
    EXPECT_EQ(uikit::GetAcceleratorTable(), uikit::GetMainAcceleratorTable());
}

TEST_F(RankLists, TheScorePanelGetsOnlyTheRecordsTheReaderRead) {
    const std::int32_t records[2][6] = {{1024, 60, 90, 61, 0, 80}, {2048, 62, 90, 62, 0, 82}};
    // A detail file claiming a count, followed by the records stored.
    const auto detailFile = [&](const std::filesystem::path& path, std::int32_t count, int stored) {
        // The store builds a valid file without records, so the count patched in below is the one
        // field that can disagree with the records appended.
        std::string bytes = RankStore::DetailFileBytes({}, nullptr, 0, nullptr, 72, 48);
        const std::size_t countAt = 9 + RankStore::kSummaryBytes;   // nine empty lines, the summary
        // The count is stored with its low byte first: 10000 is 0x2710 and becomes 10 27 00 00,
        // and -1 becomes four bytes of FF. The cast to unsigned keeps the shifts well defined for
        // negative counts.
        for (int i = 0; i < 4; ++i) bytes[countAt + i] = char((std::uint32_t(count) >> (8 * i)) & 0xFF);
        bytes.append(reinterpret_cast<const char*>(records), std::size_t(stored) * RankStore::kRecordBytes);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    };
    // A sound file beside the score folder, which a row must not reach.
    const std::filesystem::path outside = DataFolder() / "outside.kvsc";
    // It holds two readable records, so a row that did reach it would show 2 where the table
    // expects 0.
    detailFile(outside, 2, 2);
    const struct {
        const char* name;
        std::string text7;
        std::int32_t count;   // of the file written in the score folder; none for -2
        int shown;
    } cases[] = {
        {"two records", "two.kvsc", 2, 2},
        {"a count of 0", "zero.kvsc", 0, 0},
        {"a count below 1", "minus.kvsc", -1, 0},
        {"a count of 10,000", "big.kvsc", 10000, 0},
        {"a count of 2^31-1", "huge.kvsc", INT32_MAX, 0},
        {"a count past the stored records", "short.kvsc", 3, 3},
        {"no such file", "gone.kvsc", -2, 0},
        {"a path out of the score folder", "../outside.kvsc", -2, 0},
        {"an absolute path", outside.string(), -2, 0},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        // -2 marks a case without a file of its own, because -1 is itself one of the counts
        // tested.
        if (check.count != -2) detailFile(DataFolder() / "Score" / check.text7, check.count, 2);
        RankRecordList().assign(1, Performance(L"歌", L"amy", 80));
        RankRecordList()[0].texts[6] = karvo::Utf8ToWide(check.text7);
        const PanelSeen seen = OpenFirstRowsPanel();
        EXPECT_TRUE(seen.opened) << "a file that reads no records still shows the panel";
        ASSERT_EQ(int(seen.records.size()), check.shown);
        // The file holds two records, so the comparison covers the first two, also where three are
        // shown.
        if (check.shown >= 2) {
            EXPECT_EQ(std::memcmp(seen.records.data(), records, sizeof records), 0);
        }
    }
    std::filesystem::remove(outside);
}

// A missing attribute means five rows; a given one is held between 1 and 5, so 0 and -3 become 1
// and 9 becomes 5.
TEST_F(RankLists, RowsAPageAreOneToFiveWhateverTheDefinitionSays) {
    const struct {
        const char* name;
        const char* maxRows;   // null: no MAX_ROWS attribute
        int rows;
    } cases[] = {{"absent", nullptr, 5}, {"0", "0", 1}, {"-3", "-3", 1}, {"3", "3", 3}, {"5", "5", 5}, {"9", "9", 5}};
    Performances(12);
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        // Each case gets a window name of its own, such as RankRows3 or RankRowsAbsent, because
        // the definitions all go into one shared table.
        const std::string window = std::string("RankRows") + (check.maxRows ? check.maxRows : "Absent");
        const std::string definition = "<root><WND><" + window +
                                       "><BACKGROUND IMAGEF=\"Page\\BK\" LEFT=\"-2\" TOP=\"96\" WIDTH=\"1280\" "
                                       "HEIGHT=\"680\"/><ITEM_ATTRIBUTE LEFT=\"48\" TOP=\"160\" WIDTH=\"1184\" "
                                       "HEIGHT=\"72\" SPACE=\"8\"" +
                                       (check.maxRows ? std::string(" MAX_ROWS=\"") + check.maxRows + "\"" : "") +
                                       "/><ITEM_BTN1 LEFT=\"1104\" TOP=\"172\" NORMAL_IMAGE_RESID=\"RankList\\Detail_Normal\"/>"
                                       "<STRING RESID=\"5\" LEFT=\"1088\" TOP=\"104\" WIDTH=\"128\" HEIGHT=\"48\"/></" +
                                       window + "></WND></root>";
        // Must come before the page is made: the page is asked for its rows before it is even
        // opened.
        LoadUIDefinitionText(definition, *uikit::GetUIDefinitionTable());
        auto* list = new CSongsRankList(std::wstring(window.begin(), window.end()), &Main());
        list->FilterBySinger(L"amy");
        EXPECT_EQ(list->RowsPerPage(), check.rows);
        // Rounded up: twelve records make 3 pages of five rows, 4 of three and 12 of one.
        EXPECT_EQ(list->PageCount(), (12 + check.rows - 1) / check.rows);
        ::OpenPage(list, kRankListTemplate, &Main(), MainMenuStack(), {});
        Settle();
        for (int id = 200; id < 200 + check.rows; ++id) EXPECT_TRUE(Shows(*list, id)) << id;
        // Rows beyond the limit have no button at all, unlike the rows a short last page leaves
        // empty, whose buttons are merely not shown.
        for (int id = 200 + check.rows; id < 205; ++id) EXPECT_EQ(list->GetDlgItemHandle(id), nullptr) << id;
        EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), 200);
        MainMenuStack().Clear();
    }
}

TEST_F(RankLists, ArrowKeysMoveOverRowsPageButtonsAndTheCloseButtons) {
    // One key press, with the focus line and the control id expected after it.
    struct Step {
        UINT key;
        int line;
        int focused;
    };
    const struct {
        const char* name;
        int records;
        std::vector<Step> steps;
    } walks[] = {
        {"with page buttons",
         12,
         {{VK_DOWN, 2, 201}, {VK_DOWN, 3, 202}, {VK_DOWN, 4, 203}, {VK_DOWN, 5, 204}, {VK_DOWN, 6, 205},
          {VK_RIGHT, 6, 206}, {VK_RIGHT, 6, 206}, {VK_LEFT, 6, 205}, {VK_LEFT, 6, 205}, {VK_DOWN, 7, 207},
          {VK_RIGHT, 7, 208}, {VK_RIGHT, 7, 209}, {VK_RIGHT, 7, 209}, {VK_LEFT, 7, 208}, {VK_DOWN, 7, 207},
          {VK_UP, 6, 205}, {VK_UP, 5, 204}, {VK_UP, 4, 203}}},
        {"without page buttons",
         2,
         {{VK_DOWN, 2, 201}, {VK_DOWN, 4, 207}, {VK_UP, 2, 201}, {VK_UP, 1, 200}, {VK_UP, 1, 200},
          {VK_DOWN, 2, 201}, {VK_DOWN, 4, 207}, {VK_RIGHT, 4, 208}, {VK_LEFT, 4, 207}}},
        {"no rows", 0, {{VK_UP, 2, 207}, {VK_DOWN, 2, 207}, {VK_RIGHT, 2, 208}}},
    };
    for (const auto& walk : walks) {
        SCOPED_TRACE(walk.name);
        RankRecordList().clear();
        Performances(walk.records);
        CSongsRankList& list = OpenFromHost(802);
        if (walk.records == 0) {
            EXPECT_EQ(list.PageNumber(), 0);
            EXPECT_EQ(list.FocusedControl(), CSongsRankList::kClose);
        }
        int index = 0;
        for (const Step& step : walk.steps) {
            SCOPED_TRACE(index++);
            ::SetCursorPos(40, 40);
            // True is expected also for a key that moves nothing, such as Right on 206 or Up on
            // the first row.
            EXPECT_TRUE(Key(list, step.key));
            POINT cursor{};
            ::GetCursorPos(&cursor);
            EXPECT_EQ(cursor.x, 10000) << "every key parks the pointer";
            EXPECT_EQ(list.FocusLine(), step.line);
            // The page's own record of the focus and the window that really has the keyboard must
            // agree, so both are checked.
            EXPECT_EQ(list.FocusedControl(), step.focused);
            EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), step.focused);
        }
        MainMenuStack().Clear();
    }
}

TEST_F(RankLists, AFocusedRowsLongNameShowsInABoxBelowIt) {
    RankRecordList().push_back(Performance(std::wstring(40, L'长') + L"歌名", L"amy", 95));
    RankRecordList().push_back(Performance(L"短", L"amy", 90));
    CSongsRankList& list = OpenFromHost(802);
    const RankLayout& layout = list.Layout();
    // Counts accent pixels in a strip that starts at the lower edge of the first row and is a
    // little taller than one line of text. The strip lies where the box is drawn, over the second
    // row.
    const auto accentInBox = [&] {
        const QImage shown = Shown(list.GetSafeHwnd());
        int count = 0;
        const int top = layout.RowTop(0) + layout.height;
        for (int y = top; y < top + layout.fontSize + 8; ++y)
            for (int x = layout.left + 150; x < layout.left + 450; ++x)
                if (Near(shown.pixel(x, y), kFocusColour, 30)) ++count;
        return count;
    };
    ASSERT_EQ(list.FocusLine(), 1);
    const int boxed = accentInBox();
    Key(list, VK_DOWN);
    Settle();
    // The second row's own highlight stands there too; the name's box adds its text.
    const int unboxed = accentInBox();
    // The margin of 100 pixels keeps the second row's highlight alone from passing as the box.
    EXPECT_GT(boxed, unboxed + 100) << boxed << " " << unboxed;
}

}  // namespace
