// The two windows on the window layer, offscreen: the prompt answered with the mouse only,
// the installing look, the progress window's texts and bar during a download, and the way
// to and from the notification area.
#include <gtest/gtest.h>

#include <QImage>
#include <QSystemTrayIcon>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include <kvwin/control_codes.h>
#include <kvwin/dialog.h>
#include <kvwin/keys.h>
#include <kvwin/qt_access.h>
#include <kvwin/queue.h>
#include <kvwin/window_api.h>

#include "core/program_file.h"
#include "core/updater_messages.h"
#include "support/fake_window_services.h"
#include "support/kvwin_test_support.h"
#include "support/updater_fixture.h"
#include "ui/updater_look.h"
#include "windows/desktop_services.h"
#include "windows/dialog_templates.h"
#include "windows/html_ctrl.h"
#include "windows/updater_dlg.h"

namespace {

using namespace testing_support;
using updater::CUpdaterDlg;

// Runs a step of the test's script every 20 ms while the dialogs run their modal loops.
class Watcher : public kvwin::test::RecordingWnd {
public:
    explicit Watcher(std::function<void()> tick) {
        // The window is never shown; it exists to own the timer. The modal loop inside DoModal
        // delivers the timer messages, so the tick runs on the test's own thread and may use the
        // test's variables without a lock.
        CreateEx(0, L"Watcher", L"", WS_POPUP, 0, 0, 1, 1, nullptr);
        SetHandler([tick = std::move(tick)](UINT message, WPARAM, LPARAM, LRESULT*) {
            if (message == WM_TIMER) tick();
            return message == WM_TIMER;
        });
        SetTimer(1, 20);
    }
};

std::wstring ItemText(HWND dialog, int id) {
    // The zeroed buffer makes an item that cannot be read come out as empty text. Texts longer
    // than 255 characters are cut.
    wchar_t text[256] = {};
    ::GetDlgItemText(dialog, id, text, 256);
    return text;
}

QRgb PixelOf(HWND window, int x, int y) {
    QWidget* widget = kvwin::WidgetOf(window);
    // Drawing the widget into an image works without a display. A window without a widget gives 0,
    // which no opaque pixel can equal, since its alpha bits are set.
    return widget ? widget->grab().toImage().pixel(x, y) : 0;
}

class UpdaterWindowTest : public UpdaterFolderTest {
protected:
    void SetUp() override {
        WriteConfig("karvoclient");
        WriteScript(m_temp.Path() / "karvoclient");
        // The services point at members of the fixture, which outlive the dialog each test builds.
        // A test that wants another desktop or tray swaps the pointer before it creates the
        // dialog.
        m_services.desktop = &m_desktop;
        m_services.tray = &m_tray;
        m_services.messageBox = m_boxes.Function();
    }

