// The lobby's windows on the shared kit: its profile, its pages, keys and idle hiding, its
// message box and its drop-down list, painted offscreen into their layered images.
#include <gtest/gtest.h>

#include <QWidget>

#include <functional>

#include "kvgdi/graphics.h"
#include "kvwin/keys.h"
#include "kvwin/metrics.h"
#include "kvwin/qt_access.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "lobbykit/comm_messagebox.h"
#include "lobbykit/lobby_kit.h"
#include "lobbykit/lobby_page.h"
#include "lobbykit/my_list_dlg.h"
#include "lobby_fixture.h"
#include "support/kit_window_fixture.h"
#include "support/kvwin_test_support.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"

namespace {

using uikit::test::PixelAt;
using uikit::test::Settle;
using lobbykit::test::kRowColor;
using lobbykit::test::LobbyWindowTest;
using lobbykit::test::TestLobbyPage;

// The message is built by hand and given straight to PreTranslateMessage, so the tests see its
// return value without going through the queue.
MSG KeyDown(HWND target, WPARAM key) { return MSG{target, WM_KEYDOWN, key, 0, 0, {}}; }

TEST_F(LobbyWindowTest, FontFamiliesAreTheFiveOrTheLobbysOwn) {
    // A name has to match exactly. The suffix in 楷体_GB2312 or one trailing space is enough to fall
    // back to 微软雅黑, just like an unknown or empty name.
    const struct {
        const wchar_t* asked;
        const wchar_t* drawn;
    } cases[] = {{L"微软雅黑", L"微软雅黑"}, {L"宋体", L"宋体"},     {L"黑体", L"黑体"},
                 {L"楷体", L"楷体"},         {L"微軟正黑體", L"微軟正黑體"}, {L"", L"微软雅黑"},
                 {L"Comic", L"微软雅黑"},    {L"楷体_GB2312", L"微软雅黑"}, {L"宋体 ", L"微软雅黑"}};
    for (const auto& c : cases) EXPECT_EQ(lobbykit::LobbyFontFamily(c.asked), c.drawn) << c.asked;
}

TEST_F(LobbyWindowTest, PageReadsTheLobbysTextAttributesAndStandsWhereItsRecordSays) {
    // Before the main window exists a -1 stays -1.
    TestLobbyPage early;
    EXPECT_EQ(early.BackgroundRecord().left, -1);
    UIStringDef* bold = early.Strings().FindString(2);
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(bold->bold, 1);
    EXPECT_EQ(bold->fontFamily, L"楷体");
    UIStringDef* hidden = early.Strings().FindString(3);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->shown, 0);      // no BISSHOW: never drawn
    EXPECT_EQ(hidden->fontSize, 0);   // no SIZEFONT: size 0
    EXPECT_EQ(hidden->fontFamily, L"微软雅黑");
    ASSERT_NE(early.FindButton107(), nullptr);
    EXPECT_EQ(early.FindButton107()->resId, 107);

    // Once the main window exists, -1 centres on its record (no scaling: 1000 - 300 / 2).
    CLobbyPage main(0, L"CMainDlg", nullptr);
    // The main dialog has to be registered before the page is constructed, because the page's
    // record already holds its final place when the constructor returns.
    uikit::GetKitHost().mainDialog = &main;
    ASSERT_TRUE(main.Create());
    TestLobbyPage page;
    // The sums are (1000 - 300) / 2 = 350 and (700 - 200) / 2 = 250. The main window's own LEFT of
    // 100 and TOP of 50 are not added, which would give 450 and 300.
    EXPECT_EQ(page.BackgroundRecord().left, 350);
    EXPECT_EQ(page.BackgroundRecord().top, 250);
    ASSERT_TRUE(page.Create());
    Settle();
    RECT window{};
    page.GetWindowRect(&window);
    EXPECT_EQ(window.left, 350);   // not moved into a content band
    EXPECT_EQ(window.top, 250);
    EXPECT_EQ(window.right - window.left, 300);
    EXPECT_EQ(page.imagesLoaded, 1);
    EXPECT_EQ(page.AnchorCount(), 0);
    // The page goes first, while the main dialog that it was placed against still exists.
    page.DestroyWindow();
    main.DestroyWindow();
}

