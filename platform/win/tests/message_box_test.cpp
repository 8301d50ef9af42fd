// Message boxes: found by their caption and pressed from another thread as from outside,
// boxes and dialogs of worker threads shown by the GUI thread while the worker keeps
// answering sends, and boxes a thread keeps for itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "karvo/worker_thread.h"
#include "kvwin/dialog.h"
#include "kvwin/modal.h"
#include "kvwin/msgbox.h"
#include "kvwin/qt_access.h"
#include "kvwin/queue.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "support/kvwin_test_support.h"

namespace {

using kvwin::test::PumpUntil;
using kvwin::test::RecordingWnd;

constexpr UINT kBoxAsk = WM_USER + 70;

// Waits (on the calling thread, which is not the box's) until a box with this caption
// exists; null after five seconds.
HWND WaitForBox(const wchar_t* caption) {
    for (int i = 0; i < 5000; ++i) {
        if (HWND box = ::FindWindow(L"#32770", caption)) return box;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
}

// A thread that waits for the box and then does what the test asks of it.
class Presser {
public:
    explicit Presser(const wchar_t* caption, std::function<void(HWND box)> act) {
        m_thread.Start([this, caption = std::wstring(caption), act = std::move(act)] {
            const HWND box = WaitForBox(caption.c_str());
            m_found = box != nullptr;
            if (box) act(box);
        });
    }
    ~Presser() { kvwin::JoinServingSends(m_thread, 10000); }
    bool Found() {
        kvwin::JoinServingSends(m_thread, 10000);
        return m_found;
    }

private:
    karvo::WorkerThread m_thread;
    std::atomic<bool> m_found{false};
};

struct PressCase {
    const char* name;
    UINT type;
    std::vector<std::pair<UINT, WPARAM>> presses;   // messages sent to the box in turn
    int expected;
};

TEST(MessageBox, AnswersCommandsAndCloseAsItsButtonsDo) {
    const PressCase cases[] = {
        {"ok closed", MB_OK, {{WM_CLOSE, 0}}, IDOK},
        {"ok cancelled", MB_OK, {{WM_COMMAND, IDCANCEL}}, IDOK},
        {"ok-cancel closed", MB_OKCANCEL, {{WM_CLOSE, 0}}, IDCANCEL},
        {"ok-cancel pressed", MB_OKCANCEL | MB_ICONWARNING, {{WM_COMMAND, IDOK}}, IDOK},
        // Yes/No has no Cancel: closing and foreign ids do nothing until a button is pressed.
        {"yes-no", MB_YESNO, {{WM_CLOSE, 0}, {WM_COMMAND, IDCANCEL}, {WM_COMMAND, IDOK}, {WM_COMMAND, IDNO}}, IDNO},
        {"retry-cancel", MB_RETRYCANCEL, {{WM_COMMAND, IDRETRY}}, IDRETRY},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring caption = L"Box " + std::wstring(c.name, c.name + strlen(c.name));
        Presser presser(caption.c_str(), [&](HWND box) {
            for (const auto& [message, wParam] : c.presses) ::SendMessage(box, message, wParam, 0);
        });
        EXPECT_EQ(::MessageBox(nullptr, L"Text", caption.c_str(), c.type), c.expected);
        EXPECT_TRUE(presser.Found());
        EXPECT_EQ(::FindWindow(L"#32770", caption.c_str()), nullptr);
    }
}

TEST(MessageBox, BoxOfAWorkerIsShownByTheGuiThreadModalToItsOwner) {
    RecordingWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, L"Owner", L"Owner", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr));
    const HWND ownerHwnd = owner.GetSafeHwnd();

    // The worker has a window of its own, which must keep answering while its box is up.
    std::atomic<HWND> workerWindow{nullptr};
    std::atomic<int> answer{-1};
    karvo::WorkerThread worker;
    worker.Start([&] {
        RecordingWnd own;
        own.SetHandler([](UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
            if (message != kBoxAsk) return false;
            *result = static_cast<LRESULT>(wParam) + 1;
            return true;
        });
        own.CreateMessageWindow(L"WorkerOwn");
        workerWindow = own.GetSafeHwnd();
        answer = ::MessageBox(ownerHwnd, L"网络连接中断，请重新登录", L"Worker box", MB_OK | MB_TOPMOST);
    });

