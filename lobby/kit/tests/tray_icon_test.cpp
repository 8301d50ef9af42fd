// The lobby's tray icon and its menus through the window layer's desktop services, and the
// movie window of the login wait (a window that exists and shows nothing).
#include "lobbykit/tray_icon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include "kvwin/menu.h"
#include "kvwin/messages.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "lobbykit/lobby_kit.h"
#include "support/kvwin_test_support.h"
#include "uikit/flash_window.h"

namespace {

using kvwin::test::PumpUntil;
using kvwin::test::RecordingWnd;

// Chooses the item of the menu that opens next (empty text: closes it), and notes which
// item is the default.
void ChooseWhenOpen(const QString& text, QString* defaultText) {
    auto* poll = new QTimer(QApplication::instance());
    QObject::connect(poll, &QTimer::timeout, poll, [poll, text, defaultText] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        if (defaultText != nullptr && menu->defaultAction() != nullptr) *defaultText = menu->defaultAction()->text();
        for (QAction* action : menu->actions()) {
            if (text.isEmpty() || action->text() != text) continue;
            const QPoint at = menu->actionGeometry(action).center();
            kvwin::test::SendMouse(menu, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
            kvwin::test::SendMouse(menu, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
            kvwin::test::SendMouse(menu, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
            return;
        }
        menu->close();
    });
    poll->start(5);
}

class TrayIconTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterLobbyTrayMenus();
        ASSERT_TRUE(m_window.CreateEx(0, L"#32770", L"Karvona 2012", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr));
        m_window.LogOnly({WM_COMMAND, WM_NULL});
        m_window.Log().clear();
    }
    RecordingWnd m_window;
};

TEST_F(TrayIconTest, NotificationsOfTheIconRunItsMenu) {
    struct Case {
        UINT menu;
        UINT firstCommand;
    };
    for (const Case c : {Case{IDR_LOGIN_TRAY_MENU, 32780}, Case{IDR_MAIN_TRAY_MENU, 32774}}) {
        SCOPED_TRACE(c.menu);
        CTrayIcon tray;
        // The icon shows when the desktop has a notification area; the window works either way.
        tray.Create(m_window.GetSafeHwnd(), nullptr, c.menu);
        m_window.Log().clear();
        EXPECT_EQ(tray.OnTrayNotification(c.menu + 1, WM_LBUTTONDBLCLK), 0);   // another icon
        EXPECT_EQ(tray.OnTrayNotification(c.menu, WM_MOUSEMOVE), 1);
        EXPECT_TRUE(m_window.Log().empty());
        // A double click sends the first item's command.
        EXPECT_EQ(tray.OnTrayNotification(c.menu, WM_LBUTTONDBLCLK), 1);
        ASSERT_EQ(m_window.Log().size(), 1u);
        EXPECT_EQ(m_window.Log()[0].message, UINT(WM_COMMAND));
        EXPECT_EQ(LOWORD(m_window.Log()[0].wParam), c.firstCommand);
    }
}

TEST_F(TrayIconTest, RightClickShowsTheMenuWithItsFirstItemAsDefault) {
    CTrayIcon tray;
    tray.Create(m_window.GetSafeHwnd(), nullptr, IDR_LOGIN_TRAY_MENU);
    QString defaultText;
    ChooseWhenOpen(QString::fromUtf8("退出"), &defaultText);
    EXPECT_EQ(tray.OnTrayNotification(IDR_LOGIN_TRAY_MENU, WM_RBUTTONUP), 1);
    ASSERT_TRUE(PumpUntil([&] { return m_window.Log().size() >= 2; }, 5000));
    EXPECT_EQ(defaultText, QString::fromUtf8("显示面板"));
    bool exitChosen = false;
    bool nullPosted = false;
    for (const kvwin::test::Seen& seen : m_window.Log()) {
        exitChosen |= seen.message == WM_COMMAND && LOWORD(seen.wParam) == 32781;
        nullPosted |= seen.message == WM_NULL;
    }
    EXPECT_TRUE(exitChosen);
    EXPECT_TRUE(nullPosted);
}

TEST_F(TrayIconTest, IconNeedsAWindowAndAMenu) {
    CTrayIcon orphan;
    EXPECT_FALSE(orphan.Create(nullptr, nullptr, IDR_LOGIN_TRAY_MENU));
    EXPECT_FALSE(orphan.IsAdded());
    orphan.RemoveIcon();   // nothing to remove
    CTrayIcon noMenu;
    noMenu.Create(m_window.GetSafeHwnd(), nullptr, 77);
    EXPECT_EQ(noMenu.OnTrayNotification(77, WM_LBUTTONDBLCLK), 0);
    EXPECT_EQ(noMenu.OnTrayNotification(77, WM_RBUTTONUP), 0);
    // Removed and added again, as the login window does after a log off.
    CTrayIcon tray;
    if (tray.Create(m_window.GetSafeHwnd(), nullptr, IDR_LOGIN_TRAY_MENU)) {
        tray.RemoveIcon();
        EXPECT_FALSE(tray.IsAdded());
        EXPECT_TRUE(tray.AddAgain());
        EXPECT_TRUE(tray.IsAdded());
    }
}

TEST_F(TrayIconTest, MovieWindowExistsShowsNothingAndIsReplaced) {
    HWND movie = nullptr;
    const RECT place{100, 100, 300, 250};
    CreateFlashWindow(place, m_window.GetSafeHwnd(), movie, L"./Data/Flash/wait.swf");
    ASSERT_NE(movie, nullptr);
    EXPECT_TRUE(::IsWindow(movie));
    EXPECT_EQ(FlashWindowMovie(movie), L"./Data/Flash/wait.swf");
    const HWND first = movie;
    CreateFlashWindow(place, m_window.GetSafeHwnd(), movie, L"./Data/Flash/other.swf");
    EXPECT_FALSE(::IsWindow(first));   // the holder's earlier window is gone
    EXPECT_TRUE(::IsWindow(movie));
    m_window.DestroyWindow();   // the movie window goes with its owner
    EXPECT_FALSE(::IsWindow(movie));
}

}  // namespace
