// Display modes from the primary screen, and the screen saver held back through the
// freedesktop screen saver service on the session bus.
#include "kvwin/display.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/gui_thread_call.h"

namespace {

// The service answers at once when it is there; a hung bus must not hang the program.
constexpr int kScreenSaverCallMs = 1000;

std::mutex g_screenSaverLock;
bool g_heldBack = false;     // guarded by g_screenSaverLock
uint32_t g_inhibitCookie = 0;   // guarded by g_screenSaverLock; 0: the service holds nothing for us

bool ReadPrimaryMode(DEVMODEW* mode) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    std::memset(mode, 0, sizeof *mode);
    mode->dmSize = sizeof *mode;
    mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    mode->dmBitsPerPel = static_cast<DWORD>(screen->depth());
    mode->dmPelsWidth = static_cast<DWORD>(screen->geometry().width());
    mode->dmPelsHeight = static_cast<DWORD>(screen->geometry().height());
    mode->dmDisplayFrequency = static_cast<DWORD>(std::lround(screen->refreshRate()));
    const QString name = screen->name().left(31);
    name.toWCharArray(mode->dmDeviceName);
    return true;
}

// One call to the service; its reply, or an error after kScreenSaverCallMs. A plain
// method call: an interface object would first ask the service to describe itself, with
// a wait of its own that no time-out here shortens.
QDBusMessage CallScreenSaver(QDBusConnection& bus, const QString& method, const QList<QVariant>& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                                       QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                       QStringLiteral("org.freedesktop.ScreenSaver"), method);
    call.setArguments(arguments);
    return bus.call(call, QDBus::Block, kScreenSaverCallMs);
}

// Under g_screenSaverLock.
void Inhibit(bool hold) {
    // Without a session bus of its own, Qt would try to start one.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    if (hold && g_inhibitCookie == 0) {
        const QDBusMessage reply = CallScreenSaver(
            bus, QStringLiteral("Inhibit"), {QCoreApplication::applicationName(), QStringLiteral("Singing")});
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1) {
            g_inhibitCookie = reply.arguments().at(0).toUInt();
        }
    } else if (!hold && g_inhibitCookie != 0) {
        CallScreenSaver(bus, QStringLiteral("UnInhibit"), {g_inhibitCookie});
        g_inhibitCookie = 0;
    }
}

}  // namespace

BOOL EnumDisplaySettings(const wchar_t* /*device*/, DWORD modeNumber, DEVMODEW* mode) {
    if (!mode || (modeNumber != 0 && modeNumber != ENUM_CURRENT_SETTINGS)) return FALSE;
    if (!QGuiApplication::instance()) return FALSE;
    bool read = false;
    kvwin::detail::CallOnGuiThread([&] { read = ReadPrimaryMode(mode); });
    return read ? TRUE : FALSE;
}

BOOL SystemParametersInfo(UINT action, UINT value, void* parameter, UINT /*winIni*/) {
    std::lock_guard<std::mutex> lock(g_screenSaverLock);
    switch (action) {
    case SPI_GETSCREENSAVEACTIVE:
        if (!parameter) return FALSE;
        *static_cast<BOOL*>(parameter) = g_heldBack ? FALSE : TRUE;
        return TRUE;
    case SPI_SETSCREENSAVEACTIVE:
        g_heldBack = value == 0;
        if (QCoreApplication::instance()) Inhibit(g_heldBack);
        return TRUE;
    default:
        return FALSE;
    }
}
