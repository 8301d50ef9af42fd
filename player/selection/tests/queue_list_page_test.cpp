// The queue page on the real play queue: two pages of thirteen songs, each choice of the
// song choice dialog acting on the entry the member saw, the song book request, an empty
// queue, and an entry that started after the page listed it.
#include <gtest/gtest.h>

#include "dialogs/menus.h"
#include "dialogs/multi_dlg_list.h"
#include "karvo/testing/allocation_counter.h"
#include "kvwin/keys.h"
#include "player/neighbours/page_makers.h"
#include "player/neighbours/song_selection.h"
#include "player/play_queue_entries.h"
#include "selection/queue_list_page.h"
#include "support/selection_fixture.h"

namespace {

using selection::CDlgMissonList;
using selection_test::Field;
using selection_test::SelectionTest;

class QueuePageTest : public SelectionTest {
protected:
    void Fill(int count) {
        for (SongRecord& song : selection_test::MakeRows(1, 1, count)) {
            song.m_nSongerYg = 3;
            song.m_strSongStrokes = L"8";
            Queue().AddMisson(new CMissonSing(song));
        }
    }
    std::vector<CBaseMisson*> Pending() {
        std::vector<CBaseMisson*> pending;
        if (Queue().GetPendingCount() > 0) Queue().GetPendingRange(0, Queue().GetPendingCount() - 1, pending);
        return pending;
    }
    // As the main menu opens it.
    CDlgMissonList* Open() {
        player::PageRequest request;
        request.parent = &Main();
        request.windowName = L"CSingerListPage";
        request.titleImage = L"SongList\\SingSelected";
        request.listMode = player::kQueueListPending;
        request.entries = Pending();
        auto* page = dynamic_cast<CDlgMissonList*>(player::MakePage(player::kPageQueue, request));
        OpenPage(page, player::kQueuePageTemplate, &Main(), MainMenuStack(), {});
        Settle();
        return page;
    }
    // The choice on the listed entry at a cell of the page shown.
    void Choose(CDlgMissonList* page, int row, int column, int button) {
        page->SetFocusCell(row, column, false);
        ChooseLater(button);
        page->SetFocus();
        PressKey(Qt::Key_Return);
        Settle();
    }
    std::wstring PendingName(size_t index) { return Pending().at(index)->m_song.m_strSongName; }
};

TEST_F(QueuePageTest, ThirteenSongsMakeTwoPagesThatWrap) {
    Fill(13);
    CDlgMissonList* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetWindowText(), L"CDlgMissonList");
    EXPECT_EQ(page->PageCount(), 2);
    EXPECT_EQ(page->PageText(), L"1/2");
    page->SendMessage(WM_COMMAND, selection::kCmdNextPage);
    EXPECT_EQ(page->CurrentPage(), 1);
    EXPECT_EQ(page->PageText(), L"2/2");
    EXPECT_TRUE(PumpUntil([&] { return !page->Sliding(); }));
    EXPECT_EQ(page->Focus(), (selection::GridCell{0, 0})) << "the one song of page 2";
    EXPECT_EQ(page->Entries()[12].song.m_strSongName, L"曲13");
    page->SendMessage(WM_COMMAND, selection::kCmdNextPage);
    EXPECT_EQ(page->CurrentPage(), 0);
}

