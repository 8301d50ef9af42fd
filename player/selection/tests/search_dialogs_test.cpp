// The searches against the stand-in on loopback: the range buttons' keywords, pinyin
// initials typed and clicked, the keys the pinyin dialog takes for itself, and a singer
// of the results opening the singer's songs.
#include <gtest/gtest.h>

#include <QApplication>

#include "dialogs/multi_dlg_list.h"
#include "kvwin/keys.h"
#include "kvwin/queue.h"
#include "player/karvona_player_dlg.h"
#include "selection/search_dialogs.h"
#include "selection/singer_list_page.h"
#include "selection/song_classify_page.h"
#include "selection/song_list_page.h"
#include "support/kvwin_test_support.h"
#include "support/selection_fixture.h"
#include "uikit/kit_context.h"

namespace {

using selection_test::Field;
using selection_test::SelectionTest;

constexpr uint16_t kSongs = 510;
constexpr uint16_t kSingers = 528;

// Each search starts from an emptied main stack, so a test that opens a second search must not go
// on using page pointers from the first.
class SearchTest : public SelectionTest {
protected:
    // The search page of the button on the search class page, on top of the main stack.
    CListBase* OpenSearch(int button) {
        // Emptied first, or the pages of an earlier search would lie under the new ones.
        MainMenuStack().Clear();
        selection::OpenClassPage(L"CMSearchSongDlg");
        MainMenuStack().Top()->OnButtonClick(button);
        // Lets posted messages run, so that the page the button opens is on the stack before Top()
        // is read.
        Settle();
        return MainMenuStack().Top();
    }
    // The cast gives null when the page on top is of another kind, so callers assert the result
    // before using it.
    selection::CSingerListPage* SingerPage() { return dynamic_cast<selection::CSingerListPage*>(MainMenuStack().Top()); }
};

// Recorded requests add up over the whole test, so every case waits for the next total of its own
// command and reads the last request.
TEST_F(SearchTest, RangeButtonsAskTheirRangesAsSongOrSingerQueries) {
    struct Case {
        int search;     // the search class page's button
        int range;      // the range button, or the digit key that presses it
        uint16_t command;
        const char* type;
        const char* keyword;   // Base64 of the range text
    };
    // The keyword is the button's text in Base64: "1-2" is the bytes 31 2D 32 and becomes MS0y.
    // The last range of both searches is open and keeps its dash, as in "11-". The same button
    // number stands for another range in the other search: 801 is "1-2" for 602 but "1-4" for 604.
    const Case cases[] = {
        {602, 801, kSongs, "30", "MS0y"},        // "1-2"
        {602, 803, kSongs, "30", "NS02"},        // "5-6"
        {602, 805, kSongs, "30", "OS0xMA=="},    // "9-10"
        {602, 806, kSongs, "30", "MTEt"},        // "11-"
        {604, 801, kSingers, "8", "MS00"},       // "1-4"
        {604, 804, kSingers, "8", "MTEtMTM="},   // "11-13"
        {604, 806, kSingers, "8", "MTct"},       // "17-"
    };
    Server().Script(kSongs, selection_test::SongPage(1, 1, 2));
    Server().Script(kSingers, selection_test::SingerPage(1, 1, 2));
    size_t songs = 0;
    size_t singers = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.search << " " << c.range);
        CListBase* search = OpenSearch(c.search);
        ASSERT_NE(search, nullptr);
        search->OnButtonClick(c.range);
        // Counts separately for each command: the fourth case expects 4 song requests, the fifth
        // expects singer request number 1.
        const size_t count = c.command == kSongs ? ++songs : ++singers;
        const auto requests = WaitFor(c.command, count);
        // Must stop the test on a mismatch, since back() on an empty list is undefined.
        ASSERT_EQ(requests.size(), count);
        EXPECT_EQ(Field(requests.back().body, "TYPE"), c.type);
        EXPECT_EQ(Field(requests.back().body, "KeyWord"), c.keyword);
        EXPECT_NE(MainMenuStack().Top(), search) << "the results lie above the search";
    }
    // The digits 1 to 6 press the range buttons; 7 presses nothing.
    CListBase* search = OpenSearch(602);
    // PressKey sends to the window that has the focus, so the search page needs it before a digit
    // is pressed.
    search->SetFocus();
    PressKey(Qt::Key_7);
    // Gives a wrongly opened page time to appear before the check that the search is still on top.
    Settle();
    EXPECT_EQ(MainMenuStack().Top(), search);
    PressKey(Qt::Key_3);
    // The loop left songs at 4, so the digit has to bring the fifth song request.
    ASSERT_EQ(WaitFor(kSongs, songs + 1).size(), songs + 1);
    // Digit 3 stands for button 803, hence the keyword of the 803 case above, "5-6".
    EXPECT_EQ(Field(Server().RequestsFor(kSongs).back().body, "KeyWord"), "NS02");
}

