// The song list page against the song service's stand-in on loopback: what each opener
// asks for, paging through the page cache, held keys, replies for other pages and failed
// ones, and replies no page should believe.
#include <gtest/gtest.h>

#include "dialogs/multi_dlg_list.h"
#include "karvo/text_codec.h"
#include "kvwin/keys.h"
#include "kvwin/queue.h"
#include "player/karvona_player_dlg.h"
#include "player/neighbours/neighbours.h"
#include "player/neighbours/page_makers.h"
#include "selection/song_classify_page.h"
#include "selection/song_list_page.h"
#include "selection/song_openers.h"
#include "support/selection_fixture.h"

namespace {

using selection::CSongListPage;
using selection_test::Field;
using selection_test::SelectionTest;
using selection_test::SongPage;

// Every song list query goes out under this command, whatever its kind; the kind is in the TYPE
// field.
constexpr uint16_t kSongList = 510;

class SongListPageTest : public SelectionTest {
protected:
    // The list page the main dialog holds now.
    CSongListPage* ListPage() { return dynamic_cast<CSongListPage*>(Main().m_pListPage); }
    // Returns with page 1 shown and one request recorded, so tests that use it count their own
    // requests from 2. firstRows must be the number of rows the page will show, as the wait
    // compares against it.
    CSongListPage* OpenQuery(int kind, int pageCount, int firstRows = 12) {
        // Scripted before the page opens, because opening already sends the request.
        Server().Script(kSongList, SongPage(1, pageCount, firstRows));
        CSongListPage* page = selection::OpenSongListPage(&Main(), kind, L"", L"", L"测试");
        EXPECT_NE(page, nullptr);
        EXPECT_TRUE(PumpUntil([&] { return page->CurrentRows().size() == size_t(firstRows); }));
        Settle();
        return page;
    }
};

TEST_F(SongListPageTest, ClassButtonsOpenSongPagesWithTheirKindTitleAndTypePicture) {
    struct Case {
        int button;
        const wchar_t* classPage;
        int kind;
        const wchar_t* title;
        const wchar_t* image;
    };
    // The kind goes out as TYPE, so button 103 must send "9". Title and picture are listed apart
    // because they need not share a word: button 203 has 台语 in its title and 闽南语 in its picture.
    const Case cases[] = {
        {103, L"CSongClassifyPage", 9, L"点歌 - 新歌抢唱", L"SongList\\新歌抢唱"},
        {105, L"CSongClassifyPage", 1, L"点歌 - 金曲排行", L"SongList\\金曲排行"},
        {203, L"CategoryYuYan", 13, L"点歌 - 语言点歌 - 台语", L"Languageorder\\闽南语"},
        {204, L"CategoryYuYan", 18, L"点歌 - 语言点歌 - 其他", L"Languageorder\\其他"},
        {501, L"CMOSCategoryDlg", 8, L"歌曲 - 点歌 - 校园", L"ordersong_category\\校园"},
        {505, L"CMOSCategoryDlg", 7, L"歌曲 - 点歌 - RAP", L"ordersong_category\\RAP"},
    };
    Server().Script(kSongList, SongPage(1, 1, 3));
    size_t asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Leaves the class page opened next as the one on top, which receives the button.
        MainMenuStack().Clear();
        selection::OpenClassPage(c.classPage);
        ASSERT_NE(MainMenuStack().Top(), nullptr);
        MainMenuStack().Top()->OnButtonClick(c.button);
        // Requests of earlier cases stay recorded, so the expected total rises by one with each
        // case.
        const auto requests = WaitFor(kSongList, ++asked);
        ASSERT_EQ(requests.size(), asked);
        // Refers into requests, which therefore has to outlive the checks below.
        const std::string& body = requests.back().body;
        EXPECT_EQ(Field(body, "TYPE"), std::to_string(c.kind));
        EXPECT_EQ(Field(body, "CurrPage"), "1");
        EXPECT_EQ(Field(body, "RecordCount"), "12");
        CSongListPage* page = ListPage();
        ASSERT_NE(page, nullptr);
        // The main dialog's list page and the top of the stack have to be the same object, since
        // replies are delivered through the former.
        EXPECT_EQ(MainMenuStack().Top(), page);
        EXPECT_EQ(page->BackgroundRecord().title, c.title);
        const UIImageDef* image = page->FindImage(L"SongList\\TypeImage");
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->src, c.image);
        EXPECT_EQ(page->GetWindowText(), L"CSongListPage");
    }
}

