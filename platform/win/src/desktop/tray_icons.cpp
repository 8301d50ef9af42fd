// Shell_NotifyIcon on QSystemTrayIcon: one icon per (window, id), owned by the
// application object, its clicks posted to the window as the callback message.
#include "desktop/tray_icons.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>

#include <atomic>
#include <map>
#include <utility>

#include "core/gui_thread_call.h"
#include "desktop/icons.h"
#include "kvwin/messages.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"

namespace {

std::atomic<bool> g_assumeNotificationArea{false};

struct TrayEntry {
    QPointer<QSystemTrayIcon> icon;
    UINT callbackMessage = 0;
};

// GUI thread only.
std::map<std::pair<HWND, UINT>, TrayEntry>& Entries() {
    static std::map<std::pair<HWND, UINT>, TrayEntry> entries;
    return entries;
}

// The mouse message a click stands for, as the callback's lParam.
LPARAM MouseMessageOf(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::DoubleClick:
        return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::Context:
        return WM_RBUTTONUP;
    case QSystemTrayIcon::MiddleClick:
        return WM_MBUTTONUP;
    default:
        return WM_LBUTTONUP;
    }
}

void Remove(const std::pair<HWND, UINT>& key) {
    auto it = Entries().find(key);
    if (it == Entries().end()) return;
    if (it->second.icon) {
        it->second.icon->hide();
        it->second.icon->deleteLater();
    }
    Entries().erase(it);
}

void Apply(QSystemTrayIcon& icon, TrayEntry& entry, const NOTIFYICONDATAW& data) {
    if (data.uFlags & NIF_MESSAGE) entry.callbackMessage = data.uCallbackMessage;
    if (data.uFlags & NIF_ICON) icon.setIcon(QIcon(QPixmap::fromImage(kvwin::detail::ImageOfIcon(data.hIcon))));
    if (data.uFlags & NIF_TIP) {
        const size_t length = wcsnlen(data.szTip, sizeof data.szTip / sizeof data.szTip[0]);
        icon.setToolTip(QString::fromWCharArray(data.szTip, static_cast<qsizetype>(length)));
    }
}

// Icons still added when the application ends go first: the application deletes every
// widget on its way out, the icon's own among them, and an icon deleted after that
// would delete its widget a second time.
void RemoveAllIcons() {
    while (!Entries().empty()) {
        auto it = Entries().begin();
        delete it->second.icon.data();
        Entries().erase(it);
    }
}

BOOL NotifyOnGuiThread(DWORD message, const NOTIFYICONDATAW& data) {
    const std::pair<HWND, UINT> key{data.hWnd, data.uID};
    auto it = Entries().find(key);
    if (it != Entries().end() && !it->second.icon) {
        Entries().erase(it);   // the application took it with it
        it = Entries().end();
    }
    switch (message) {
    case NIM_ADD: {
        if (it != Entries().end() || !::IsWindow(data.hWnd)) return FALSE;
        if (!QSystemTrayIcon::isSystemTrayAvailable() && !g_assumeNotificationArea.load()) return FALSE;
        static const bool cleanupRegistered = [] {
            qAddPostRoutine(&RemoveAllIcons);
            return true;
        }();
        (void)cleanupRegistered;
        auto* icon = new QSystemTrayIcon(QApplication::instance());
        TrayEntry& entry = Entries()[key];
        entry.icon = icon;
        Apply(*icon, entry, data);
        QObject::connect(icon, &QSystemTrayIcon::activated, icon, [key](QSystemTrayIcon::ActivationReason reason) {
            auto found = Entries().find(key);
            if (found == Entries().end()) return;
            if (!::IsWindow(key.first)) {
                Remove(key);   // its window is gone, as the desktop would find on the next hover
                return;
            }
            ::PostMessage(key.first, found->second.callbackMessage, key.second, MouseMessageOf(reason));
        });
        icon->show();
        return TRUE;
    }
    case NIM_MODIFY:
        if (it == Entries().end()) return FALSE;
        Apply(*it->second.icon, it->second, data);
        return TRUE;
    case NIM_DELETE:
        if (it == Entries().end()) return FALSE;
        Remove(key);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

BOOL Shell_NotifyIcon(DWORD message, const NOTIFYICONDATAW* data) {
    if (!data) return FALSE;
    BOOL done = FALSE;
    kvwin::detail::CallOnGuiThread([&] { done = NotifyOnGuiThread(message, *data); });
    return done;
}

namespace kvwin::detail {

void AssumeNotificationAreaForTests(bool assume) { g_assumeNotificationArea = assume; }

QSystemTrayIcon* TrayIconOf(HWND window, UINT id) {
    auto it = Entries().find({window, id});
    return it == Entries().end() ? nullptr : it->second.icon.data();
}

}  // namespace kvwin::detail
