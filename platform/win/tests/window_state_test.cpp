// Placement, stacking, styles, owned windows, painting and finding windows, checked on
// the windows and on their Qt widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "karvo/worker_thread.h"
#include "kvwin/gdi_bridge.h"
#include "kvwin/metrics.h"
#include "kvwin/paint.h"
#include "kvwin/queue.h"
#include "kvwin/rect.h"
#include "kvwin/styles.h"
#include "kvwin/qt_access.h"
#include "kvwin/window_api.h"
#include "support/kvwin_test_support.h"

namespace {

// Turns the BOOL of EqualRect into a bool for the EXPECT macros; all four edges must agree.
bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

using kvwin::test::PumpFor;
using kvwin::test::PumpUntil;
using kvwin::test::RecordingWnd;

// Three nested windows give sums that differ at each level, so a parent left out or counted twice
// shows in the numbers.
TEST(WindowPlacement, RectanglesComposeFromParentsInScreenCoordinates) {
    RecordingWnd top;
    ASSERT_TRUE(top.CreateEx(0, L"TestTop", L"", WS_POPUP | WS_VISIBLE, 100, 50, 400, 300, nullptr));
    RecordingWnd child;
    ASSERT_TRUE(child.CreateEx(0, L"TestChild", L"", WS_CHILD | WS_VISIBLE, 10, 20, 60, 30, top.GetSafeHwnd(), 5));
    RecordingWnd grandChild;
    ASSERT_TRUE(grandChild.CreateEx(0, L"TestGrand", L"", WS_CHILD | WS_VISIBLE, 1, 2, 5, 5, child.GetSafeHwnd(), 6));
    RECT rect{};
    ASSERT_TRUE(::GetWindowRect(grandChild.GetSafeHwnd(), &rect));
    // The corner adds up through the parents: 100 + 10 + 1 = 111 and 50 + 20 + 2 = 72. With a size
    // of 5x5 the right and bottom edges are 116 and 77.
    EXPECT_TRUE(SameRect(rect, RECT{111, 72, 116, 77}));
    ASSERT_TRUE(::GetClientRect(child.GetSafeHwnd(), &rect));
    // Client rectangles start at 0,0 whatever the window's place, so only the size 60x30 is left.
    EXPECT_TRUE(SameRect(rect, RECT{0, 0, 60, 30}));
    POINT point{3, 4};
    ::ClientToScreen(child.GetSafeHwnd(), &point);
    // 100 + 10 + 3 = 113 across and 50 + 20 + 4 = 74 down. Going back through the top window takes
    // off only its 100,50, which leaves 13,24 and not the 3,4 of the start.
    EXPECT_EQ(point.x, 113);
    EXPECT_EQ(point.y, 74);
    ::ScreenToClient(top.GetSafeHwnd(), &point);
    EXPECT_EQ(point.x, 13);
    EXPECT_EQ(point.y, 24);
    POINT mapped{0, 0};
    // The result is the shift that was applied, x in the low word and y in the high one: 10 + 1 =
    // 11 and 20 + 2 = 22. The point 0,0 therefore lands on 11,22.
    EXPECT_EQ(::MapWindowPoints(grandChild.GetSafeHwnd(), top.GetSafeHwnd(), &mapped, 1), static_cast<int>(MAKELONG(11, 22)));
    EXPECT_EQ(mapped.x, 11);
    // Another thread reads the same rectangles without waiting for this one.
    RECT fromWorker{};
    karvo::WorkerThread worker;
    worker.Start([&] { ::GetWindowRect(grandChild.GetSafeHwnd(), &fromWorker); });
    // The rectangle is written on the other thread, so it may be read here only after the join.
    worker.Join();
    EXPECT_TRUE(SameRect(fromWorker, RECT{111, 72, 116, 77}));
    // The Qt widget is where the window says it is.
    QWidget* widget = kvwin::WidgetOf(child.GetSafeHwnd());
    ASSERT_NE(widget, nullptr);
    // The geometry of a child widget is relative to its parent widget, hence 10,20 and not the
    // screen's 110,70.
    EXPECT_EQ(widget->geometry(), QRect(10, 20, 60, 30));

    RECT screen{};
    ASSERT_TRUE(::GetWindowRect(::GetDesktopWindow(), &screen));
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(screen.right, primary.width());
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), primary.width());
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), primary.height());
    // Frame and caption sizes are reported as zero, so code that adds them to a client size adds
    // nothing.
    EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 0);
}