    FakeDesktop m_desktop;
    FakeTray m_tray;
    FakeMessageBoxes m_boxes;
    updater::WindowServices m_services;
};

TEST_F(UpdaterWindowTest, ThePromptTakesNoKeysAndInstallsWhenTheMemberClicks) {
    TestSigner signer = TrustNewSigner();
    std::filesystem::create_directories(m_temp.Path() / "sys");
    signer.WriteSignedScript(m_temp.Path() / "sys" / "player_setup.exe");
    ServeListAndFiles("", {});

    CUpdaterDlg dialog(m_paths, m_services, RestartAtOnce());
    HWND prompt = nullptr;
    int stage = 0;
    int ticks = 0;
    QRgb pageGround = 0, buttonFace = 0, bandAfter = 0;
    bool buttonVisibleAfter = true;
    std::wstring askText, laterText;
    Watcher watcher([&] {
        ++ticks;
        if (stage == 0) {
            prompt = ::FindWindow(nullptr, updater::kPromptWindowTitle);
            // The title may be found before the prompt is on screen, so the tick tries again until
            // it is visible.
            if (prompt == nullptr || !::IsWindowVisible(prompt)) return;
            askText = ItemText(prompt, updater::kIdcPromptText);
            ::PostMessage(prompt, WM_KEYDOWN, VK_ESCAPE, 0);
            ::PostMessage(prompt, WM_KEYDOWN, VK_RETURN, 0);
            ::PostMessage(prompt, WM_KEYDOWN, VK_SPACE, 0);
            stage = 1;
            // Counting starts again so that stage 1 waits for the sixth tick, about 120 ms, giving
            // the modal loop time to deliver the posted keys.
            ticks = 0;
        } else if (stage == 1 && ticks > 5) {
            // A failed ASSERT leaves this lambda alone; the dialog's modal loop goes on.
            ASSERT_TRUE(::IsWindow(prompt)) << "a key answered the prompt";
            pageGround = PixelOf(prompt, 3, 3);
            // Both colours are read before the click, because the click hides this button.
            buttonFace = PixelOf(prompt, 127 + 8, 280 + 19);
            ::SendMessage(::GetDlgItem(prompt, updater::kIdcUpdateNowButton), BM_CLICK, 0, 0);
            // SendMessage returns after the click has been handled, so the label, the visibility
            // and the pixel below already belong to the installing look.
            laterText = ItemText(prompt, updater::kIdcUpdateLaterButton);
            buttonVisibleAfter = ::IsWindowVisible(::GetDlgItem(prompt, updater::kIdcUpdateNowButton));
            bandAfter = PixelOf(prompt, 3, 320);
            stage = 2;
        }
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);

    EXPECT_EQ(askText, L"Karvona Player有新版本,马上更新？");
    EXPECT_EQ(pageGround, updater::kGroundColour);
    EXPECT_EQ(buttonFace, updater::kAccentColour);
    EXPECT_EQ(laterText, L"退出更新");
    EXPECT_FALSE(buttonVisibleAfter);
    // This asks for a drawn pixel of whatever colour, as 0 is PixelOf's answer when there is no
    // widget.
    EXPECT_NE(bandAfter, 0u);
    EXPECT_TRUE(m_boxes.Shown().empty());
    // The started scripts run as processes of their own and write their paths when they get to it,
    // hence the wait. The set-up program's line needs no second wait: it is expected to be there
    // before the client's.
    ASSERT_TRUE(WaitFor([&] { return ReadFile("started.txt").find("karvoclient") != std::string::npos; }));
    EXPECT_NE(ReadFile("started.txt").find("player_setup.exe"), std::string::npos);
}

TEST_F(UpdaterWindowTest, TheProgressWindowShowsTheDownloadAsItComes) {
    std::string content(4000, 'x');
    m_desktop.windowTitles = {L"Karvona 2012"};
    m_server.Serve([&](const HttpRequestSeen& request) {
        // The size field, 4000, is the length of content, so half the file puts the bar at 50. The
        // category sys is also the folder the file lands in.
        if (request.path == "/list") return HttpAnswer::Ok(FramedList("big_setup.exe,4000,3,sys\r\n"));
        HttpAnswer half = HttpAnswer::Ok(content);
        half.sendBytes = 2000;
        // Holding the connection open after 2000 bytes keeps the download at one half, so the
        // watcher can look at a state that stays.
        half.holdAfterSending = true;
        return half;
    });
    CUpdaterDlg dialog(m_paths, m_services);
    HWND self = nullptr;
    std::wstring name, position, size;
    int bar = -1;
    bool shownWhereItStood = false;
    Watcher watcher([&] {
        self = dialog.GetSafeHwnd();
        // The bar, then the size text, are set per piece: look once both show the half.
        if (self == nullptr || dialog.ProgressPos() != 50 || ItemText(self, updater::kIdcSizeText).empty()) return;
        RECT now{};
        ::GetWindowRect(self, &now);
        const RECT& start = dialog.StartRect();
        // The window must stand at its start position and carry WS_EX_APPWINDOW, the style that
        // gives it a task bar button.
        shownWhereItStood = ::IsWindowVisible(self) && now.left == start.left && now.top == start.top &&
                            (::GetWindowLong(self, GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0;
        name = ItemText(self, updater::kIdcFileNameText);
        position = ItemText(self, updater::kIdcFileCountText);
        size = ItemText(self, updater::kIdcSizeText);
        bar = dialog.ProgressPos();
        ::PostMessage(self, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(shownWhereItStood);
    EXPECT_EQ(name, L"正在下载 big_setup.exe");
    EXPECT_EQ(position, L"1 / 1");
    // 2000 and 4000 bytes are both far below a tenth of a megabyte, so both show as 0.0.
    EXPECT_EQ(size, L"(0.0MB,共0.0MB)");
    EXPECT_EQ(bar, 50);
    EXPECT_EQ(ReadFile("sys/big_setup.exe").size(), 2000u);   // kept for the next run
}

TEST_F(UpdaterWindowTest, TheNotificationIconHidesAndBringsBackTheWindowAndItsMenuEndsTheUpdater) {
    m_server.Serve([](const HttpRequestSeen&) {
        HttpAnswer hang;
        // The request is never answered, so the updater stays busy and its window stays open until
        // the menu ends it.
        hang.action = HttpAnswer::Action::Hang;
        return hang;
    });
    CUpdaterDlg dialog(m_paths, m_services);
    int stage = 0;
    bool hiddenInTray = false, backWhereItStood = false;
    Watcher watcher([&] {
        HWND self = dialog.GetSafeHwnd();
        // Nothing is tried until the server has seen a request, which shows that the update is
        // under way.
        if (self == nullptr || !m_server.Requests().size()) return;
        if (stage == 0) {
            ::SendMessage(self, WM_COMMAND, updater::kIdcMinimizeButton, 0);
            // The button command was sent, not posted, so its effect can be checked at once. The
            // double click that follows is posted and its outcome is left to a later tick.
            hiddenInTray = !::IsWindowVisible(self) && m_tray.created == 1;
            ::PostMessage(self, updater::UM_UPDATE_TRAY, updater::kTrayIconId, WM_LBUTTONDBLCLK);
            stage = 1;
        } else if (stage == 1) {
            RECT now{};
            ::GetWindowRect(self, &now);
            // Coming back means visible, at the start position, and with the icon taken away
            // again.
            backWhereItStood = ::IsWindowVisible(self) && now.left == dialog.StartRect().left &&
                               now.top == dialog.StartRect().top && m_tray.removed == 1;
            ::SendMessage(self, WM_COMMAND, updater::kIdcMinimizeButton, 0);
            // The answer has to be set before the right click is posted, since the fake menu gives
            // it as soon as it is opened.
            m_tray.menuAnswer = updater::kCommandExit;
            ::PostMessage(self, updater::UM_UPDATE_TRAY, updater::kTrayIconId, WM_RBUTTONUP);
            stage = 2;
        }
    });
    // Leaving through the menu ends the dialog with IDOK, while WM_CLOSE in the download test ends
    // it with IDCANCEL.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(hiddenInTray);
    EXPECT_TRUE(backWhereItStood);
    EXPECT_EQ(m_tray.tip, L"Karvona Player升级");
    // The number is written out so that a change of the registered id fails here.
    EXPECT_EQ(m_tray.id, 129u);
    EXPECT_EQ(m_tray.callbackMessage, updater::UM_UPDATE_TRAY);
    ASSERT_EQ(m_tray.menu.size(), 2u);
    EXPECT_EQ(m_tray.menu[0].text, L"更新进度");
    EXPECT_TRUE(m_tray.menu[0].isDefault);
    EXPECT_EQ(m_tray.menu[1].text, L"退出");
}

TEST_F(UpdaterWindowTest, WithoutANotificationAreaTheWindowGoesToTheTaskBarInsteadOfOutOfReach) {
    m_server.Serve([](const HttpRequestSeen&) {
        HttpAnswer hang;
        hang.action = HttpAnswer::Action::Hang;
        return hang;
    });
    // The program's own tray, on a desktop that has no notification area.
    if (QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "this desktop has a notification area";
    updater::WindowLayerTray tray;
    // The tray is declared before the dialog and so is destroyed after it, which keeps this
    // pointer valid for the dialog's whole life.
    m_services.tray = &tray;
    CUpdaterDlg dialog(m_paths, m_services);
    bool minimised = false, backAgain = false;
    int stage = 0, ticks = 0;
    Watcher watcher([&] {
        HWND self = dialog.GetSafeHwnd();
        if (self == nullptr || m_server.Requests().empty()) return;
        if (++ticks > 500) ::PostMessage(self, WM_CLOSE, 0, 0);   // ten seconds: the state never came
        // Each stage waits for the window state it needs instead of expecting it right after the
        // command, because minimising and restoring may take effect later.
        if (stage == 0) {
            ::SendMessage(self, WM_COMMAND, updater::kCommandShowProgress, 0);
            ::SendMessage(self, WM_COMMAND, updater::kIdcMinimizeButton, 0);
            stage = 1;
        } else if (stage == 1 && ::IsIconic(self)) {
            // Iconic and still visible is the point: a hidden window without an icon could not be
            // reached by the user.
            minimised = ::IsWindowVisible(self) != FALSE;
            ::SendMessage(self, WM_COMMAND, updater::kCommandShowProgress, 0);
            stage = 2;
        } else if (stage == 2 && !::IsIconic(self)) {
            backAgain = ::IsWindowVisible(self) != FALSE;
            ::PostMessage(self, WM_CLOSE, 0, 0);
        }
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(minimised);
    EXPECT_TRUE(backAgain);
}

// The desktop of the program for the browser; the lock stays the test's own business.
class BrowserDesktop : public updater::WindowLayerDesktop {
public:
    bool HoldSingleInstance() override { return true; }
};

TEST_F(UpdaterWindowTest, TheLinkOnThePromptsPageOpensInTheBrowserAsOneArgument) {
    // A stand-in for the desktop's opener, first on the PATH, writing down what it was given.
    TempFolder opener;
    const std::filesystem::path opened = opener.Path() / "opened.txt";
    {
        std::ofstream script(opener.Path() / "xdg-open");
        // The script writes the argument count and the first argument to a temporary name and then
        // renames it, so the watcher cannot find opened.txt half written.
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" << opened.string() << ".tmp\"\nmv \""
               << opened.string() << ".tmp\" \"" << opened.string() << "\"\n";
    }
    std::filesystem::permissions(opener.Path() / "xdg-open", std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (opener.Path().string() + ":" + path).c_str(), 1);

    // The address holds &, ;, $( ) and backquotes. A shell would split it or run parts of it, so
    // it arrives whole only if no shell reads it.
    const std::string advert = "https://ads.example/new?a=1&b=$(touch${IFS}x);y`z`";
    WriteFile("update.cfg", ReadFile("update.cfg") + "advert *" + advert + "*\r\n");
    // Plain text will do here, as the test answers with the later button and the file is not
    // installed.
    WriteFile("sys/player_setup.exe", "waiting");
    ServeListAndFiles("", {});
    BrowserDesktop desktop;
    m_services.desktop = &desktop;

    CUpdaterDlg dialog(m_paths, m_services);
    bool clicked = false;
    int ticks = 0;
    Watcher watcher([&] {
        HWND prompt = ::FindWindow(nullptr, updater::kPromptWindowTitle);
        if (prompt == nullptr) return;
        if (++ticks > 500) ::PostMessage(prompt, WM_CLOSE, 0, 0);   // ten seconds: nothing was opened
        auto* page = dynamic_cast<updater::CHtmlCtrl*>(
            kvwin::Wnd::FromHandle(::GetDlgItem(prompt, updater::kIdcPromptPage)));
        // The cast gives null while the page does not exist yet, and the next tick tries again.
        if (page == nullptr) return;
        if (!clicked) {
            // The link's place depends on the layout, so the page is searched row by row at every
            // second column, and the first point on a link is clicked. Setting clicked ends both
            // loops and keeps later ticks from clicking again.
            for (int y = 0; y < 225 && !clicked; ++y)
                for (int x = 0; x < 362 && !clicked; x += 2)
                    if (!page->Page().LinkAt(x, y).empty()) {
                        ::SendMessage(page->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
                        clicked = true;
                    }
        } else if (std::filesystem::exists(opened)) {
            ::SendMessage(::GetDlgItem(prompt, updater::kIdcUpdateLaterButton), BM_CLICK, 0, 0);
        }
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_TRUE(clicked);
    // A count of 1 with the unchanged address shows that it was handed over as a single argument.
    EXPECT_EQ(FileText(opened), "1|" + advert);
}

class WindowLayerDesktopTest : public UpdaterFolderTest {
protected:
    // As the installation starts a file of the updater folder.
    bool Start(const std::filesystem::path& program) {
        // A file that cannot be made executable is not started at all. The updater folder becomes
        // the working directory, which is where a stray "touch hacked" would leave its file.
        return updater::MakeExecutable(program) && m_desktop.StartProgram(program, m_temp.Path());
    }
    updater::WindowLayerDesktop m_desktop;
};

TEST_F(WindowLayerDesktopTest, StartsADownloadedProgramDirectlyInTheUpdaterFolder) {
    // Every character here would mean something to a shell.
    const std::string name = "set up; touch hacked $(x) & `y`.exe";
    std::filesystem::create_directories(m_temp.Path() / "sys");
    WriteScript(m_temp.Path() / "sys" / name);   // as a download leaves it: not executable
    std::filesystem::path program = m_temp.Path() / "sys" / name;

    ASSERT_TRUE(Start(program));
    // The script writes the path it was started under, so the exact match also shows that the name
    // arrived unchanged.
    ASSERT_TRUE(WaitFor([&] { return ReadFile("started.txt") == program.string() + "\n"; }));
    EXPECT_FALSE(Exists("hacked"));
    EXPECT_FALSE(Start(m_temp.Path() / "sys" / "missing.exe"));
    WriteFile("not-a-program.exe", "just text");
    EXPECT_FALSE(Start(m_temp.Path() / "not-a-program.exe"));
    std::filesystem::create_symlink(program, m_temp.Path() / "sys" / "link.exe");
    // The link is refused although its target is a program that has just been started.
    EXPECT_FALSE(Start(m_temp.Path() / "sys" / "link.exe"));
    // A name that is not UTF-8 would reach the window layer cut short, as another file's.
    WriteScript(m_temp.Path() / "sys" / "cut");
    // The file "cut" is made runnable on purpose: if the name below were cut at the 0xFF byte,
    // this one would start and add its line to started.txt.
    ASSERT_TRUE(updater::MakeExecutable(m_temp.Path() / "sys" / "cut"));
    WriteScript(m_temp.Path() / "sys" / "cut\xFF.exe");
    EXPECT_FALSE(Start(m_temp.Path() / "sys" / "cut\xFF.exe"));

    // A descriptor the updater left open does not reach the program.
    int open = ::open("/dev/null", O_RDONLY);   // no close-on-exec
    // Descriptors 0 to 2 are the standard streams a program has anyway, so a lower number would
    // prove nothing about a leak.
    ASSERT_GE(open, 3);
    // The script looks up this number among its own descriptors and writes fds.txt last. Once that
    // file exists, a leak.txt would already be there.
    WriteFile("fds.exe", "#!/bin/sh\n[ -e /proc/$$/fd/" + std::to_string(open) + " ] && echo leaked > leak.txt\necho done > fds.txt\n");
    ASSERT_TRUE(Start(m_temp.Path() / "fds.exe"));
    ::close(open);
    ASSERT_TRUE(WaitFor([&] { return Exists("fds.txt"); }));
    EXPECT_FALSE(Exists("leak.txt"));
    // fds.exe does not write to started.txt, so the single line of the first program must still be
    // all it holds.
    EXPECT_EQ(ReadFile("started.txt"), program.string() + "\n") << "nothing else ran";
}

}  // namespace
