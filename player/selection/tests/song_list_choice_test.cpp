// What a member does with a song of the list through the song choice: each choice's
// entry in the real play queue, a page arriving while the choice is open, removal only
// from the song book, and nothing queued before the member signs in.
#include <gtest/gtest.h>

#include "dialogs/multi_dlg_list.h"
#include "player/play_queue_entries.h"
#include "selection/song_list_page.h"
#include "selection/song_openers.h"
#include "support/selection_fixture.h"

namespace {

using selection::CSongListPage;
using selection_test::Field;
using selection_test::MakeRows;
using selection_test::SelectionTest;

class SongChoiceTest : public SelectionTest {
protected:
    CSongListPage* Open(int listMode) {
        Server().Script(510, testing_support::ScriptedAnswer::HangUntilStopped());   // the rows are the test's
        CSongListPage* page = selection::OpenSongListPage(&Main(), 1, L"", L"", L"选择");
        page->SetListMode(listMode);
        page->StorePage(MakeRows(1, 1, 6));
        Settle();
        return page;
    }
    // Enter on a row with the choice's button pressed.
    void Choose(CSongListPage* page, int row, int button) {
        page->SetFocusRow(row);
        ChooseLater(button);
        page->SetFocus();
        PressKey(Qt::Key_Return);
        Settle();
    }
    std::vector<CBaseMisson*> Pending() {
        std::vector<CBaseMisson*> pending;
        if (Queue().GetPendingCount() > 0) Queue().GetPendingRange(0, Queue().GetPendingCount() - 1, pending);
        return pending;
    }
};

TEST_F(SongChoiceTest, EachChoiceQueuesItsKindOfEntry) {
    struct Case {
        int button;
        int kind;
        bool first;
    };
    const Case cases[] = {{801, kMissonSing, false}, {809, kMissonSingGrading, false}, {802, kMissonRec, false},
                          {803, kMissonSing, true}};
    CSongListPage* page = Open(selection::kSongQueryMode);
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Choose(page, ++row, c.button);
        EXPECT_EQ(ChoiceTitle(), L"CListRSSelectDlg");
        const std::vector<CBaseMisson*> pending = Pending();
        ASSERT_EQ(pending.size(), size_t(row));
        const CBaseMisson* entry = c.first ? pending.front() : pending.back();
        EXPECT_EQ(const_cast<CBaseMisson*>(entry)->GetKind(), c.kind);
        EXPECT_EQ(entry->m_song.m_strSongName, L"曲" + std::to_wstring(row + 1));
    }
}

TEST_F(SongChoiceTest, APageArrivingDuringTheChoiceDoesNotChangeTheSong) {
    CSongListPage* page = Open(selection::kSongQueryMode);
    DuringChoice([page] {
        std::vector<SongRecord> other = MakeRows(1, 1, 6);
        for (SongRecord& song : other) song.m_strSongName = L"别的" + song.m_strSongName;
        page->StorePage(other);   // the same page again: its rows are replaced
    });
    Choose(page, 2, 801);
    ASSERT_EQ(Pending().size(), 1u);
    EXPECT_EQ(Pending()[0]->m_song.m_strSongName, L"曲3");
    EXPECT_EQ(page->CurrentRows()[2].m_strSongName, L"别的曲3");
}

TEST_F(SongChoiceTest, OnlyTheSongBookRemovesItsSongs) {
    Server().Script(2503, testing_support::ScriptedAnswer::Packet(0));
    CSongListPage* query = Open(selection::kSongQueryMode);
    Choose(query, 1, 810);   // a query's choice has no removal
    Settle(100);
    EXPECT_TRUE(Server().RequestsFor(2503).empty());
    EXPECT_EQ(query->CurrentRows().size(), 6u);
    MainMenuStack().Clear();
    CSongListPage* book = Open(selection::kSongBookMode);
    Choose(book, 1, 810);
    EXPECT_EQ(ChoiceTitle(), L"CListRSSelectDlgFavor");
    const auto requests = WaitFor(2503, 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(Field(requests[0].body, "ID"), "101");   // the song book entry of 曲2
    ASSERT_EQ(book->CurrentRows().size(), 5u);
    EXPECT_EQ(book->CurrentRows()[1].m_strSongName, L"曲3");
    EXPECT_TRUE(Pending().empty());
}

TEST_F(SongChoiceTest, NothingIsQueuedBeforeTheMemberSignsIn) {
    App().m_bLoggedIn = 0;
    CSongListPage* page = Open(selection::kSongQueryMode);
    Choose(page, 0, 801);
    page->SetFocus();
    PressKey(Qt::Key_S);   // insert: the accelerator command
    PressKey(Qt::Key_R);
    Settle();
    EXPECT_TRUE(Pending().empty());
    App().m_bLoggedIn = 1;
    page->SetFocus();
    PressKey(Qt::Key_R);
    Settle();
    ASSERT_EQ(Pending().size(), 1u);
    EXPECT_EQ(Pending()[0]->GetKind(), kMissonRec);
}

}  // namespace