TEST_F(LobbyWindowTest, LayeredPageComposesItsTextsAtTheLobbysAlpha) {
    TestLobbyPage page;
    ASSERT_TRUE(page.Create());
    Settle();
    EXPECT_NE(page.GetExStyle() & WS_EX_LAYERED, 0u);
    const QImage* image = page.Image();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->size(), QSize(300, 200));
    // The point 250,100 lies outside both string boxes and both buttons, so it shows the bare
    // background. The point 15,160 below is near the left edge of button 101, away from its
    // centre.
    EXPECT_EQ(PixelAt(image, 250, 100), uikit::test::kPageColor);
    EXPECT_EQ(PixelAt(image, 15, 160), uikit::test::kNormalColor);   // button 101
    // The bold text's ink is white at alpha 254 over the opaque page: nearly white.
    int ink = 0;
    // The loops cover the box of string 2 exactly. The threshold of F0 leaves room for the slight
    // loss at alpha 254, and requiring just over 30 pixels keeps the test independent of the font
    // installed.
    for (int y = 10; y < 50; ++y) {
        for (int x = 10; x < 210; ++x) {
            const unsigned pixel = PixelAt(image, x, y);
            if (qRed(pixel) > 0xF0 && qGreen(pixel) > 0xF0 && qBlue(pixel) > 0xF0) ++ink;
        }
    }
    EXPECT_GT(ink, 30);
    // The translucent window shows the same image.
    const QImage shown = kvwin::WidgetOf(page.GetSafeHwnd())->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(PixelAt(&shown, 250, 100), uikit::test::kPageColor);
}

TEST_F(LobbyWindowTest, EnterPressesTheFocusedControlEscIsSwallowedOtherKeysPass) {
    TestLobbyPage page;
    ASSERT_TRUE(page.Create());
    page.ShowWindow(SW_SHOW);
    Settle();
    kvwin::Wnd* button107 = page.GetDlgItem(107);
    ASSERT_NE(button107, nullptr);
    // Enter acts on whichever control has the focus, so the focus is moved to 107, which is not
    // the first button of the page. Pressing 101 instead would show up in the recorded clicks.
    button107->SetFocus();
    Settle(10);
    MSG enter = KeyDown(button107->GetSafeHwnd(), VK_RETURN);
    EXPECT_TRUE(page.PreTranslateMessage(&enter));
    // No events are run between the key and this check, so the click has to be delivered before
    // PreTranslateMessage returns.
    EXPECT_EQ(page.clicks, std::vector<int>{107});
    MSG escape = KeyDown(button107->GetSafeHwnd(), VK_ESCAPE);
    EXPECT_TRUE(page.PreTranslateMessage(&escape));
    // Other keys go to the dialog manager; 'P' presses nothing here.
    MSG p = KeyDown(button107->GetSafeHwnd(), 'P');
    // The return value is left open, since the dialog manager may or may not use the key. What
    // counts is that no further click is recorded once pending events have run.
    page.PreTranslateMessage(&p);
    Settle(10);
    EXPECT_EQ(page.clicks, std::vector<int>{107});
    EXPECT_TRUE(page.IsWindowVisible());               // Esc closed nothing
}

TEST_F(LobbyWindowTest, ShownPageHidesAfterItsIdleTimeWhateverPlays) {
    TestLobbyPage page;
    // The short time is set before the page is shown, so the timer started by ShowPage already
    // uses it.
    page.SetIdle(80);
    ASSERT_TRUE(page.Create());
    page.ShowPage();
    EXPECT_EQ(page.shown, 1);
    EXPECT_TRUE(page.IsWindowVisible());
    // The timer can only fire while messages are being processed. The 5000 is an upper limit for a
    // slow machine, not the time expected.
    EXPECT_TRUE(kvwin::test::PumpUntil([&] { return !page.IsWindowVisible(); }, 5000));
    page.ShowPage();   // shown again with its state, and the timer restarted
    EXPECT_EQ(page.shown, 2);
    EXPECT_TRUE(page.IsWindowVisible());
    EXPECT_TRUE(kvwin::test::PumpUntil([&] { return !page.IsWindowVisible(); }, 5000));
}