TEST_F(SearchTest, PinyinInitialsTypedOrClickedAskSongsOrSingers) {
    // The answer says page 1 of 2 and has a full 12 rows, so that Page Down further below has a
    // second page to ask for.
    Server().Script(kSongs, selection_test::SongPage(1, 2, 12));
    Server().Script(kSingers, selection_test::SingerPage(1, 1, 3));
    auto* pinyin = dynamic_cast<selection::CMSSPinyinDlg*>(OpenSearch(601));
    ASSERT_NE(pinyin, nullptr);
    // With the main accelerators in force a letter such as S or R would run a command on its way
    // to the input.
    EXPECT_EQ(uikit::GetAcceleratorTable(), nullptr) << "letters are typed, not commands, while the keyboard shows";
    pinyin->SetFocus();
    PressKey(Qt::Key_Backspace);   // on an empty input: stays empty
    PressKey(Qt::Key_A);
    PressKey(Qt::Key_B);
    PressKey(Qt::Key_Escape);      // neither closes nor types
    // C by a click on its key.
    const selection::ScreenKey& c = pinyin->Keys()[33];
    // Pins the index to its letter, so a changed key layout is reported here and not as a puzzling
    // text later.
    ASSERT_EQ(c.character, L'C');
    // Mouse messages carry x in the low word and y in the high word of lParam; the middle of the
    // key keeps clear of its edges.
    const LPARAM middle = MAKELPARAM((c.rect.left + c.rect.right) / 2, (c.rect.top + c.rect.bottom) / 2);
    pinyin->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, middle);
    pinyin->SendMessage(WM_LBUTTONUP, 0, middle);
    const selection::ScreenKey& mode = pinyin->Keys()[selection::kModeKey];
    // Only a press, five pixels inside the mode key and with no release. The checks that follow
    // want the text and the top page unchanged by it.
    pinyin->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(mode.rect.left + 5, mode.rect.top + 5));
    EXPECT_EQ(pinyin->Text(), L"ABC");
    EXPECT_EQ(MainMenuStack().Top(), pinyin);
    pinyin->OnButtonClick(selection::kSearchButton);
    auto requests = WaitFor(kSongs, 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(Field(requests[0].body, "TYPE"), "31");
    // The bytes 41 42 43 of "ABC" give QUJD.
    EXPECT_EQ(Field(requests[0].body, "KeyWord"), "QUJD");
    auto* results = dynamic_cast<selection::CSongListPage*>(MainMenuStack().Top());
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->BackgroundRecord().title, L"歌曲搜索--首拼搜索--搜索结果");
    // The result page pages with Page Down: the accelerators are back once the keyboard hides.
    EXPECT_EQ(uikit::GetAcceleratorTable(), uikit::GetMainAcceleratorTable());
    // The page count arrives with the rows, so paging before they are there would have no second
    // page to go to.
    ASSERT_TRUE(PumpUntil([&] { return results->CurrentRows().size() == 12u; }));
    results->SetFocus();
    PressKey(Qt::Key_PageDown);
    ReleaseKey(Qt::Key_PageDown);
    EXPECT_EQ(WaitFor(kSongs, 2).size(), 2u);
    EXPECT_EQ(pinyin->Text(), L"ABC") << "the input stays after a search";

    // OpenSearch clears the stack, so pinyin and results are not used from here on.
    auto* singers = dynamic_cast<selection::CMSSPinyinDlg*>(OpenSearch(603));
    ASSERT_NE(singers, nullptr);
    singers->SetFocus();
    for (int key : {Qt::Key_A, Qt::Key_B, Qt::Key_C}) PressKey(key);
    // Sent directly because PressKey passes neither a text nor the keypad modifier, and this digit
    // needs both.
    kvwin::test::SendKey(QApplication::focusWidget(), QEvent::KeyPress, Qt::Key_7, "7", Qt::KeypadModifier);
    EXPECT_EQ(singers->Text(), L"ABC7");
    singers->OnButtonClick(selection::kSearchButton);
    requests = WaitFor(kSingers, 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(Field(requests[0].body, "TYPE"), "7");
    // "ABC7" is one byte longer than a group of three, so the 7 (byte 37) becomes Nw with two
    // padding signs.
    EXPECT_EQ(Field(requests[0].body, "KeyWord"), "QUJDNw==");
    singers->OnButtonClick(selection::kClearButton);
    EXPECT_EQ(singers->Text(), L"");
}