    std::atomic<bool> visible{false}, ownerDisabled{false};
    std::atomic<LRESULT> workerAnswer{0};
    Presser presser(L"Worker box", [&](HWND box) {
        // Found as soon as it exists; shown (with its owner disabled) a moment later.
        for (int i = 0; i < 5000 && !::IsWindowVisible(box); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        visible = ::IsWindowVisible(box) != FALSE;
        ownerDisabled = ::IsWindowEnabled(ownerHwnd) == FALSE;
        workerAnswer = ::SendMessage(workerWindow.load(), kBoxAsk, 41, 0);
        ::SendMessage(box, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(PumpUntil([&] { return answer.load() != -1; }, 10000));
    worker.Join();
    EXPECT_TRUE(presser.Found());
    EXPECT_EQ(answer.load(), IDOK);
    EXPECT_TRUE(visible.load());
    EXPECT_TRUE(ownerDisabled.load());
    EXPECT_EQ(workerAnswer.load(), 42);
    EXPECT_TRUE(::IsWindowEnabled(ownerHwnd));
}

class ThreadNotingDialog : public kvwin::Dialog {
public:
    using Dialog::Dialog;
    std::atomic<bool> initialisedOnGuiThread{false};

protected:
    BOOL OnInitDialog() override {
        initialisedOnGuiThread = QThread::currentThread() == QApplication::instance()->thread();
        SetWindowText(L"Worker dialog");
        return Dialog::OnInitDialog();
    }
};

TEST(MessageBox, DialogRunModallyByAWorkerRunsOnTheGuiThread) {
    RecordingWnd main;
    ASSERT_TRUE(main.CreateEx(0, L"Main", L"Main", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr));
    kvwin::SetMainWindow(main.GetSafeHwnd());
    ThreadNotingDialog dialog(0);
    std::atomic<INT_PTR> result{-2};
    karvo::WorkerThread worker;
    worker.Start([&] { result = dialog.DoModal(); });
    Presser presser(L"Worker dialog", [](HWND box) { ::SendMessage(box, WM_COMMAND, IDOK, 0); });
    ASSERT_TRUE(PumpUntil([&] { return result.load() != -2; }, 10000));
    worker.Join();
    kvwin::SetMainWindow(nullptr);
    EXPECT_EQ(result.load(), IDOK);
    EXPECT_TRUE(dialog.initialisedOnGuiThread.load());
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

TEST(MessageBox, ThreadThatKeepsItsBoxesRunsThemMessageOnly) {
    RecordingWnd guiWindow;   // a GUI thread that could take the box
    ASSERT_TRUE(guiWindow.CreateMessageWindow(L"Gui"));
    std::atomic<int> answer{-1};
    kvwin::SetApplicationTitle(L"Karvona Player");
    karvo::WorkerThread splash;
    splash.Start([&] {
        kvwin::KeepModalWindowsOnThisThread();
        answer = ::AfxMessageBox(L"Splash", MB_OKCANCEL);
    });
    // The box has no widget (the GUI thread would have given it one), yet it is found
    // and answers from outside.
    const HWND box = WaitForBox(L"Karvona Player");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(kvwin::WidgetOf(box), nullptr);
    ::SendMessage(box, WM_COMMAND, IDCANCEL, 0);
    splash.Join();
    EXPECT_EQ(answer.load(), IDCANCEL);
}

TEST(MessageBox, ShowsItsIconAndText) {
    std::atomic<bool> inked{false};
    // The GUI thread runs the box; a send from the presser makes it grab itself there.
    constexpr UINT kGrab = WM_USER + 71;
    struct Grabber : RecordingWnd {};
    Grabber grabber;
    ASSERT_TRUE(grabber.CreateMessageWindow(L"Grabber"));
    std::atomic<HWND> boxSeen{nullptr};
    grabber.SetHandler([&](UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message != kGrab) return false;
        QWidget* widget = kvwin::WidgetOf(boxSeen.load());
        if (!widget) return true;
        PumpUntil([&] { return widget->isVisible(); });
        const QImage image = widget->grab().toImage();
        // Something other than the dialog face is drawn where the icon and the text stand.
        const QRgb face = image.pixel(2, 2);
        int icon = 0, text = 0;
        for (int y = 16; y < 48; ++y) {
            for (int x = 16; x < 48; ++x) icon += image.pixel(x, y) != face;
            for (int x = 60; x < 120; ++x) text += image.pixel(x, y) != face;
        }
        inked = icon > 50 && text > 20;
        return true;
    });
    Presser presser(L"Painted", [&](HWND box) {
        boxSeen = box;
        ::SendMessage(grabber.GetSafeHwnd(), kGrab, 0, 0);
        ::SendMessage(box, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(::MessageBox(nullptr, L"Init Gdiplus ERROR!", L"Painted", MB_OK | MB_ICONWARNING), IDOK);
    EXPECT_TRUE(presser.Found());
    EXPECT_TRUE(inked.load());
}

}  // namespace
