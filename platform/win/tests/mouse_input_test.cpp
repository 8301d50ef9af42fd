// Mouse input: client coordinates and MK_ flags, double clicks told apart by time and
// place, leave and hover tracking, capture, and clicks on disabled children.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <vector>

#include "kvwin/queue.h"
#include "kvwin/styles.h"
#include "kvwin/qt_access.h"
#include "kvwin/window_api.h"
#include "support/kvwin_test_support.h"

namespace {

using kvwin::test::PumpFor;
using kvwin::test::PumpUntil;
using kvwin::test::RecordingWnd;
using kvwin::test::SendEnter;
using kvwin::test::SendLeave;
using kvwin::test::SendMouse;

// The shared setting of the tests: a 200 by 150 popup at (100, 100) on the screen, with a 60 by 30
// child at (50, 40) in its client area. Both windows record mouse messages only, each in its own
// log, so a test can check which of them got a message and that the other got none.
class MouseScene {
public:
    MouseScene() {
        top.CreateEx(0, L"TestMouse", L"", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr);
        child.CreateEx(0, L"TestMouseChild", L"", WS_CHILD | WS_VISIBLE, 50, 40, 60, 30, top.GetSafeHwnd(), 9);
        const std::vector<UINT> mouse{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
                                      WM_RBUTTONUP, WM_MOUSELEAVE, WM_MOUSEHOVER, WM_CAPTURECHANGED};
        top.LogOnly(mouse);
        child.LogOnly(mouse);
        topWidget = kvwin::WidgetOf(top.GetSafeHwnd());
        childWidget = kvwin::WidgetOf(child.GetSafeHwnd());
        // The filter applies only to messages that arrive after LogOnly, so whatever creation
        // logged is dropped here and each test starts from empty logs.
        top.Log().clear();
        child.Log().clear();
    }
    RecordingWnd top;
    // Declared after top and therefore destroyed first: the child window goes before its parent.
    RecordingWnd child;
    QWidget* topWidget = nullptr;
    QWidget* childWidget = nullptr;
};

TEST(MouseInput, MessagesCarryClientCoordinatesAndKeyFlags) {
    MouseScene scene;
    ASSERT_NE(scene.childWidget, nullptr);
    SendMouse(scene.childWidget, QEvent::MouseButtonPress, QPoint(7, 8), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier, 1000);
    SendMouse(scene.childWidget, QEvent::MouseMove, QPoint(9, 8), Qt::NoButton, Qt::LeftButton | Qt::RightButton,
              Qt::ControlModifier, 1010);
    // Qt's set of buttons describes the state after the event, so the released button is already
    // missing from it and the expected wParam is 0.
    SendMouse(scene.childWidget, QEvent::MouseButtonRelease, QPoint(9, 8), Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 1020);
    const auto& log = scene.child.Log();
    // An assertion that ends the test, because the lines below index three log entries.
    ASSERT_EQ(scene.child.Messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}));
    EXPECT_EQ(log[0].wParam, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(log[0].lParam, MAKELPARAM(7, 8));
    EXPECT_EQ(log[1].wParam, MK_LBUTTON | MK_RBUTTON | MK_CONTROL);
    EXPECT_EQ(log[2].wParam, 0u);
    EXPECT_EQ(log[2].lParam, MAKELPARAM(9, 8));
    EXPECT_TRUE(scene.top.Log().empty());
}