TEST_F(SearchTest, AChosenSingerOpensTheSingersSongsAndAFailedPageKeepsTheShownOne) {
    Server().Script(kSingers, selection_test::SingerPage(1, 3, 12));
    Server().Script(kSongs, selection_test::SongPage(1, 1, 4));
    OpenSearch(604)->OnButtonClick(805);   // "14-16"
    selection::CSingerListPage* singers = SingerPage();
    ASSERT_NE(singers, nullptr);
    // The reply comes through the relay window, so messages have to be pumped until its rows are
    // on the page.
    ASSERT_TRUE(PumpUntil([&] { return singers->Singers().size() == 12u; }));
    EXPECT_EQ(singers->PageCount(), 3);
    // Page 2 fails: page 1 stays, with its number and its singers to choose.
    Server().Script(kSingers, testing_support::ScriptedAnswer::Packet(-5002));
    singers->SendMessage(WM_COMMAND, selection::kCmdNextPage);
    ASSERT_EQ(WaitFor(kSingers, 2).size(), 2u);
    // The request alone proves nothing about the page. The shown text marks that the failure was
    // handled, and only then do the checks on the kept page mean anything.
    ASSERT_TRUE(PumpUntil([&] {
        const UIStringDef* text = singers->Records().FindStringByKey(L"NoInformation");
        return text != nullptr && text->shown == 1;
    }));
    EXPECT_EQ(singers->CurrentPage(), 1);
    ASSERT_EQ(singers->Singers().size(), 12u);
    // The third singer ("3") by Enter on its cell.
    singers->SetFocusCell(1, 0, false);
    singers->SetFocus();
    PressKey(Qt::Key_Return);
    const auto requests = WaitFor(kSongs, 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(Field(requests[0].body, "TYPE"), "32");
    EXPECT_EQ(Field(requests[0].body, "KeyWord"), "Mw==");   // singerNo "3"
    auto* songs = dynamic_cast<selection::CSongListPage*>(MainMenuStack().Top());
    ASSERT_NE(songs, nullptr);
    EXPECT_EQ(songs->FindImage(L"SongList\\TypeImage")->src, L"SongList\\搜索结果");
    EXPECT_EQ(songs->BackgroundRecord().title, L"歌唱 - 歌星点歌 - 歌曲列表");
}

// Rows are handed straight to the store, whose return value tells whether they were taken; the
// server takes no part.
TEST_F(SearchTest, SingerRepliesNoPageShouldBelieveAreRefused) {
    struct Case {
        const char* what;
        int page, pageCount, rows;
        bool stored;
    };
    const Case cases[] = {
        {"no rows", 1, 1, 0, false},
        {"page count 0", 1, 0, 2, false},
        {"page count -1", 1, -1, 2, false},
        {"page count 2^31-1", 1, 2147483647, 2, false},
        {"page 0", 0, 3, 2, false},
        {"500 rows", 2, 3, 500, true},
    };
    // The page's own request stays unanswered, so no real reply mixes with the rows of the cases.
    Server().Script(kSingers, testing_support::ScriptedAnswer::HangUntilStopped());
    OpenSearch(604)->OnButtonClick(801);
    selection::CSingerListPage* singers = SingerPage();
    ASSERT_NE(singers, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<player::SingerRecord> rows;
        // The first name has 100000 characters and the others are empty, so the stored case meets
        // both extremes of length. With 0 rows the page number reaches the store only as its
        // second argument.
        for (int i = 0; i < c.rows; ++i) rows.push_back({c.page, c.pageCount, std::wstring(i == 0 ? 100000 : 0, L'名'), L"1"});
        EXPECT_EQ(selection::StoreSingerListPage(rows, c.page), c.stored);
        Settle(20);
    }
    // The 500 rows are cut to one page of 12.
    EXPECT_EQ(selection::SingerPageCache().Page(2).size(), 12u);
    // The page follows the stored page 2 only once its messages run, hence the wait.
    ASSERT_TRUE(PumpUntil([&] { return singers->CurrentPage() == 2; }));
    EXPECT_EQ(singers->Singers().size(), 12u);
    EXPECT_EQ(singers->PageCount(), 3);
    MainMenuStack().Clear();   // a reply for a closed page reaches no page
    // The store still takes the rows with no page open; the singers pointer is not used after the
    // stack is cleared.
    EXPECT_TRUE(selection::StoreSingerListPage({{1, 3, L"迟到", L"9"}}, 1));
    Settle(20);
}

}  // namespace
