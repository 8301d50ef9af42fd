// The player's questions and its tip: the song choice's buttons and keys, the yes/no
// question's keys, where and how long the tip shows, and how it draws its text.
#include <gtest/gtest.h>

#include <QImage>

#include "dialogs/info_dlg.h"
#include "dialogs/message_dialogs.h"
#include "kvwin/window_api.h"
#include "player/neighbours/neighbours.h"
#include "support/dialogs_fixture.h"
#include "support/kvwin_test_support.h"

namespace {

using dialogs_test::DialogsTest;

// Each row opens a new dialog, answers it by one click or one key, and checks both the modal
// result and the choice kept in the object after its window has ended.
TEST_F(DialogsTest, TheSongChoiceEndsWithTheChoiceOfItsButtonOrCancelled) {
    const struct {
        const char* name;
        int button;      // 0: a key instead
        int qtKey;
        INT_PTR result;
        // The numbers do not follow the button order: 802 gives 0 and 806 gives 3. Button 807 and
        // both keys give 8, so only the result, IDOK or IDCANCEL, tells them apart.
        int choice;
    } presses[] = {
        {"801", 801, 0, IDOK, 1},  {"802", 802, 0, IDOK, 0},  {"803", 803, 0, IDOK, 2},  {"804", 804, 0, IDOK, 4},
        {"805", 805, 0, IDOK, 5},  {"806", 806, 0, IDOK, 3},  {"807", 807, 0, IDOK, 8},  {"808", 808, 0, IDOK, 7},
        {"809", 809, 0, IDOK, 6},  {"810", 810, 0, IDOK, 9},
        {"Esc", 0, Qt::Key_Escape, IDCANCEL, 8}, {"Backspace", 0, Qt::Key_Backspace, IDCANCEL, 8},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.name);
        CDlgRSSel choice(L"ChoiceOfEveryButton", &Main());
        choice.SetSongName(L"甜蜜蜜");
        // Filled in while the dialog is up, because the main dialog's m_pRSSelDlg is expected to
        // be null again once DoModal returns.
        HWND published = nullptr;
        std::wstring title;
        // Has to be queued before DoModal, which does not return until the dialog ends; the queued
        // step runs inside it and is what ends it. The locals it captures by reference outlive
        // that call.
        Later([&] {
            published = Main().m_pRSSelDlg;
            title = choice.Records().FindStringByKey(L"TitleTxt")->text;
            if (press.button != 0) ClickControl(choice.GetSafeHwnd(), press.button);
            else PressKey(press.qtKey);
        });
        EXPECT_EQ(choice.DoModal(), press.result);
        EXPECT_EQ(choice.Choice(), press.choice);
        // Together these two lines check the span of the published handle: set while the question
        // is open, cleared when it closes.
        EXPECT_NE(published, nullptr);
        EXPECT_EQ(Main().m_pRSSelDlg, nullptr);
        EXPECT_EQ(title, L"歌曲：甜蜜蜜");
    }
}

// Escape counts as yes here, unlike in the song choice, where it cancels. Among these rows only
// button 105 gives IDCANCEL.
TEST_F(DialogsTest, TheQuestionTakesAnyKeyForYes) {
    const struct {
        const char* name;
        int button;
        int qtKey;
        INT_PTR result;
    } answers[] = {
        {"104", 104, 0, IDOK},        {"105", 105, 0, IDCANCEL},     {"Esc", 0, Qt::Key_Escape, IDOK},
        {"Enter", 0, Qt::Key_Return, IDOK}, {"A", 0, Qt::Key_A, IDOK}, {"F1", 0, Qt::Key_F1, IDOK},
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.name);
        CDlgOkCancel question(&Main(), L"CDlgOkCancel");
        Later([&] {
            // No title is set by the test, so the window is expected to carry the name passed to
            // the constructor.
            EXPECT_EQ(question.GetWindowText(), L"CDlgOkCancel");
            if (answer.button != 0) ClickControl(question.GetSafeHwnd(), answer.button);
            else PressKey(answer.qtKey);
        });
        EXPECT_EQ(question.DoModal(), answer.result);
    }
}

// The helpers are public because the cases below are lambdas that reach them through a Tips
// reference, which protected access would not allow from the test's own class.
class Tips : public DialogsTest {
public:
    // Null when there is no tip dialog as well as when its window is gone, so the cases can wait
    // for null to learn that a tip has ended.
    HWND TipWindow() { return Main().m_pTipDlg ? Main().m_pTipDlg->GetSafeHwnd() : nullptr; }
    bool TipShows() { return TipWindow() != nullptr && ::IsWindowVisible(TipWindow()); }
};