TEST_F(SongListPageTest, TheFirstPageShowsWithoutASlideAndFocusesRowZero) {
    CSongListPage* page = OpenQuery(9, 3);
    EXPECT_EQ(page->CurrentPage(), 1);
    EXPECT_EQ(page->PageCount(), 3);
    EXPECT_FALSE(page->Sliding());
    EXPECT_EQ(page->FocusIndex(), 0);
    const UIStringDef* tip = page->Records().FindStringByKey(L"DownLoadTip");
    ASSERT_NE(tip, nullptr);
    // The download tip is hidden again once the rows are in.
    EXPECT_EQ(tip->shown, 0);
    EXPECT_TRUE(page->GetDlgItem(selection::kNextButton)->IsWindowVisible());
}

// Three requests cover five page views: one each for pages 1, 2 and 3. The two returns to page 1
// come from the cache.
TEST_F(SongListPageTest, PagingAsksOncePerPageWrapsBothWaysAndSlides) {
    CSongListPage* page = OpenQuery(1, 3);
    Server().Script(kSongList, SongPage(2, 3, 12));
    page->NextPage();
    ASSERT_EQ(WaitFor(kSongList, 2).size(), 2u);
    EXPECT_EQ(Field(Server().RequestsFor(kSongList)[1].body, "CurrPage"), "2");
    // The slide begins when the reply is handled, some time after the request was recorded.
    ASSERT_TRUE(PumpUntil([&] { return page->Sliding(); }));
    EXPECT_EQ(page->SlideDirection(), 40);
    EXPECT_TRUE(PumpUntil([&] { return !page->Sliding(); }));
    EXPECT_EQ(page->CurrentPage(), 2);
    page->PrevPage();   // cached: a slide, no request
    // A cached page may start its slide at once or after a message, so both are accepted.
    EXPECT_TRUE(page->Sliding() || PumpUntil([&] { return page->Sliding(); }));
    EXPECT_EQ(page->SlideDirection(), 38);
    // Waits out the slide, so that the next turn does not fall into it.
    PumpUntil([&] { return !page->Sliding(); });
    Server().Script(kSongList, SongPage(3, 3, 5));
    page->PrevPage();   // before page 1: the last page
    ASSERT_EQ(WaitFor(kSongList, 3).size(), 3u);
    EXPECT_EQ(Field(Server().RequestsFor(kSongList)[2].body, "CurrPage"), "3");
    // The page number can change before the rows arrive, so the row count is checked too; 5 rows
    // are found only on page 3.
    ASSERT_TRUE(PumpUntil([&] { return page->CurrentRows().size() == 5u && page->CurrentPage() == 3; }));
    PumpUntil([&] { return !page->Sliding(); });
    page->NextPage();   // after the last: page 1, cached
    // A fixed wait, not a condition: a wrongly sent fourth request gets time to show up before the
    // count is checked.
    Settle(100);
    EXPECT_EQ(page->CurrentPage(), 1);
    EXPECT_EQ(Server().RequestsFor(kSongList).size(), 3u);
}

TEST_F(SongListPageTest, AHeldPageDownAsksOnePagePerArrival) {
    // Fifty pages keep the held key far from the wrap to page 1.
    CSongListPage* page = OpenQuery(1, 50);
    page->SetFocus();
    // The next page answers only after a while: the held key's repeats meanwhile ask nothing.
    testing_support::ScriptedAnswer slow = SongPage(2, 50, 12);
    // Long enough for the five repeats below to fall within the wait for page 2.
    slow.delayMs = 300;
    Server().Script(kSongList, slow);
    PressKey(Qt::Key_PageDown);
    for (int i = 0; i < 5; ++i) {
        // Qt reports a held key as pairs of release and press marked as auto-repeat, and the loop
        // imitates that; the first press above was a real one.
        ReleaseKey(Qt::Key_PageDown, true);
        PressKey(Qt::Key_PageDown, true);
    }
    ASSERT_EQ(WaitFor(kSongList, 2).size(), 2u);
    Settle(100);
    EXPECT_EQ(Server().RequestsFor(kSongList).size(), 2u) << "one request while the page is on its way";
    // Both conditions matter: a repeat sent while the page still waits would be swallowed like the
    // five before it.
    ASSERT_TRUE(PumpUntil([&] { return page->CurrentPage() == 2 && !page->Waiting(); }));
    Server().Script(kSongList, SongPage(3, 50, 12));
    PressKey(Qt::Key_PageDown, true);   // the page arrived: the held key asks the next
    EXPECT_EQ(WaitFor(kSongList, 3).size(), 3u);
    ReleaseKey(Qt::Key_PageDown);
}