TEST_F(QueuePageTest, EachChoiceActsOnTheQueue) {
    Fill(13);
    CDlgMissonList* page = Open();
    ASSERT_NE(page, nullptr);
    // 2: the fifth song to the front; the page shows it first with the focus on it.
    Choose(page, 2, 0, 803);
    EXPECT_EQ(ChoiceTitle(), L"CMOrderedSelectDlg");
    EXPECT_EQ(PendingName(0), L"曲5");
    EXPECT_EQ(page->Entries().front().song.m_strSongName, L"曲5");
    EXPECT_EQ(page->Focus(), (selection::GridCell{0, 0}));
    EXPECT_EQ(Queue().GetPendingCount(), 13);
    // 3: the second listed song removed.
    Choose(page, 0, 1, 806);
    EXPECT_EQ(Queue().GetPendingCount(), 12);
    EXPECT_EQ(PendingName(1), L"曲2");
    // 1 and 6: the first song again at the end, plain and scored.
    Choose(page, 0, 0, 801);
    Choose(page, 0, 0, 809);
    ASSERT_EQ(Queue().GetPendingCount(), 14);
    EXPECT_EQ(Pending()[12]->GetKind(), kMissonSing);
    EXPECT_EQ(Pending()[13]->GetKind(), kMissonSingGrading);
    EXPECT_EQ(PendingName(13), L"曲5");
    EXPECT_EQ(page->Entries().size(), 14u);
    // 7: the song book gets the song with its texts as the service names them.
    Server().Script(2502, testing_support::ScriptedAnswer::Packet(0));
    Choose(page, 0, 0, 808);
    const auto requests = WaitFor(2502, 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(Field(requests[0].body, "SONGNAME"), "&#x66F2;5");
    EXPECT_EQ(Field(requests[0].body, "SONGERYG"), "3");
    EXPECT_EQ(Field(requests[0].body, "SONGBH"), "8");
    EXPECT_EQ(Queue().GetPendingCount(), 14);
}

TEST_F(QueuePageTest, AnEntryThatStartedMeanwhileIsLeftAlone) {
    Fill(3);
    CDlgMissonList* page = Open();
    ASSERT_EQ(Queue().NextMisson(), 1);   // the first song starts after the page listed it
    CBaseMisson* current = Queue().GetCurrentMisson();
    ASSERT_NE(current, nullptr);
    Choose(page, 0, 0, 806);   // remove it: it is not pending, so nothing is deleted
    EXPECT_EQ(Queue().GetCurrentMisson(), current);
    EXPECT_EQ(current->m_song.m_strSongName, L"曲1");
    EXPECT_EQ(Queue().GetPendingCount(), 2);
    Choose(page, 0, 0, 803);   // the list was taken again: the first is now 曲2
    EXPECT_EQ(PendingName(0), L"曲2");
    EXPECT_EQ(Queue().GetPendingCount(), 2);
    page->SetFocusCell(0, 0, false);
    ChooseLater(802);   // no such button here: choice 0 would queue the entry twice
    page->SetFocus();
    PressKey(Qt::Key_Return);
    Settle();
    EXPECT_EQ(Queue().GetPendingCount(), 2);
}

// The grid pages' slide, as the song list's: its ticks in progress allocate nothing.
TEST_F(QueuePageTest, ASlidesTicksAllocateNothing) {
    if (!karvo::testing::AllocationsCounted()) GTEST_SKIP() << "a sanitizer build counts no allocations";
    Fill(13);
    CDlgMissonList* page = Open();
    ASSERT_NE(page, nullptr);
    page->SendMessage(WM_COMMAND, selection::kCmdNextPage);
    ASSERT_TRUE(page->Sliding());
    EXPECT_EQ(selection_test::TickAllocations(*page, selection::TIMER_PAGE_SLIDE, 2), std::vector<long>(2, 0));
    EXPECT_TRUE(page->Sliding()) << "the ticks counted were those of a slide in progress";
}

TEST_F(QueuePageTest, AnEmptyQueueHasNoPageToTurnTo) {
    CDlgMissonList* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageCount(), 0);
    EXPECT_EQ(page->PageText(), L"");
    EXPECT_EQ(page->Focus().row, selection::kPageButtonRow);
    page->SendMessage(WM_COMMAND, selection::kCmdPrevPage);
    page->SendMessage(WM_COMMAND, selection::kCmdNextPage);
    EXPECT_EQ(page->CurrentPage(), 0);
    EXPECT_FALSE(page->Sliding());
    page->SetFocus();
    PressKey(Qt::Key_Return);   // on the page-button row: nothing to page
    Settle();
}

}  // namespace
