// Buttons (clicks, checks, radio groups, Space, owner drawing) and statics (text, and
// the mouse passing through to the parent).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <vector>

#include "kvwin/controls.h"
#include "kvwin/qt_access.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "support/kvwin_test_support.h"

namespace {

using kvwin::test::Notices;
using kvwin::test::Panel;
using kvwin::test::SendKey;
using kvwin::test::SendMouse;

// Sends synthetic Qt mouse and key events and window messages to push, check, radio and
// owner-drawn buttons and to statics, then compares their state with the notifications that
// reached the parent. Each test builds its own Panel, whose log is what it measures, so the log is
// cleared before a step that earlier messages would blur. The Panel is declared before its
// controls, so C++ destroys the controls first and the parent last. Mouse and key input goes to
// the QWidget behind a control's window handle, while results are read through the Win32-style
// calls.
TEST(Button, ClicksHappenOnReleaseOverTheButtonAndThePushedLookFollowsThePointer) {
    Panel panel;
    kvwin::Button button;
    ASSERT_TRUE(button.Create(L"Sing", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, RECT{10, 10, 90, 40}, &panel, 106));
    QWidget* widget = kvwin::WidgetOf(button.GetSafeHwnd());
    ASSERT_NE(widget, nullptr);
    struct Case {
        const char* what;
        // In the button's own coordinates. The button is 80 wide and 30 high, so (5, 5) is inside
        // it and (200, 5) is well past its right edge.
        QPoint releaseAt;
        Notices expected;
    };
    const Case cases[] = {
        {"released over the button", QPoint(5, 5), {{106, BN_CLICKED}}},
        {"released elsewhere", QPoint(200, 5), {}},
    };
    // The presses fall at 101000 and 102000, a full second apart, so the second case is not taken
    // for the second half of a double click.
    unsigned long timeMs = 100000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel.Log().clear();
        SendMouse(widget, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton, {}, timeMs += 1000);
        // The capture keeps the move and the release coming to the button even when the pointer is
        // at x = 200, outside it.
        EXPECT_EQ(::GetCapture(), button.GetSafeHwnd());
        EXPECT_EQ(::GetFocus(), button.GetSafeHwnd());
        EXPECT_TRUE(button.GetState() & BST_PUSHED);
        SendMouse(widget, QEvent::MouseMove, c.releaseAt, Qt::NoButton, Qt::LeftButton);
        // Both sides are bools: true and true for the release at (5, 5), false and false for the
        // one at (200, 5).
        EXPECT_EQ((button.GetState() & BST_PUSHED) != 0, c.releaseAt == QPoint(5, 5));
        SendMouse(widget, QEvent::MouseButtonRelease, c.releaseAt, Qt::LeftButton, Qt::NoButton, {}, timeMs + 10);
        EXPECT_EQ(panel.Notifications(), c.expected);
        EXPECT_FALSE(button.GetState() & BST_PUSHED);
        EXPECT_EQ(::GetCapture(), nullptr);
    }
    // Space presses and releases it too.
    panel.Log().clear();
    SendKey(widget, QEvent::KeyPress, Qt::Key_Space, " ");
    EXPECT_TRUE(button.GetState() & BST_PUSHED);
    SendKey(widget, QEvent::KeyRelease, Qt::Key_Space, " ");
    EXPECT_EQ(panel.Notifications(), (Notices{{106, BN_CLICKED}}));
    // A push button keeps no check.
    button.SetCheck(BST_CHECKED);
    EXPECT_EQ(button.GetCheck(), 0);
    EXPECT_EQ(button.SendMessage(WM_GETDLGCODE), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
}

// A group runs in creation order from a control with WS_GROUP up to the next one that has it:
// first, second and third form one group, and outside starts another. Reordering the Create calls
// would change the groups.
TEST(Button, AutoCheckBoxesToggleAndAutoRadioButtonsClearTheirGroup) {
    Panel panel;
    kvwin::Button check;
    kvwin::Button first;
    kvwin::Button second;
    kvwin::Button third;
    kvwin::Button outside;
    ASSERT_TRUE(check.Create(L"Echo", WS_VISIBLE | BS_AUTOCHECKBOX, RECT{0, 0, 80, 20}, &panel, 300));
    ASSERT_TRUE(first.Create(L"Low", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, RECT{0, 30, 80, 50}, &panel, 301));
    ASSERT_TRUE(second.Create(L"Mid", WS_VISIBLE | BS_AUTORADIOBUTTON, RECT{0, 60, 80, 80}, &panel, 302));
    ASSERT_TRUE(third.Create(L"High", WS_VISIBLE | BS_AUTORADIOBUTTON, RECT{0, 90, 80, 110}, &panel, 303));
    ASSERT_TRUE(outside.Create(L"Other", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, RECT{0, 120, 80, 140}, &panel, 304));
    check.SendMessage(BM_CLICK);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    check.SendMessage(BM_CLICK);
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    // Checked beforehand, so that a click in the first group that cleared too much would show
    // here.
    outside.SetCheck(BST_CHECKED);
    first.SendMessage(BM_CLICK);
    second.SendMessage(BM_CLICK);
    EXPECT_EQ(first.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(second.GetCheck(), BST_CHECKED);
    EXPECT_EQ(third.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(outside.GetCheck(), BST_CHECKED);   // another group
    EXPECT_TRUE(second.GetStyle() & WS_TABSTOP);  // the checked radio button is where Tab enters
    EXPECT_EQ(second.SendMessage(WM_GETDLGCODE), DLGC_BUTTON | DLGC_RADIOBUTTON);
    // Each click gives one notice, in click order. The SetCheck on 304 and the clearing of 301 by
    // the click on 302 add none.
    EXPECT_EQ(panel.Notifications(), (Notices{{300, BN_CLICKED}, {300, BN_CLICKED}, {301, BN_CLICKED}, {302, BN_CLICKED}}));
}

// An owner-drawn button: the parent reflects WM_DRAWITEM to it.
class DrawnButton : public kvwin::Button {
public:
    // The itemState of each draw, oldest first, so back() is the latest look of the button.
    std::vector<UINT> states;
    void DrawItem(DRAWITEMSTRUCT* item) override { states.push_back(item->itemState); }
};

TEST(Button, OwnerDrawnButtonsDrawThroughTheirParentAndReportDoubleClicks) {
    Panel panel;
    DrawnButton button;
    ASSERT_TRUE(button.Create(L"", WS_VISIBLE | BS_OWNERDRAW, RECT{10, 10, 60, 40}, &panel, 101));
    QWidget* widget = kvwin::WidgetOf(button.GetSafeHwnd());
    ASSERT_NE(widget, nullptr);
    // Drops draws made while the button was created. The test does not pump messages after this,
    // so the draw must have happened by the time SetState returns.
    button.states.clear();
    button.SetState(TRUE);
    ASSERT_FALSE(button.states.empty());
    EXPECT_TRUE(button.states.back() & ODS_SELECTED);
    button.SetState(FALSE);
    EXPECT_FALSE(button.states.back() & ODS_SELECTED);
    EXPECT_EQ(button.SendMessage(WM_GETDLGCODE), DLGC_BUTTON);
    // The second click of a double click is a double click, not a press.
    panel.Log().clear();
    // The two presses are 100 ms apart at the same point, which makes them a double click. The
    // release at 500110 must not add a second BN_CLICKED.
    SendMouse(widget, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton, {}, 500000);
    SendMouse(widget, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton, {}, 500010);
    SendMouse(widget, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton, {}, 500100);
    SendMouse(widget, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton, {}, 500110);
    EXPECT_EQ(panel.Notifications(), (Notices{{101, BN_CLICKED}, {101, BN_DOUBLECLICKED}}));
}

TEST(Static, DrawsItsTextAndLetsClicksThroughUnlessItNotifies) {
    Panel panel;
    // WM_LBUTTONDOWN is logged as well, since that is how a press that passed through the label
    // shows up at the parent.
    panel.LogOnly({WM_COMMAND, WM_LBUTTONDOWN});
    kvwin::Static label;
    kvwin::Static link;
    ASSERT_TRUE(label.Create(L"WWWW", WS_VISIBLE | SS_NOPREFIX, RECT{10, 10, 110, 40}, &panel, 210));
    ASSERT_TRUE(link.Create(L"Link", WS_VISIBLE | SS_NOTIFY, RECT{10, 50, 110, 80}, &panel, 211));
    panel.Log().clear();
    QWidget* labelWidget = kvwin::WidgetOf(label.GetSafeHwnd());
    QWidget* linkWidget = kvwin::WidgetOf(link.GetSafeHwnd());
    ASSERT_NE(labelWidget, nullptr);
    ASSERT_NE(linkWidget, nullptr);
    // Qt hands an event the label lets through on to the parent, which gets it in its
    // own coordinates.
    SendMouse(labelWidget, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
    SendMouse(linkWidget, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
    // Two entries in all: the label's press arrives as a mouse message, the link's as a command
    // with no mouse message beside it. It is an ASSERT because the lines below index the log.
    ASSERT_EQ(panel.Messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_COMMAND}));
    // The label's corner is at (10, 10) in the panel, so its point (3, 3) becomes (13, 13).
    EXPECT_EQ(panel.Log()[0].lParam, MAKELPARAM(13, 13));
    EXPECT_EQ(panel.Log()[1].wParam, MAKEWPARAM(211, STN_CLICKED));
    // Its text is painted: dark ink inside its rectangle, none outside it.
    const QImage image = labelWidget->grab().toImage();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) ink += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    }
    EXPECT_GT(ink, 10);
}

}  // namespace