// A box that presses a button (by a command or by Enter on its focused button) once it is up.
class PressingBox : public CCommMessagebox {
public:
    PressingBox(std::function<void(CCommMessagebox&)> press) : CCommMessagebox(L"PromptMessageBox", nullptr), m_press(std::move(press)) {}
    BOOL OnInitDialog() override {
        const BOOL result = CCommMessagebox::OnInitDialog();
        // DoModal does not return until the box closes, so the press has to come from inside its
        // loop. Posting the message delays the press until OnInitDialog has returned and the focus
        // has been settled.
        PostMessage(kUp);
        return result;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != kUp) return CCommMessagebox::WindowProc(message, wParam, lParam);
        // Focus and place are stored before the press, because the press may close the box and the
        // test can only look at them after DoModal has returned.
        focusAtInit = ::GetDlgCtrlID(::GetFocus());
        RECT window{};
        GetWindowRect(&window);
        place = window;
        m_press(*this);
        return 0;
    }
    // A number above WM_USER, so it does not collide with the system's own messages such as
    // WM_COMMAND, which have to reach the base class.
    static constexpr UINT kUp = WM_USER + 1;
    int focusAtInit = 0;
    RECT place{};

private:
    std::function<void(CCommMessagebox&)> m_press;
};

TEST_F(LobbyWindowTest, MessageBoxAnswersWithTheButtonThatClosedIt) {
    // Commands are posted to the box, but keys are posted to the window of button 101, as they
    // would arrive with the focus there. In the last case Esc comes first and the answer is still
    // 102, so Esc neither closed the box nor gave an answer of its own.
    const struct {
        const char* name;
        std::function<void(CCommMessagebox&)> press;
        INT_PTR answer;
    } cases[] = {
        {"cancel button", [](CCommMessagebox& box) { box.PostMessage(WM_COMMAND, 102); }, 102},
        {"yes button", [](CCommMessagebox& box) { box.PostMessage(WM_COMMAND, 101); }, 101},
        {"Enter on the focused yes",
         [](CCommMessagebox& box) { ::PostMessage(box.GetDlgItem(101)->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0); }, 101},
        {"Esc then cancel",
         [](CCommMessagebox& box) {
             ::PostMessage(box.GetDlgItem(101)->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
             box.PostMessage(WM_COMMAND, 102);
         },
         102},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PressingBox box(c.press);
        box.SetText(L"确定退出吗?");
        // SetText changes the record of the string at once, before any window exists.
        EXPECT_EQ(box.FindString(kMessageBoxTextId)->text, L"确定退出吗?");
        EXPECT_EQ(box.DoModal(), c.answer);
        EXPECT_EQ(box.focusAtInit, kMessageBoxYesId);
        // 320 and 160 are the size in the PromptMessageBox definition. The box is centred on the
        // screen, and the LEFT and TOP of 0 in that definition are not used.
        EXPECT_EQ(box.place.left, (GetSystemMetrics(SM_CXSCREEN) - 320) / 2);
        EXPECT_EQ(box.place.top, (GetSystemMetrics(SM_CYSCREEN) - 160) / 2);
    }
    // A box whose definition has no text keeps quiet.
    CCommMessagebox plain(L"CMyListDlg", nullptr);
    // CMyListDlg defines no STRING, so there is no record to change. SetText must accept that and
    // must not create one.
    plain.SetText(L"x");
    EXPECT_EQ(plain.FindString(kMessageBoxTextId), nullptr);
}

TEST_F(LobbyWindowTest, ListCountsItsItemsAndSizesItsRows) {
    CMyListDlg list(L"CMyListDlg", nullptr);
    for (int row = 0; row < 5; ++row) list.SetItemText(row, L"行" + std::to_wstring(row));
    list.SetItemText(4, L"第五");   // stored again, counted again
    // The count rises with each SetItemText, not with each new row: five rows and one repeat give
    // 6. Refilling a list therefore needs RemoveAll first, or the count will exceed the rows.
    EXPECT_EQ(list.ItemCount(), 6);
    EXPECT_EQ(list.GetItemText(4), L"第五");
    EXPECT_EQ(list.GetItemText(9), L"");
    list.RemoveAll();
    EXPECT_EQ(list.ItemCount(), 0);
    for (int row = 0; row < 5; ++row) list.SetItemText(row, L"行");
    // The width is read when the window is created, so it is set before Create and takes the place
    // of the 164 in the definition.
    list.m_width = 120;
    ASSERT_TRUE(list.Create());
    Settle();
    RECT window{};
    list.GetWindowRect(&window);
    EXPECT_EQ(window.right - window.left, 120);
    // Five items at 17 pixels each give 85. The HEIGHT of 100 in the definition is not used.
    EXPECT_EQ(window.bottom - window.top, 85);
    list.DestroyWindow();
}

TEST_F(LobbyWindowTest, ListHoversAndChoosesARowAndTellsItsParent) {
    kvwin::test::Panel owner;
    // The log keeps this one message only, so its size can later be read as the number of choices
    // reported.
    owner.LogOnly({lobbykit::UM_LIST_SELECTED});
    CMyListDlg list(L"CMyListDlg", &owner);
    // This number comes back as wParam in the notice, by which a parent with several lists can
    // tell them apart.
    list.m_ownerId = 7;
    ASSERT_TRUE(list.Create());
    QWidget* widget = kvwin::WidgetOf(list.GetSafeHwnd());
    // An empty list: moving over it changes nothing.
    kvwin::test::SendMouse(widget, QEvent::MouseMove, {10, 40}, Qt::NoButton, Qt::NoButton);
    // At y 40 the pointer would be over row 2 if the list had rows. With none, the hovered row
    // keeps its starting value of 0.
    EXPECT_EQ(list.m_hoveredRow, 0);
    static const wchar_t* const kRows[] = {L"北京", L"上海", L"广州", L"深圳"};
    // SendMessage returns after the row has been handled, so the count can be checked straight
    // away without running the loop.
    for (int row = 0; row < 4; ++row) list.SendMessage(lobbykit::UM_LIST_ADD_ITEM, WPARAM(row), LPARAM(kRows[row]));
    list.SendMessage(lobbykit::UM_LIST_ADD_ITEM, 9, 0);   // no text: nothing
    ASSERT_EQ(list.ItemCount(), 4);
    // The window was created while the list was empty, so it has to be given the height of four
    // rows before the mouse can reach row 2.
    list.MoveWindow(0, 0, 164, 4 * CMyListDlg::kRowHeight, TRUE);
    list.ShowWindow(SW_SHOW);
    Settle();
    // y is 39, and 39 / 17 gives row 2, which covers 34 to 50.
    kvwin::test::SendMouse(widget, QEvent::MouseMove, {10, 2 * 17 + 5}, Qt::NoButton, Qt::NoButton);
    Settle();
    EXPECT_EQ(list.m_hoveredRow, 2);
    const QImage* image = list.MemoryImage().GetImage();
    ASSERT_NE(image, nullptr);
    // x 150 is to the right of the short texts, so the row picture is seen there without ink over
    // it. The same column in row 0 must not show it.
    EXPECT_EQ(PixelAt(image, 150, 2 * 17 + 8), kRowColor);   // the row picture under the hovered row
    EXPECT_NE(PixelAt(image, 150, 8), kRowColor);
    int ink = 0;   // the texts in their dark teal
    for (int y = 0; y < 68; ++y) {
        // The limit on red keeps the row picture out of the count: its red is 30, above the 20
        // allowed for ink.
        for (int x = 5; x < 40; ++x) ink += qGreen(PixelAt(image, x, y)) > 0x20 && qRed(PixelAt(image, x, y)) < 0x20 ? 1 : 0;
    }
    EXPECT_GT(ink, 10);

    kvwin::test::SendMouse(widget, QEvent::MouseButtonPress, {10, 2 * 17 + 5}, Qt::LeftButton, Qt::LeftButton);
    kvwin::test::SendMouse(widget, QEvent::MouseButtonRelease, {10, 2 * 17 + 5}, Qt::LeftButton, Qt::NoButton);
    // The loop is run until the notice is in the log, as it need not have arrived by the time the
    // release has been handled.
    EXPECT_TRUE(kvwin::test::PumpUntil([&] { return !owner.Log().empty(); }, 5000));
    ASSERT_EQ(owner.Log().size(), 1u);
    EXPECT_EQ(owner.Log()[0].wParam, 7u);
    EXPECT_EQ(owner.Log()[0].lParam, 2);
    EXPECT_EQ(list.m_selectedRow, 2);
    // Choosing a row hides the list but does not destroy it, so the window still has to be
    // destroyed below.
    EXPECT_FALSE(list.IsWindowVisible());
    list.DestroyWindow();
}

}  // namespace
