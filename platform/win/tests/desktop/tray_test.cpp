// Tray icons: added, changed and removed per (window, id), clicks posted to the window as
// its callback message, from the GUI thread and from workers alike.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QSystemTrayIcon>

#include <atomic>
#include <cstdlib>
#include <cwchar>

#include "desktop/tray_icons.h"
#include "karvo/worker_thread.h"
#include "kvwin/messages.h"
#include "kvwin/styles.h"
#include "kvwin/tray.h"
#include "support/kvwin_test_support.h"

namespace {

using kvwin::test::PumpUntil;
using kvwin::test::RecordingWnd;

// Lies above WM_USER, in the range left to a window's own messages, so it cannot be mistaken for a
// system message in the log.
constexpr UINT kTrayNotify = WM_USER + 4131;

// Draws a plain red square, encodes it as PNG in memory and loads it from those bytes. The single
// colour lets a test recognise the picture again by one pixel. The caller destroys the handle.
HICON TestIcon() {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    image.save(&buffer, "PNG");
    return kvwin::LoadIconData(png.constData(), static_cast<size_t>(png.size()));
}

NOTIFYICONDATAW IconData(HWND window, UINT id, HICON icon, const wchar_t* tip) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = id;
    // The flags name the fields that count: the callback message, the icon and the tip.
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kTrayNotify;
    data.hIcon = icon;
    // Copies at most 127 units. The structure starts zeroed, so the last of the 128 stays as the
    // terminator even for a longer tip.
    std::wcsncpy(data.szTip, tip, 127);
    return data;
}

class TrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.CreateEx(0, L"TrayOwner", L"TrayOwner", WS_POPUP, 0, 0, 50, 50, nullptr));
        // Only the callback message is logged, so whatever creating the window sent does not count
        // as a click.
        window.LogOnly({kTrayNotify});
        icon = TestIcon();
        ASSERT_NE(icon, nullptr);
    }
    void TearDown() override { DestroyIcon(icon); }

    RecordingWnd window;
    HICON icon = nullptr;
};

TEST_F(TrayTest, WithoutANotificationAreaTheProgramGoesOnWithoutItsIcon) {
    if (QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "this desktop has a notification area";
    // Other tests here switch the assumption on and do not switch it back, so this one sets it
    // itself and does not depend on the order of the tests.
    kvwin::detail::AssumeNotificationAreaForTests(false);
    NOTIFYICONDATAW data = IconData(window.GetSafeHwnd(), 140, icon, L"Karvona 2012");
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &data));
    // The failed add must leave no entry behind, so there is nothing to delete either.
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &data));
}

TEST_F(TrayTest, AddsChangesAndRemovesOneIconPerWindowAndId) {
    kvwin::detail::AssumeNotificationAreaForTests();
    const HWND hwnd = window.GetSafeHwnd();
    NOTIFYICONDATAW data = IconData(hwnd, 140, icon, L"Karvona 2012");
    NOTIFYICONDATAW other = IconData(hwnd, 150, icon, L"Other");
    // A made-up handle that stands for no window, so adding an icon for it must be refused.
    NOTIFYICONDATAW nowhere = IconData(reinterpret_cast<HWND>(0x7FFF0001), 140, icon, L"Nowhere");

    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &nowhere));
    // Comes before the first add: a change does not create a missing icon.
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &data));
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &data));   // the same icon twice
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &other));

    QSystemTrayIcon* shown = kvwin::detail::TrayIconOf(hwnd, 140);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->toolTip(), QString::fromUtf8("Karvona 2012"));
    EXPECT_FALSE(shown->icon().isNull());
    // The middle pixel of the 16 by 16 picture shows that the given image arrived, not merely some
    // icon.
    EXPECT_EQ(shown->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));

    // A tip of the full 128 units without its terminator stays within the field.
    NOTIFYICONDATAW tip = data;
    // With only this flag set, the change concerns the tip alone.
    tip.uFlags = NIF_TIP;
    std::wmemset(tip.szTip, L'x', 128);
    EXPECT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &tip));
    // The pointer was fetched before the change, so reading the new tip through it shows that the
    // existing icon was updated, not replaced.
    EXPECT_EQ(shown->toolTip(), QString(128, QLatin1Char('x')));

    EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &data));
    EXPECT_EQ(kvwin::detail::TrayIconOf(hwnd, 140), nullptr);
    // Both icons belong to the same window, so the id alone must tell them apart. The pointer to
    // the removed icon is not used after this.
    EXPECT_NE(kvwin::detail::TrayIconOf(hwnd, 150), nullptr);
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &data));
    // The login window adds its icon again after a log-off.
    EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &data));
    EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &other));
    // A message that is none of the NIM_ values is refused.
    EXPECT_FALSE(Shell_NotifyIcon(0x77, &data));
}