TEST(MouseInput, DoubleClicksFollowTheIntervalAndTheDoubleClickRectangle) {
    struct Click {
        unsigned long timeMs;
        QPoint where;
    };
    struct Case {
        const char* what;
        std::vector<Click> clicks;
        // The messages expected besides WM_LBUTTONUP, one for each click in order.
        std::vector<UINT> downs;
    };
    // All cases run on one scene, so the last click of one case precedes the first of the next.
    // The start times keep them at least 800 ms apart (6200 to 7000 is the closest), since each
    // case must begin with a plain WM_LBUTTONDOWN. "Too slow" changes only the time and "too far"
    // only the place: 10 pixels aside after a quick 100 ms.
    const Case cases[] = {
        {"two quick clicks", {{5000, {5, 5}}, {5100, {6, 6}}}, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
        {"a third click starts again", {{6000, {5, 5}}, {6100, {5, 5}}, {6200, {5, 5}}},
         {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}},
        {"too slow", {{7000, {5, 5}}, {7000 + 5000, {5, 5}}}, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
        {"too far", {{20000, {5, 5}}, {20100, {15, 5}}}, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
    };
    MouseScene scene;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.child.Log().clear();
        for (const Click& click : c.clicks) {
            SendMouse(scene.childWidget, QEvent::MouseButtonPress, click.where, Qt::LeftButton, Qt::LeftButton, {}, click.timeMs);
            SendMouse(scene.childWidget, QEvent::MouseButtonRelease, click.where, Qt::LeftButton, Qt::NoButton, {}, click.timeMs + 10);
        }
        std::vector<UINT> downs;
        for (UINT message : scene.child.Messages()) {
            // Only the button-up messages are left out, so a stray move or capture message would
            // also make the comparison fail.
            if (message != WM_LBUTTONUP) downs.push_back(message);
        }
        EXPECT_EQ(downs, c.downs);
    }
}

TEST(MouseInput, LeaveTrackingReportsLeavingOnceAndEnteringAChildIsLeaving) {
    MouseScene scene;
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, scene.top.GetSafeHwnd(), HOVER_DEFAULT};
    // Asked while the pointer is elsewhere, the leave comes at once.
    ASSERT_TRUE(::TrackMouseEvent(&track));
    // The wait ends at the first logged message of whatever kind; the comparison after it checks
    // that this was the leave and came alone.
    ASSERT_TRUE(PumpUntil([&] { return !scene.top.Log().empty(); }));
    EXPECT_EQ(scene.top.Messages(), (std::vector<UINT>{WM_MOUSELEAVE}));

    scene.top.Log().clear();
    SendEnter(scene.topWidget, QPoint(5, 5));
    SendMouse(scene.topWidget, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
    // The first request was used up by its leave, so tracking is asked for again, this time with
    // the pointer inside. The move that follows must not end it.
    ASSERT_TRUE(::TrackMouseEvent(&track));
    SendMouse(scene.topWidget, QEvent::MouseMove, QPoint(6, 5), Qt::NoButton, Qt::NoButton);
    // Into the child: the parent's client area is left.
    SendEnter(scene.childWidget, QPoint(1, 1));
    // No leave event is sent to the top widget: entering the child has to be enough for the
    // parent's WM_MOUSELEAVE.
    SendMouse(scene.childWidget, QEvent::MouseMove, QPoint(1, 1), Qt::NoButton, Qt::NoButton);
    // Gives pending messages time to arrive, a surplus second leave included, which the exact
    // comparison would catch.
    PumpFor(10);
    EXPECT_EQ(scene.top.Messages(), (std::vector<UINT>{WM_MOUSEMOVE, WM_MOUSEMOVE, WM_MOUSELEAVE}));

    // Tracking ends with the leave; the child tracks and the pointer leaves the window.
    scene.top.Log().clear();
    TRACKMOUSEEVENT childTrack{sizeof(TRACKMOUSEEVENT), TME_LEAVE, scene.child.GetSafeHwnd(), HOVER_DEFAULT};
    ASSERT_TRUE(::TrackMouseEvent(&childTrack));
    SendLeave(scene.childWidget);
    SendLeave(scene.topWidget);
    // The child's log was not cleared and still holds the move sent above, so back() has an
    // element to read before the leave comes.
    ASSERT_TRUE(PumpUntil([&] { return scene.child.Messages().back() == WM_MOUSELEAVE; }));
    PumpFor(10);
    // The top window did not renew its request, so the pointer leaving it now must report nothing.
    EXPECT_TRUE(scene.top.Log().empty());
}

TEST(MouseInput, HoverIsReportedOnceAfterThePointerRestsForTheHoverTime) {
    MouseScene scene;
    // The pointer is placed before tracking starts, so the hover has a known position to report,
    // (10, 10).
    SendEnter(scene.childWidget, QPoint(10, 10));
    SendMouse(scene.childWidget, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::NoButton);
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, scene.child.GetSafeHwnd(), 30};
    ASSERT_TRUE(::TrackMouseEvent(&track));
    // Drops the move sent above; otherwise the wait below would end at once.
    scene.child.Log().clear();
    ASSERT_TRUE(PumpUntil([&] { return !scene.child.Log().empty(); }));
    // Twice the 30 ms hover time, long enough for a repeated hover to show up in the log.
    PumpFor(60);
    ASSERT_EQ(scene.child.Messages(), (std::vector<UINT>{WM_MOUSEHOVER}));
    EXPECT_EQ(scene.child.Log()[0].lParam, MAKELPARAM(10, 10));
    // TME_QUERY starts no tracking but fills the structure with the current request, so the flags
    // read below come from the window layer.
    TRACKMOUSEEVENT query{sizeof(TRACKMOUSEEVENT), TME_QUERY, nullptr, 0};
    ASSERT_TRUE(::TrackMouseEvent(&query));
    EXPECT_EQ(query.dwFlags, TME_LEAVE);   // hover tracking ended, leave tracking goes on
}

TEST(MouseInput, CaptureBringsEveryMouseMessageToTheCapturingWindow) {
    MouseScene scene;
    // Capture is taken while the press is being handled, as a window would do it. Returning false
    // lets the message go on to the default procedure, and it is logged in either case.
    scene.top.SetHandler([&](UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == WM_LBUTTONDOWN) ::SetCapture(scene.top.GetSafeHwnd());
        return false;
    });
    SendMouse(scene.topWidget, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(::GetCapture(), scene.top.GetSafeHwnd());
    // Qt hands the next move to the child under the pointer; the capture takes it.
    SendMouse(scene.childWidget, QEvent::MouseMove, QPoint(2, 3), Qt::NoButton, Qt::LeftButton);
    // The button-up does not end the capture: it still goes to the top window, and no
    // WM_CAPTURECHANGED is expected until ReleaseCapture.
    SendMouse(scene.childWidget, QEvent::MouseButtonRelease, QPoint(2, 3), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(scene.child.Log().empty());
    ASSERT_EQ(scene.top.Messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}));
    // The point (2, 3) in the child plus the child's offset (50, 40) gives (52, 43).
    EXPECT_EQ(scene.top.Log()[1].lParam, MAKELPARAM(52, 43));   // in the capturing window's client area
    scene.top.Log().clear();
    ::ReleaseCapture();
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(scene.top.Messages(), (std::vector<UINT>{WM_CAPTURECHANGED}));
}

