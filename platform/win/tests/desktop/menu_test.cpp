// Pop-up menus: built in code or from a registered template, changed by command or
// position, and shown by the GUI thread where the choice comes back as a command id or a
// posted WM_COMMAND.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <atomic>
#include <functional>

#include "karvo/worker_thread.h"
#include "kvwin/menu.h"
#include "kvwin/messages.h"
#include "kvwin/styles.h"
#include "support/kvwin_test_support.h"

namespace {

using kvwin::test::PumpUntil;
using kvwin::test::RecordingWnd;

// The tray menu of the main window, as the lobby registers it.
void RegisterTrayMenu() {
    kvwin::RegisterMenuTemplate(140, {{L"Tray",
                                       0,
                                       MF_STRING,
                                       {{L"打开主面板", 32771, MF_STRING, {}},
                                        {L"", 0, MF_SEPARATOR, {}},
                                        {L"More", 0, MF_STRING, {{L"Inner", 32790, MF_STRING, {}}}},
                                        {L"退出", 32772, MF_STRING, {}}}}});
}

// Once a menu is open on the GUI thread, clicks the item with the text (or, for an empty
// text, closes the menu); the menu it found is reported.
void ChooseWhenOpen(const QString& text, std::function<void(QMenu*)> seen = {}) {
    auto* poll = new QTimer(QApplication::instance());
    QObject::connect(poll, &QTimer::timeout, poll, [poll, text, seen] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        if (seen) seen(menu);
        if (text.isEmpty()) {
            menu->close();
            return;
        }
        for (QAction* action : menu->actions()) {
            if (action->text() != text) continue;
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

TEST(Menu, TemplatesBuildFreshMenusThatChangeByCommandOrPosition) {
    EXPECT_EQ(kvwin::LoadMenu(999), nullptr);
    RegisterTrayMenu();
    const HMENU bar = kvwin::LoadMenu(140);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 1);
    EXPECT_EQ(GetMenuItemID(bar, 0), static_cast<UINT>(-1));   // a submenu
    const HMENU tray = GetSubMenu(bar, 0);
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(GetMenuItemCount(tray), 4);
    // The tray's double click runs the first item of the first popup.
    EXPECT_EQ(GetMenuItemID(tray, 0), 32771u);
    EXPECT_EQ(GetMenuItemID(tray, 1), 0u);   // a separator
    EXPECT_EQ(GetMenuItemID(tray, 9), static_cast<UINT>(-1));
    EXPECT_EQ(GetSubMenu(tray, 0), nullptr);

    EXPECT_TRUE(SetMenuDefaultItem(tray, 0, TRUE));
    EXPECT_FALSE(SetMenuDefaultItem(tray, 4711, FALSE));
    EXPECT_EQ(CheckMenuItem(tray, 32772, MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(CheckMenuItem(tray, 3, MF_BYPOSITION | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(tray, 4711, MF_CHECKED), static_cast<DWORD>(-1));
    EXPECT_EQ(EnableMenuItem(tray, 32771, MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(tray, 32771, MF_ENABLED), static_cast<BOOL>(MF_GRAYED));

    // Each load is a menu of its own; destroying one takes its submenus and nothing else.
    const HMENU second = kvwin::LoadMenu(140);
    ASSERT_NE(second, bar);
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_EQ(GetMenuItemCount(tray), -1);
    EXPECT_FALSE(DestroyMenu(bar));
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(second, 0)), 4);
    EXPECT_FALSE(AppendMenu(second, MF_POPUP, reinterpret_cast<UINT_PTR>(second), L"Itself"));
    EXPECT_FALSE(AppendMenu(second, MF_POPUP, reinterpret_cast<UINT_PTR>(bar), L"Gone"));
    EXPECT_TRUE(DestroyMenu(second));
}

TEST(Menu, TrackPopupMenuReturnsOrPostsTheChosenCommand) {
    RecordingWnd window;
    ASSERT_TRUE(window.CreateEx(0, L"MenuOwner", L"MenuOwner", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, nullptr));
    window.LogOnly({WM_COMMAND});
    window.Log().clear();   // what creation and showing sent
    const HMENU menu = CreatePopupMenu();
    ASSERT_TRUE(AppendMenu(menu, MF_STRING, 32771, L"打开主面板"));
    ASSERT_TRUE(AppendMenu(menu, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenu(menu, MF_STRING | MF_GRAYED, 32773, L"Grey"));
    ASSERT_TRUE(AppendMenu(menu, MF_STRING, 32772, L"退出"));
    ASSERT_TRUE(SetMenuDefaultItem(menu, 32772, FALSE));

    QString defaultText;
    bool greyEnabled = true;
    ChooseWhenOpen(QString::fromUtf8("退出"), [&](QMenu* shown) {
        defaultText = shown->defaultAction() ? shown->defaultAction()->text() : QString();
        for (QAction* action : shown->actions()) {
            if (action->text() == QLatin1String("Grey")) greyEnabled = action->isEnabled();
        }
    });
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 20, 20, 0, window.GetSafeHwnd(), nullptr), 32772);
    EXPECT_EQ(defaultText, QString::fromUtf8("退出"));
    EXPECT_FALSE(greyEnabled);
    EXPECT_TRUE(window.Log().empty());

    // Without TPM_RETURNCMD the choice arrives as a posted command.
    ChooseWhenOpen(QString::fromUtf8("打开主面板"));
    EXPECT_TRUE(TrackPopupMenu(menu, TPM_BOTTOMALIGN | TPM_RIGHTBUTTON, 20, 200, 0, window.GetSafeHwnd(), nullptr));
    ASSERT_TRUE(PumpUntil([&] { return !window.Log().empty(); }, 5000));
    EXPECT_EQ(window.Log().front().wParam, 32771u);

    // Dismissed: nothing chosen, nothing posted; a stale menu is not shown at all.
    window.Log().clear();
    ChooseWhenOpen(QString());
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 20, 20, 0, window.GetSafeHwnd(), nullptr), 0);
    DestroyMenu(menu);
    EXPECT_FALSE(TrackPopupMenu(menu, TPM_RETURNCMD, 20, 20, 0, window.GetSafeHwnd(), nullptr));
    kvwin::test::PumpFor(20);
    EXPECT_TRUE(window.Log().empty());
}

TEST(Menu, AWindowDestroyedWhileItsMenuIsOpenEndsTheMenu) {
    RecordingWnd window;
    ASSERT_TRUE(window.CreateEx(0, L"MenuOwner", L"MenuOwner", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, nullptr));
    const HMENU menu = CreatePopupMenu();
    ASSERT_TRUE(AppendMenu(menu, MF_STRING, 32771, L"Open"));
    // As a close that another program posts, handled while the menu is open.
    auto* destroyer = new QTimer(QApplication::instance());
    QObject::connect(destroyer, &QTimer::timeout, destroyer, [destroyer, &window] {
        auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!shown || !shown->isVisible()) return;
        destroyer->stop();
        window.DestroyWindow();
    });
    destroyer->start(5);
    // Closes a menu that outlives its window, so a failure is a failed check, not a hang.
    auto* fallback = new QTimer(QApplication::instance());
    fallback->setSingleShot(true);
    QObject::connect(fallback, &QTimer::timeout, fallback, [] {
        if (auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget())) shown->close();
    });
    fallback->start(5000);
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 20, 20, 0, window.GetSafeHwnd(), nullptr), 0);
    EXPECT_EQ(window.GetSafeHwnd(), nullptr);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    delete destroyer;
    delete fallback;
    DestroyMenu(menu);
}

TEST(Menu, AWorkerTracksItsMenuThroughTheGuiThread) {
    RecordingWnd window;
    ASSERT_TRUE(window.CreateEx(0, L"MenuOwner", L"MenuOwner", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, nullptr));
    RegisterTrayMenu();
    std::atomic<int> chosen{-1};
    karvo::WorkerThread worker;
    const HWND hwnd = window.GetSafeHwnd();
    ChooseWhenOpen(QStringLiteral("More"));   // a submenu title chooses nothing
    worker.Start([&] {
        const HMENU bar = kvwin::LoadMenu(140);
        chosen = TrackPopupMenu(GetSubMenu(bar, 0), TPM_RETURNCMD, 5, 5, 0, hwnd, nullptr);
        DestroyMenu(bar);
    });
    auto* poll = new QTimer(QApplication::instance());
    QObject::connect(poll, &QTimer::timeout, poll, [] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) menu->close();
    });
    poll->start(200);   // closes whatever stays open after the click
    ASSERT_TRUE(PumpUntil([&] { return chosen.load() != -1; }, 5000));
    worker.Join();
    delete poll;
    EXPECT_EQ(chosen.load(), 0);
}

}  // namespace