TEST_F(TrayTest, ClicksArePostedToTheWindowAsItsCallbackMessage) {
    kvwin::detail::AssumeNotificationAreaForTests();
    const HWND hwnd = window.GetSafeHwnd();
    NOTIFYICONDATAW data = IconData(hwnd, 150, icon, L"Karvona 2012");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    QSystemTrayIcon* shown = kvwin::detail::TrayIconOf(hwnd, 150);
    ASSERT_NE(shown, nullptr);

    // Pairs each reason Qt gives for an activation with the mouse message the window should find
    // in lParam.
    const struct {
        QSystemTrayIcon::ActivationReason reason;
        LPARAM mouse;
    } clicks[] = {
        {QSystemTrayIcon::DoubleClick, WM_LBUTTONDBLCLK},
        {QSystemTrayIcon::Context, WM_RBUTTONUP},
        {QSystemTrayIcon::Trigger, WM_LBUTTONUP},
        {QSystemTrayIcon::MiddleClick, WM_MBUTTONUP},
    };
    for (const auto& click : clicks) {
        // Emptied for each click, so the first entry is the one this click caused.
        window.Log().clear();
        // Raises Qt's signal directly, so no real pointer or notification area is needed.
        emit shown->activated(click.reason);
        ASSERT_TRUE(PumpUntil([&] { return !window.Log().empty(); }, 5000));
        // wParam carries the icon's id and lParam the mouse message: a Context activation gives
        // 150 and WM_RBUTTONUP. The extra parentheses keep the macro from splitting the braces at
        // their commas.
        EXPECT_EQ(window.Log().front(), (kvwin::test::Seen{hwnd, kTrayNotify, 150, click.mouse}));
    }
    // A click after the window is gone removes the icon and posts nothing.
    window.DestroyWindow();
    emit shown->activated(QSystemTrayIcon::DoubleClick);
    // No events are handled in between, so the icon must be gone by the time the signal returns.
    EXPECT_EQ(kvwin::detail::TrayIconOf(hwnd, 150), nullptr);
}

TEST_F(TrayTest, WorkersAddAndRemoveIconsThroughTheGuiThread) {
    kvwin::detail::AssumeNotificationAreaForTests();
    const HWND hwnd = window.GetSafeHwnd();
    // -1 is neither TRUE nor FALSE and marks a call that has not returned.
    std::atomic<int> added{-1}, removed{-1};
    karvo::WorkerThread worker;
    worker.Start([&] {
        NOTIFYICONDATAW data = IconData(hwnd, 140, icon, L"Karvona 2012");
        added = Shell_NotifyIcon(NIM_ADD, &data);
        removed = Shell_NotifyIcon(NIM_DELETE, &data);
    });
    // removed is written after added, so waiting for it covers both. Events must be handled before
    // the join, because the worker's calls need the GUI thread.
    ASSERT_TRUE(PumpUntil([&] { return removed.load() != -1; }, 5000));
    worker.Join();
    EXPECT_EQ(added.load(), TRUE);
    EXPECT_EQ(removed.load(), TRUE);
}

// A program may end with its icon still there; it ends cleanly all the same (the X test
// runs this where the icon is really embedded, and checks the program's exit).
TEST_F(TrayTest, AnIconLeftAtTheEndGoesWithTheProgram) {
    // A real notification area is used where there is one; otherwise the assumption lets the add
    // succeed all the same.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) kvwin::detail::AssumeNotificationAreaForTests();
    NOTIFYICONDATAW data = IconData(window.GetSafeHwnd(), 150, icon, L"Karvona 2012");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    kvwin::test::PumpFor(200);
}

// On a desktop with a notification area (the X test starts one), a real double click and
// a real right click on the icon reach the window.
TEST_F(TrayTest, RealClicksOnTheDesktopsIconReachTheWindow) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // With the variable set, a missing area is a failure. Without it the test is skipped, so a
        // broken setup does not pass as a skip.
        if (std::getenv("KVWIN_TRAY_HOST")) FAIL() << "the desktop's notification area is missing";
        GTEST_SKIP() << "this desktop has no notification area";
    }
    // Drops an assumption left by an earlier test, so that the add relies on the real area.
    kvwin::detail::AssumeNotificationAreaForTests(false);
    const HWND hwnd = window.GetSafeHwnd();
    NOTIFYICONDATAW data = IconData(hwnd, 140, icon, L"Karvona 2012");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    QSystemTrayIcon* shown = kvwin::detail::TrayIconOf(hwnd, 140);
    ASSERT_NE(shown, nullptr);
    // The X test's notification area stands at the screen's top right.
    ASSERT_TRUE(PumpUntil([&] { return shown->geometry().x() > 0; }, 5000)) << "the icon was not embedded";
    kvwin::test::PumpFor(300);   // the area lays its icons out anew
    // Read only after the wait, since an earlier position could be out of date by the time of the
    // click.
    const QPoint at = shown->geometry().center();

    // Moves the real pointer to the icon, pauses, then presses the button the given number of
    // times, 80 ms apart: "1" and "2" make a left double click, "3" and "1" a single right click.
    auto click = [&](const char* button, const char* repeat) {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                                  QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"), QStringLiteral("--repeat"),
                                                  QLatin1String(repeat), QStringLiteral("--delay"), QStringLiteral("80"),
                                                  QLatin1String(button)});
        // This blocks the GUI thread, so the clicks are handled only in the PumpUntil that
        // follows. A timeout or a non-zero exit code gives false.
        return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
    };
    // Searches the whole log, because a real double click may post other mouse messages before the
    // one looked for.
    auto seen = [&](LPARAM mouse) {
        for (const kvwin::test::Seen& entry : window.Log()) {
            if (entry.wParam == 140 && entry.lParam == mouse) return true;
        }
        return false;
    };
    window.Log().clear();
    ASSERT_TRUE(click("1", "2")) << "xdotool is missing or failed";
    EXPECT_TRUE(PumpUntil([&] { return seen(WM_LBUTTONDBLCLK); }, 5000));

    ASSERT_TRUE(click("3", "1"));
    EXPECT_TRUE(PumpUntil([&] { return seen(WM_RBUTTONUP); }, 5000));
    EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &data));
}

}  // namespace
