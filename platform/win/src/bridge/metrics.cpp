/*
 * Answers GetSystemMetrics from atomics that a call on the GUI thread first refreshes from Qt's
 * screens, so other threads get the sizes last read there, or 0 before the first such call.
 */
#include "kvwin/metrics.h"

#include <QGuiApplication>
#include <QScreen>

#include <atomic>

#include "bridge/host_lifecycle.h"

namespace {

// Screen sizes as the GUI thread last read them; other threads read these.
std::atomic<int> g_screenWidth{0};
std::atomic<int> g_screenHeight{0};
std::atomic<int> g_virtualWidth{0};
std::atomic<int> g_virtualHeight{0};
std::atomic<int> g_screenCount{0};

void RefreshScreens() {
    if (!kvwin::detail::IsGuiThread()) return;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    g_screenWidth = screen->geometry().width();
    g_screenHeight = screen->geometry().height();
    // The virtual geometry spans the screens of one desktop: two of 1920x1080 side by side give
    // 3840 by 1080, while the primary width stays 1920.
    g_virtualWidth = screen->virtualGeometry().width();
    g_virtualHeight = screen->virtualGeometry().height();
    g_screenCount = static_cast<int>(QGuiApplication::screens().size());
}

}  // namespace

int GetSystemMetrics(int index) {
    RefreshScreens();
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
        return g_screenWidth;
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN:
        return g_screenHeight;
    case SM_CXVIRTUALSCREEN:
        return g_virtualWidth;
    case SM_CYVIRTUALSCREEN:
        return g_virtualHeight;
    case SM_CMONITORS:
        return g_screenCount;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    // Captions, borders and frames count as 0, the same answer an index not listed here gets.
    case SM_CYCAPTION:
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME:
    case SM_CXFRAME:
    case SM_CYFRAME:
    default:
        return 0;
    }
}