// Styles are changed on a window already on the screen, and after each group of changes both the
// window's own style bits and the widget's flags are looked at.
TEST(WindowStyles, TopmostToolAndClickThroughReachTheWidgetAndKeepItShown) {
    RecordingWnd window;
    ASSERT_TRUE(window.CreateEx(0, L"TestStyled", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr));
    QWidget* widget = kvwin::WidgetOf(window.GetSafeHwnd());
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->windowFlags() & Qt::FramelessWindowHint);
    // SWP_NOMOVE and SWP_NOSIZE make the four zeros meaningless; only the stacking changes.
    ASSERT_TRUE(::SetWindowPos(window.GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    EXPECT_TRUE(window.GetExStyle() & WS_EX_TOPMOST);
    EXPECT_TRUE(widget->windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt hides a widget when its window flags are set anew, so a visible window has to be shown
    // again after such a change.
    EXPECT_TRUE(widget->isVisible());
    window.ModifyStyleEx(0, WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW);
    EXPECT_TRUE(widget->windowFlags() & Qt::WindowTransparentForInput);
    // The window type is a value spread over several bits, and Qt::Tool shares bits with Qt::Popup
    // and Qt::Dialog. It has to be masked out and compared whole, not tested with a single &.
    EXPECT_EQ(widget->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(widget->isVisible());
    // ModifyStyleEx added three styles and removed none, so the topmost bit that came from
    // SetWindowPos must still be there.
    EXPECT_EQ(static_cast<DWORD>(::GetWindowLong(window.GetSafeHwnd(), GWL_EXSTYLE)) & WS_EX_TOPMOST, WS_EX_TOPMOST);
    ::SetWindowPos(window.GetSafeHwnd(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_FALSE(widget->windowFlags() & Qt::WindowStaysOnTopHint);

    RecordingWnd captioned;
    // The counterpart of the pop-up above: with WS_CAPTION the widget keeps its frame, and the
    // minimize box and the title reach it too.
    ASSERT_TRUE(captioned.CreateEx(0, L"TestCaption", L"With caption", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                   0, 0, 80, 60, nullptr));
    ::ShowWindow(captioned.GetSafeHwnd(), SW_SHOW);
    QWidget* framed = kvwin::WidgetOf(captioned.GetSafeHwnd());
    ASSERT_NE(framed, nullptr);
    EXPECT_FALSE(framed->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(framed->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(framed->windowTitle(), QString("With caption"));
}

TEST(OwnedWindow, StaysUsableWhileItsOwnerIsDisabledAndGoesWithIt) {
    RecordingWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, L"TestOwner", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr));
    RecordingWnd child;
    ASSERT_TRUE(child.CreateEx(0, L"TestChild", L"", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, owner.GetSafeHwnd(), 3));
    // The C++ object outlives its window here: the owner's destruction takes the window away, and
    // the object is still asked for its handle afterwards.
    auto popup = std::make_unique<RecordingWnd>();
    // Made with the child as parent, the pop-up is owned by the child's top-level window.
    ASSERT_TRUE(popup->CreateEx(0, L"TestPopup", L"", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, child.GetSafeHwnd()));
    // For an owned pop-up GetParent gives the owner, the same window as GW_OWNER, and not the
    // child that was passed to CreateEx.
    EXPECT_EQ(::GetParent(popup->GetSafeHwnd()), owner.GetSafeHwnd());
    EXPECT_EQ(::GetWindow(popup->GetSafeHwnd(), GW_OWNER), owner.GetSafeHwnd());
    QWidget* popupWidget = kvwin::WidgetOf(popup->GetSafeHwnd());
    QWidget* ownerWidget = kvwin::WidgetOf(owner.GetSafeHwnd());
    ASSERT_NE(popupWidget, nullptr);
    ASSERT_NE(ownerWidget, nullptr);
    // A widget has no QWindow until its native window is made, so this is checked before the
    // pointer is used.
    ASSERT_NE(popupWidget->windowHandle(), nullptr);
    // The transient parent is how the window system learns that the pop-up belongs with its owner.
    EXPECT_EQ(popupWidget->windowHandle()->transientParent(), ownerWidget->windowHandle());
    ::EnableWindow(owner.GetSafeHwnd(), FALSE);
    EXPECT_FALSE(ownerWidget->isEnabled());
    // Qt passes the disabled state down to child widgets but not to separate windows, so the
    // pop-up still takes input, as a dialog over its disabled owner must.
    EXPECT_TRUE(popupWidget->isEnabled());
    EXPECT_TRUE(::IsWindowEnabled(popup->GetSafeHwnd()));
    // A child of a disabled window keeps its own style; input still cannot reach it.
    EXPECT_TRUE(::IsWindowEnabled(child.GetSafeHwnd()));
    // Kept in a variable because the object's own handle is null once the window is gone.
    const HWND popupHandle = popup->GetSafeHwnd();
    owner.DestroyWindow();
    EXPECT_FALSE(::IsWindow(popupHandle));
    EXPECT_EQ(popup->GetSafeHwnd(), nullptr);
}

TEST(FindWindow, PrefersTopmostThenTheWindowShownLast) {
    RecordingWnd first;
    RecordingWnd second;
    RecordingWnd topmost;
    // The first two windows share class and title, so nothing but the stacking order can decide
    // between them.
    ASSERT_TRUE(first.CreateEx(0, L"#32770", L"Karvona 2012", WS_POPUP, 0, 0, 10, 10, nullptr));
    ASSERT_TRUE(second.CreateEx(0, L"#32770", L"Karvona 2012", WS_POPUP, 0, 0, 10, 10, nullptr));
    ::ShowWindow(second.GetSafeHwnd(), SW_SHOWNA);
    ::ShowWindow(first.GetSafeHwnd(), SW_SHOWNA);
    // The second window was shown before the first, which leaves the first on top.
    EXPECT_EQ(::FindWindow(L"#32770", L"Karvona 2012"), first.GetSafeHwnd());
    ::BringWindowToTop(second.GetSafeHwnd());
    EXPECT_EQ(::FindWindow(L"#32770", L"Karvona 2012"), second.GetSafeHwnd());
    ASSERT_TRUE(topmost.CreateEx(WS_EX_TOPMOST, L"Other", L"Karvona 2012", WS_POPUP, 0, 0, 10, 10, nullptr));
    // A null class matches any class. The topmost window wins although it was made last and never
    // shown.
    EXPECT_EQ(::FindWindow(nullptr, L"Karvona 2012"), topmost.GetSafeHwnd());
    // A null title matches any title, but the class "Other" rules out the topmost window; second
    // was brought above first.
    EXPECT_EQ(::FindWindow(L"#32770", nullptr), second.GetSafeHwnd());
    EXPECT_EQ(::FindWindow(L"#32770", L"Karvona Player"), nullptr);
    second.SetWindowText(L"Karvona Player");
    // The search goes by the present title, so the text set a line earlier counts at once.
    EXPECT_EQ(::FindWindow(L"#32770", L"Karvona Player"), second.GetSafeHwnd());
    EXPECT_EQ(second.GetWindowText(), L"Karvona Player");
}

// The erase handler fills everything blue and the paint handler puts a red square over one corner,
// so the picture tells which of them ran and in what order.
TEST(Painting, HandlersDrawThroughThePainterOfTheirPaintMessage) {
    RecordingWnd window;
    bool eraseHadDc = false;
    PAINTSTRUCT seen{};
    // Returning true means the message is dealt with and *result is its answer; false leaves it to
    // the default handling. The handle is fetched anew for each message because the handler is set
    // before the window exists.
    window.SetHandler([&](UINT message, WPARAM, LPARAM, LRESULT* result) {
        const HWND hwnd = window.GetSafeHwnd();
        if (message == WM_ERASEBKGND) {
            eraseHadDc = kvwin::CurrentPaintPainter(hwnd) != nullptr;
            kvwin::CurrentPaintPainter(hwnd)->fillRect(QRect(0, 0, 40, 40), Qt::blue);
            *result = 1;
            return true;
        }
        if (message == WM_PAINT) {
            PAINTSTRUCT paint;
            ::BeginPaint(hwnd, &paint);
            // The structure is local to the handler, so a copy is kept for the checks after the
            // paint.
            seen = paint;
            kvwin::CurrentPaintPainter(hwnd)->fillRect(QRect(0, 0, 20, 20), Qt::red);
            ::EndPaint(hwnd, &paint);
            return true;
        }
        return false;
    });
    ASSERT_TRUE(window.CreateEx(0, L"TestPaint", L"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr));
    QWidget* widget = kvwin::WidgetOf(window.GetSafeHwnd());
    ASSERT_NE(widget, nullptr);
    window.Invalidate(TRUE);
    window.UpdateWindow();
    const QImage image = widget->grab().toImage();
    EXPECT_TRUE(eraseHadDc);
    EXPECT_FALSE(seen.fErase);   // the erase handler did erase
    EXPECT_EQ(seen.rcPaint.right, 40);
    // The point 5,5 lies inside the red 20x20 square; 30,30 lies outside it and shows the blue of
    // the erase.
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(30, 30), QColor(Qt::blue));
    // Outside a paint message there is no painter to be had.
    EXPECT_EQ(kvwin::CurrentPaintPainter(window.GetSafeHwnd()), nullptr);
}

TEST(CaptionDrag, MovesTheWindowWithThePointerWhenTheWindowManagerCannot) {
    RecordingWnd window;
    ASSERT_TRUE(window.CreateEx(0, L"TestDrag", L"", WS_POPUP | WS_VISIBLE, 100, 100, 80, 60, nullptr));
    QWidget* widget = kvwin::WidgetOf(window.GetSafeHwnd());
    ASSERT_NE(widget, nullptr);
    window.LogOnly({WM_MOVE, WM_MOUSEMOVE});
    // Posted, not sent, so that the handling of the press is over before the move begins.
    // Returning false lets the press take its usual course as well.
    window.SetHandler([&](UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == WM_LBUTTONDOWN) window.PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, 0);
        return false;
    });
    kvwin::test::SendMouse(widget, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    PumpFor(10);   // the posted WM_NCLBUTTONDOWN
    // Leaves out what the press and the start of the move logged.
    window.Log().clear();
    kvwin::test::SendMouse(widget, QEvent::MouseMove, QPoint(30, 15), Qt::NoButton, Qt::LeftButton);
    RECT rect{};
    ::GetWindowRect(window.GetSafeHwnd(), &rect);
    // The pointer went from 10,10 to 30,15, a shift of 20,5, so the corner goes from 100,100 to
    // 120,105.
    EXPECT_EQ(rect.left, 120);
    EXPECT_EQ(rect.top, 105);
    // While the drag runs, pointer moves are used up by it: the window is told of its new place
    // and gets no WM_MOUSEMOVE.
    EXPECT_EQ(window.Messages(), (std::vector<UINT>{WM_MOVE}));
    kvwin::test::SendMouse(widget, QEvent::MouseButtonRelease, QPoint(30, 15), Qt::LeftButton, Qt::NoButton);
    window.Log().clear();
    kvwin::test::SendMouse(widget, QEvent::MouseMove, QPoint(40, 15), Qt::NoButton, Qt::NoButton);
    // After the release the same kind of move reaches the window as WM_MOUSEMOVE and no longer
    // shifts it.
    EXPECT_EQ(window.Messages(), (std::vector<UINT>{WM_MOUSEMOVE}));
}

TEST(CaptionDrag, AMoveAskedForAfterTheButtonIsUpAgainEndsAtOnce) {
    RecordingWnd window;
    ASSERT_TRUE(window.CreateEx(0, L"TestDrag", L"", WS_POPUP | WS_VISIBLE, 100, 100, 80, 60, nullptr));
    QWidget* widget = kvwin::WidgetOf(window.GetSafeHwnd());
    ASSERT_NE(widget, nullptr);
    window.LogOnly({WM_MOVE, WM_MOUSEMOVE});
    window.SetHandler([&](UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == WM_LBUTTONDOWN) window.PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, 0);
        return false;
    });
    // A quick click: released before the posted request is handled.
    kvwin::test::SendMouse(widget, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    // Both events are delivered before any pumping, so the request posted by the press is still in
    // the queue when the button goes up.
    kvwin::test::SendMouse(widget, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::LeftButton, Qt::NoButton);
    // The caption request is handled here, with the button already released.
    PumpFor(10);
    window.Log().clear();
    // The member's next press and drag inside the window is theirs, not a move of it.
    kvwin::test::SendMouse(widget, QEvent::MouseMove, QPoint(30, 15), Qt::NoButton, Qt::LeftButton);
    RECT rect{};
    ::GetWindowRect(window.GetSafeHwnd(), &rect);
    // Had the move started, this same pointer shift would have put the window at 120,105 as in the
    // test above.
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 100);
    EXPECT_EQ(window.Messages(), (std::vector<UINT>{WM_MOUSEMOVE}));
}

}  // namespace