TEST_F(SongListPageTest, AFailureShowsNoInformationAndAnotherPagesReplyIsKeptSilently) {
    CSongListPage* page = OpenQuery(1, 5);
    // A negative result reaches the page as a failure message without rows.
    Server().Script(kSongList, testing_support::ScriptedAnswer::Packet(-31));
    page->NextPage();   // page 2 fails
    ASSERT_TRUE(PumpUntil([&] {
        const UIStringDef* text = page->Records().FindStringByKey(L"NoInformation");
        return text != nullptr && text->shown == 1;
    }));
    EXPECT_EQ(page->Records().FindStringByKey(L"DownLoadTip")->shown, 0);
    ASSERT_FALSE(page->CurrentRows().empty());
    EXPECT_EQ(page->CurrentRows().front().m_strSongName, L"曲1");   // the rows shown before stay
    Server().Script(kSongList, SongPage(4, 5, 12));   // the service answers page 4 for page 3
    // The failed page is not asked again: the page goes on from 2 to 3.
    page->NextPage();
    ASSERT_TRUE(PumpUntil([&] { return page->Cache().Holds(3); }));
    Settle(60);
    // Page 3 has not come, so the page still waits for it; rows of another page neither end the
    // wait nor start a slide.
    EXPECT_TRUE(page->Waiting());
    EXPECT_EQ(page->CurrentPage(), 3);
    EXPECT_FALSE(page->Sliding());
    // Opening, page 2 and page 3: the unfitting reply does not cause a repeated request.
    EXPECT_EQ(Server().RequestsFor(kSongList).size(), 3u);
}

TEST_F(SongListPageTest, HostileHeadersAndRowsAreRefusedOrCut) {
    struct Case {
        const char* what;
        int page, pageCount, rows;
        bool stored;
    };
    const Case cases[] = {
        {"page count 0", 1, 0, 3, false},
        {"page count -1", 1, -1, 3, false},
        {"page count 2^31-1", 1, 2147483647, 3, false},
        {"page 0", 0, 5, 3, false},
        {"page past the count", 6, 5, 3, false},
        {"500 rows", 1, 1, 500, true},
        {"the largest list", 100000, 100000, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a new page with an empty cache, so a refused reply can be told by a page
        // count of 0.
        MainMenuStack().Clear();
        CSongListPage* page = selection::OpenSongListPage(&Main(), 1, L"", L"", L"t");
        ASSERT_NE(page, nullptr);
        // Bypasses the server to hand the page numbers that a case needs.
        const bool stored = page->StorePage(selection_test::MakeRows(c.page, c.pageCount, c.rows));
        EXPECT_EQ(stored, c.stored);
        Settle(20);
        if (c.stored) {
            // Of 500 rows no more than one page is kept, while the page count of the reply stays
            // as it was sent.
            EXPECT_LE(page->CurrentRows().size(), 12u);
            EXPECT_EQ(page->PageCount(), c.pageCount);
        } else {
            EXPECT_EQ(page->Cache().PageCount(), 0);
            EXPECT_EQ(page->Records().FindStringByKey(L"NoInformation")->shown, 1);
        }
    }
}

TEST_F(SongListPageTest, NamesOfEveryLengthAndRepliesAfterThePageClosedOrDuringASlide) {
    const std::wstring longName(100000, L'长');
    // Built by hand because SongPage has no parameter for the name. The header says 3 pages, page
    // 1, and all 12 rows carry the long name.
    testing_support::ScriptedAnswer page1 = testing_support::ScriptedAnswer::Compressed(
        selection_test::SongPageXml(1, 12, longName), testing_support::Compression::Zlib, 0,
        testing_support::ListHeader(3, 1, 0));
    Server().Script(kSongList, page1);
    CSongListPage* page = selection::OpenSongListPage(&Main(), 1, L"", L"", L"t");
    ASSERT_TRUE(PumpUntil([&] { return page->CurrentRows().size() == 12u; }));
    std::vector<SongRecord> empties = selection_test::MakeRows(2, 3, 12);
    for (SongRecord& row : empties) row.m_strSongName.clear(), row.m_strSingerName.clear();
    page->StorePage(empties);   // not awaited: kept silently
    page->NextPage();           // cached: slides
    page->StorePage(selection_test::MakeRows(3, 3, 12));   // during the slide
    // No check follows: the point is that empty names and a store during the slide are survived.
    Settle(200);
    // A reply for a page the member closed meanwhile reaches no page.
    testing_support::ScriptedAnswer late = SongPage(1, 3, 12);
    // The stack is cleared at once, so the reply, 200 ms late, finds no page; the wait of 400 ms
    // at the end outlasts it.
    late.delayMs = 200;
    Server().Script(kSongList, late);
    CSongListPage* second = selection::OpenSongListPage(&Main(), 1, L"", L"", L"t");
    ASSERT_NE(second, nullptr);
    MainMenuStack().Clear();
    // Replies are posted to this pointer, so it must be null as soon as the page is closed.
    EXPECT_EQ(Main().m_pListPage, nullptr);
    Settle(400);
}

}  // namespace
