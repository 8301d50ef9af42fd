// A layered window that lets clicks through (WS_EX_TRANSPARENT) over another window, on a
// real X server (the X test runs this; offscreen there is no pointer): a real click over
// it reaches the window below, also once it was made topmost after it showed (the score
// window's empty movie windows do so, and blocked its buttons).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>

#include <algorithm>

#include "kvwin/messages.h"
#include "kvwin/styles.h"
#include "support/kvwin_test_support.h"

namespace {

using kvwin::test::PumpUntil;
using kvwin::test::RecordingWnd;

bool RealClick(int x, int y) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(x),
                                              QString::number(y), QStringLiteral("sleep"), QStringLiteral("0.2"),
                                              QStringLiteral("click"), QStringLiteral("1")});
    return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
}

TEST(ClickThrough, ARealClickPassesALayeredTransparentWindowAlsoWhenMadeTopmost) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs a real X server";
    for (const bool madeTopmost : {false, true}) {
        SCOPED_TRACE(madeTopmost ? "made topmost after it showed" : "as made");
        RecordingWnd below;
        ASSERT_TRUE(below.CreateEx(0, L"ClickBelow", L"ClickBelow", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr));
        RecordingWnd overlay;
        // Owned by the window below, as a movie window is by its page.
        ASSERT_TRUE(overlay.CreateEx(WS_EX_LAYERED | WS_EX_TRANSPARENT, L"ClickOverlay", L"", WS_POPUP | WS_VISIBLE, 100,
                                     100, 300, 200, below.GetSafeHwnd()));
        if (madeTopmost) overlay.SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        kvwin::test::PumpFor(500);   // both are mapped and stacked
        below.LogOnly({WM_LBUTTONDOWN});
        overlay.LogOnly({WM_LBUTTONDOWN});
        below.Log().clear();
        overlay.Log().clear();
        // A point of its own each time: the pointer must move for the click to follow.
        ASSERT_TRUE(RealClick(madeTopmost ? 300 : 200, 200)) << "xdotool is missing or failed";
        EXPECT_TRUE(PumpUntil([&] { return !below.Log().empty(); }, 5000)) << "the overlay took the click";
        EXPECT_TRUE(overlay.Log().empty());

    }
}

}  // namespace