TEST_F(Tips, ShowWhereAndAsLongAsAsked) {
    const struct {
        const char* name;
        std::function<void(Tips&)> run;
    } cases[] = {
        {"placed from the main dialog's new place", [](Tips& test) {
             // Moved and settled before the tip is asked for, so that a tip placed from the old
             // position would fail.
             test.Main().MoveWindow(37, 21, 820, 660);
             Settle();
             ShowTipText(1024, 3000, L"你好", 0xFEFF0000);
             RECT client{};
             test.Main().GetClientRect(&client);
             RECT tip{};
             ::GetWindowRect(test.TipWindow(), &tip);
             // Half the client width less 250: were the client area the full 820 wide, the tip
             // would start 410 - 250 = 160 to the right of the page origin.
             EXPECT_EQ(tip.left, test.Main().m_ptPageOrigin.x + client.right / 2 - 250);
             EXPECT_EQ(tip.top, test.Main().m_ptPageOrigin.y + 400);
             EXPECT_TRUE(test.TipShows());
         }},
        {"a display time of 0 stays", [](Tips& test) {
             ShowTipText(1024, 0, L"一直在", 0xFE1C6AAD);
             Settle(400);
             EXPECT_TRUE(test.TipShows());
         }},
        {"a tip goes after its time", [](Tips& test) {
             ShowTipText(1024, 100, L"很快", 0xFE1C6AAD);
             // Waits for the window to go rather than for a fixed time, with 3000 as the upper
             // limit, so a slow machine does not fail the case.
             EXPECT_TRUE(kvwin::test::PumpUntil([&] { return test.TipWindow() == nullptr; }, 3000));
         }},
        {"a second tip restarts the time", [](Tips& test) {
             ShowTipText(1024, 400, L"第一", 0xFE1C6AAD);
             Settle(300);
             ShowTipText(1024, 400, L"第二", 0xFEFF0000);
             // 300 + 250 = 550 is past the 400 of the first tip but before 300 + 400 = 700, when
             // the second one is due to go. A timer that was not restarted would have removed the
             // tip by now.
             Settle(250);   // past the first tip's time
             EXPECT_TRUE(test.TipShows());
             EXPECT_TRUE(kvwin::test::PumpUntil([&] { return test.TipWindow() == nullptr; }, 3000));
         }},
        {"an item the tip lacks gives an empty window", [](Tips& test) {
             ShowTipText(4321, 3000, L"看不见", 0xFEFF0000);
             Settle();
             ASSERT_TRUE(test.TipShows());
             // The window must be visible and still hold no pixel with any alpha, so a missing
             // item may not fall back to some default text.
             const QImage shown = Shown(test.TipWindow());
             ASSERT_FALSE(shown.isNull());
             int ink = 0;
             for (int y = 0; y < shown.height(); ++y)
                 for (int x = 0; x < shown.width(); ++x) ink += qAlpha(shown.pixel(x, y)) != 0 ? 1 : 0;
             EXPECT_EQ(ink, 0);
         }},
    };
    for (const auto& tip : cases) {
        SCOPED_TRACE(tip.name);
        // Drops the tip of the case before. The one with a display time of 0 would otherwise still
        // be showing when the next case starts.
        Main().m_pTipDlg.reset();
        tip.run(*this);
    }
}

// Pixels of the tip's text: its item's colour inside an outline of the given colour at
// most two pixels wide, nothing further out.
TEST_F(Tips, DrawTheTextInItsItemsColourInsideATwoPixelOutline) {
    // The same text is drawn twice, first with a fully transparent outline, to learn where the
    // bare letters lie. The second image is then measured against the first.
    ShowTipText(1024, 0, L"歌曲已经收藏", 0x00000000);   // an outline that draws nothing
    Settle();
    const QImage bare = Shown(TipWindow());
    ShowTipText(1024, 0, L"歌曲已经收藏", 0xFFFF0000);
    Settle();
    const QImage outlined = Shown(TipWindow());
    ASSERT_FALSE(bare.isNull());
    // Both images are read at the same coordinates below, which only means something if they are
    // equally large.
    ASSERT_EQ(bare.size(), outlined.size());

    constexpr QRgb kText = 0xFFE9F9FB;   // item 1024's colour
    constexpr QRgb kOutline = 0xFFFF0000;
    // The bounds test is needed because distance also looks at points beyond the image's edges;
    // those count as empty.
    auto inked = [](const QImage& image, int x, int y) {
        return image.valid(x, y) && qAlpha(image.pixel(x, y)) != 0;
    };
    // How far the pixel lies from the bare text (Chebyshev), up to limit + 1.
    auto distance = [&](int x, int y, int limit) {
        // Tries growing squares around the pixel, so the first hit is the nearest. With text two
        // to the right and one down, the squares for 0 and 1 are empty and the answer is 2.
        for (int d = 0; d <= limit; ++d) {
            for (int dy = -d; dy <= d; ++dy)
                for (int dx = -d; dx <= d; ++dx)
                    if (inked(bare, x + dx, y + dy)) return d;
        }
        // With a limit of 3 this gives 4, which the caller reads as too far out.
        return limit + 1;
    };
    int text = 0, outline = 0, beyond = 0;
    for (int y = 0; y < outlined.height(); ++y) {
        for (int x = 0; x < outlined.width(); ++x) {
            const QRgb pixel = outlined.pixel(x, y);
            // Counted only where both images have the plain text colour, so the outline must have
            // left the inside of the letters as it was.
            if (pixel == kText && bare.pixel(x, y) == kText) ++text;
            if (pixel == kOutline) ++outline;
            // Anti-aliased edges may reach a third pixel out; nothing further.
            if (qAlpha(pixel) != 0 && distance(x, y, 3) > 3) ++beyond;
        }
    }
    // The counts are lower bounds, enough to show that text and outline were drawn without fixing
    // the exact shapes of a font. Only the pixels too far out must be exactly none.
    EXPECT_GT(text, 50);
    EXPECT_GT(outline, 100);
    EXPECT_EQ(beyond, 0);
}

}  // namespace