TEST(MouseInput, AClickOnADisabledChildGoesToItsParent) {
    MouseScene scene;
    ::EnableWindow(scene.child.GetSafeHwnd(), FALSE);
    // Built here and not through SendMouse, because the test has to read afterwards whether the
    // event was accepted.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 4), QPointF(scene.childWidget->mapToGlobal(QPoint(3, 4))),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // As the platform delivers it: to the widget under the pointer, then its parents.
    QApplication::sendEvent(scene.childWidget, &press);
    if (!press.isAccepted()) {
        // The same screen point seen from the parent: (3, 4) plus the child's offset (50, 40) is
        // (53, 44). It is sent only if the first press came back unaccepted, so the parent should
        // log a single WM_LBUTTONDOWN either way.
        QMouseEvent parentPress(QEvent::MouseButtonPress, QPointF(53, 44), QPointF(scene.topWidget->mapToGlobal(QPoint(53, 44))),
                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(scene.topWidget, &parentPress);
    }
    EXPECT_TRUE(scene.child.Log().empty());
    ASSERT_EQ(scene.top.Messages(), (std::vector<UINT>{WM_LBUTTONDOWN}));
    EXPECT_EQ(scene.top.Log()[0].lParam, MAKELPARAM(53, 44));
}

}  // namespace
