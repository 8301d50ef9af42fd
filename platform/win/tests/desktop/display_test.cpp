// Display facts and the screen saver: the primary screen's mode from any thread, and the
// screen saver held back through the desktop's service on a private session bus.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "karvo/worker_thread.h"
#include "kvwin/display.h"
#include "kvwin/styles.h"
#include "support/kvwin_test_support.h"

namespace {

using kvwin::test::PumpUntil;

// Compares the reported display mode with Qt's primary screen, then switches the screen saver off
// and on and checks both the remembered state and the D-Bus traffic. For the latter a private
// dbus-daemon is started, its address goes into the environment, and a fake service records what
// it is asked. The service lives on its own thread, so its records are read under a lock. The bus
// and the service have to be up before the first call that holds the screen saver back. The last
// test removes the address and expects the same answers without a service.
TEST(DisplaySettings, ThePrimaryScreensModeIsTheOnlyOne) {
    kvwin::test::RecordingWnd window;   // a program with its windows, whose workers ask too
    ASSERT_TRUE(window.CreateEx(0, L"Display", L"Display", WS_POPUP, 0, 0, 10, 10, nullptr));
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    DEVMODEW current{}, first{}, none{};
    ASSERT_TRUE(EnumDisplaySettings(nullptr, ENUM_CURRENT_SETTINGS, &current));
    EXPECT_EQ(current.dmPelsWidth, static_cast<DWORD>(screen->geometry().width()));
    EXPECT_EQ(current.dmPelsHeight, static_cast<DWORD>(screen->geometry().height()));
    EXPECT_EQ(current.dmBitsPerPel, static_cast<DWORD>(screen->depth()));
    // Only these three bits are compared; the mode may report further fields as valid.
    EXPECT_EQ(current.dmFields & (DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL), DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL);
    // On a screen of known size (Xvfb's), the mode is that screen's.
    if (const char* expected = std::getenv("KVWIN_EXPECT_SCREEN")) {
        // Holds width, height and depth as in 1280x1024x24. Three 32-bit numbers of up to ten
        // digits, two separators and the end mark need 33 characters.
        char seen[48];
        std::snprintf(seen, sizeof seen, "%lux%lux%lu", static_cast<unsigned long>(current.dmPelsWidth),
                      static_cast<unsigned long>(current.dmPelsHeight), static_cast<unsigned long>(current.dmBitsPerPel));
        EXPECT_STREQ(seen, expected);
    }
    // Index 0 is the first entry of the mode list and must match the current mode; index 1 is
    // already past its end.
    ASSERT_TRUE(EnumDisplaySettings(nullptr, 0, &first));
    EXPECT_EQ(first.dmPelsWidth, current.dmPelsWidth);
    EXPECT_FALSE(EnumDisplaySettings(nullptr, 1, &none));   // the list ends
    EXPECT_FALSE(EnumDisplaySettings(nullptr, 0, nullptr));

    std::atomic<DWORD> workerWidth{0};
    karvo::WorkerThread worker;
    worker.Start([&] {
        DEVMODEW mode{};
        // Stored only on success, so a width of 0 means that the worker has no answer yet.
        if (EnumDisplaySettings(nullptr, ENUM_CURRENT_SETTINGS, &mode)) workerWidth = mode.dmPelsWidth;
    });
    // Pumps while the worker asks, so the query can be served even if it has to be passed to this
    // thread.
    ASSERT_TRUE(PumpUntil([&] { return workerWidth.load() != 0; }, 5000));
    worker.Join();
    EXPECT_EQ(workerWidth.load(), current.dmPelsWidth);
}

// The desktop's screen saver service, as far as the layer speaks to it.
class FakeScreenSaver : public QDBusVirtualObject {
public:
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Calls arrive on the service's thread while the test reads the records from its own.
        std::lock_guard<std::mutex> lock(m_lock);
        if (message.member() == QLatin1String("Inhibit") && message.arguments().size() == 2) {
            // Inhibit takes the program's name first and the reason second; the reason is what is
            // kept.
            inhibits.push_back(message.arguments().at(1).toString());
            // The cookie has to go out as an unsigned integer, hence the u. UnInhibit must bring
            // the same 77 back.
            connection.send(message.createReply(QVariant::fromValue(77u)));
            return true;
        }
        if (message.member() == QLatin1String("UnInhibit") && message.arguments().size() == 1) {
            released.push_back(message.arguments().at(0).toUInt());
            connection.send(message.createReply());
            return true;
        }
        // Tells Qt that the call was not handled, so the caller gets an error reply instead of
        // waiting.
        return false;
    }
    QString introspect(const QString&) const override { return {}; }

    size_t Inhibits() {
        std::lock_guard<std::mutex> lock(m_lock);
        return inhibits.size();
    }
    std::vector<uint> Released() {
        std::lock_guard<std::mutex> lock(m_lock);
        return released;
    }

private:
    std::mutex m_lock;
    std::vector<QString> inhibits;   // the reasons given
    std::vector<uint> released;      // the cookies given back
};

TEST(ScreenSaver, IsHeldBackThroughTheDesktopsServiceAndLetGo) {
    QProcess bus;
    // The daemon stays in the foreground so that QProcess can end it later, and it prints its
    // address to standard output, where readLine picks it up.
    bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    ASSERT_TRUE(bus.waitForStarted(5000)) << "dbus-daemon is missing";
    ASSERT_TRUE(bus.waitForReadyRead(5000));
    const QByteArray address = bus.readLine().trimmed();
    ASSERT_FALSE(address.isEmpty());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);

    // The service answers from a thread of its own, as another program would.
    QThread serviceThread;
    serviceThread.start();
    FakeScreenSaver service;
    // Moved before it is registered, so that calls from the bus are dispatched on the service's
    // thread even while this one waits for a reply.
    service.moveToThread(&serviceThread);
    QDBusConnection serviceBus = QDBusConnection::connectToBus(QString::fromLatin1(address), QStringLiteral("fake-screensaver"));
    ASSERT_TRUE(serviceBus.isConnected());
    ASSERT_TRUE(serviceBus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    ASSERT_TRUE(serviceBus.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &service));

    BOOL active = FALSE;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
    EXPECT_TRUE(active);
    // Asking twice must cost the service a single Inhibit, so that one request to turn the screen
    // saver on again is enough to release it.
    EXPECT_TRUE(SystemParametersInfo(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0));
    EXPECT_TRUE(SystemParametersInfo(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0));   // held once
    ASSERT_TRUE(SystemParametersInfo(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
    EXPECT_FALSE(active);
    EXPECT_EQ(service.Inhibits(), 1u);
    EXPECT_TRUE(SystemParametersInfo(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0));
    // Exactly one release, carrying the cookie that the service handed out.
    EXPECT_EQ(service.Released(), std::vector<uint>{77u});
    ASSERT_TRUE(SystemParametersInfo(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
    EXPECT_TRUE(active);

    EXPECT_FALSE(SystemParametersInfo(SPI_GETSCREENSAVEACTIVE, 0, nullptr, 0));
    // An action the layer does not know is refused, even though the output pointer is valid.
    EXPECT_FALSE(SystemParametersInfo(0x4711, 0, &active, 0));

    // Calls are cut off first, then the thread is stopped: a QThread must not be destroyed while
    // it runs, and the service object must not be called once it is gone. The bus goes last, as
    // the connection depends on it.
    serviceBus.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-screensaver"));
    serviceThread.quit();
    serviceThread.wait();
    bus.kill();
    bus.waitForFinished(5000);
}

TEST(ScreenSaver, WithoutADesktopServiceTheProgramStillKnowsWhatItAsked) {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Starts as the opposite of what is expected, so the check passes only if the call really
    // writes the value.
    BOOL active = TRUE;
    EXPECT_TRUE(SystemParametersInfo(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0));
    ASSERT_TRUE(SystemParametersInfo(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
    EXPECT_FALSE(active);
    // Besides being checked, this leaves the screen saver switched on again at the end of the
    // test.
    EXPECT_TRUE(SystemParametersInfo(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0));
    ASSERT_TRUE(SystemParametersInfo(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
    EXPECT_TRUE(active);
}

}  // namespace
