// A window destroyed and deleted from its own handlers: the window goes at once, the
// object when the last handler of it or of its controls has returned.
#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "kvwin/controls.h"
#include "kvwin/dialog.h"
#include "kvwin/qt_access.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "support/kvwin_test_support.h"

namespace {

// The tests share this one template, and ClosingDialog hands the id to its base, so Create() and
// DoModal() need no arguments.
constexpr UINT kDeleteTemplate = 3101;
constexpr UINT kCloseButton = 101;
constexpr UINT kRunModal = WM_USER + 70;
constexpr UINT kDeleteNow = WM_USER + 71;

// Order of events across all objects of a test. It is global because a dialog's destructor adds to
// it, when the dialog can no longer be asked anything.
std::vector<std::string> g_events;

void RegisterDeleteTemplate() {
    kvwin::DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_VISIBLE;
    dialog.width = 200;
    dialog.height = 100;
    dialog.controls = {{L"Button", kCloseButton, L"Close", WS_VISIBLE | WS_TABSTOP, 10, 10, 80, 24}};
    kvwin::RegisterDialogTemplate(kDeleteTemplate, dialog);
}

// A dialog that notes its end, and whose command runs what the test asks; after the
// hook it touches its own members, which must still be there.
class ClosingDialog : public kvwin::Dialog {
public:
    explicit ClosingDialog(const char* name) : Dialog(kDeleteTemplate), m_name(name) {}
    ~ClosingDialog() override { g_events.push_back(m_name + " deleted"); }

    // The hooks are members, so the closure being run lives inside the dialog that it may delete.
    // If the object went at once, the running closure would go with it.
    std::function<void()> onCommand;
    std::function<void()> onMessage;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        if (LOWORD(wParam) != kCloseButton) return FALSE;
        if (onCommand) onCommand();
        // Reads m_name after the hook, which may have called DestroyAndDelete on this dialog; the
        // object must therefore still exist here.
        g_events.push_back(m_name + " handler returns");
        return TRUE;
    }
    // Both private messages run the same hook and stop here with 0; the rest take the base's
    // normal path.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kRunModal || message == kDeleteNow) {
            if (onMessage) onMessage();
            g_events.push_back(m_name + " message returns");
            return 0;
        }
        return Dialog::WindowProc(message, wParam, lParam);
    }

private:
    std::string m_name;
};

class DestroyAndDelete : public testing::Test {
protected:
    void SetUp() override {
        RegisterDeleteTemplate();
        g_events.clear();
    }
};

// Drives the button through its Qt widget: the press reports the left button as held, the release
// reports none. A failed ASSERT leaves only this helper, not the calling test.
void Click(HWND button) {
    QWidget* widget = kvwin::WidgetOf(button);
    ASSERT_NE(widget, nullptr);
    kvwin::test::SendMouse(widget, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    kvwin::test::SendMouse(widget, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
}

TEST_F(DestroyAndDelete, AWindowClosedByItsOwnButtonGoesAtOnceAndItsObjectAfterTheClick) {
    auto* dialog = new ClosingDialog("dialog");
    ASSERT_TRUE(dialog->Create());
    // Both handles are taken beforehand, because the object cannot be asked for them once it is
    // destroyed.
    const HWND window = dialog->GetSafeHwnd();
    const HWND button = dialog->GetDlgItemHandle(kCloseButton);
    dialog->onCommand = [&] {
        kvwin::DestroyAndDelete(dialog);
        g_events.push_back(::IsWindow(window) ? "window stays" : "window gone");
    };
    Click(button);
    EXPECT_EQ(g_events, (std::vector<std::string>{"window gone", "dialog handler returns", "dialog deleted"}));
}

// A window of the test that deletes what it is told when its message comes.
class Deleter : public kvwin::test::RecordingWnd {
public:
    Deleter() {
        CreateEx(0, L"Deleter", L"", WS_POPUP, 0, 0, 10, 10, nullptr);
        SetHandler([this](UINT message, WPARAM, LPARAM, LRESULT*) {
            if (message == kDeleteNow && victim != nullptr) kvwin::DestroyAndDelete(victim);
            return false;
        });
    }
    // Borrowed pointer, set before kDeleteNow is posted; while it is null the message does
    // nothing.
    kvwin::Wnd* victim = nullptr;
};

TEST_F(DestroyAndDelete, AWindowDeletedWhileItsHandlerRunsAModalChoiceGoesWhenTheHandlerReturns) {
    Deleter deleter;
    auto* page = new ClosingDialog("page");
    ASSERT_TRUE(page->Create());
    deleter.victim = page;
    // The delete is posted before DoModal blocks, so the choice's own loop delivers it while this
    // handler is still on the stack. Destroying the page takes the owned choice along, and DoModal
    // gives -1.
    page->onMessage = [&] {
        kvwin::Dialog choice(kDeleteTemplate, page);
        deleter.PostMessage(kDeleteNow);
        g_events.push_back("choice " + std::to_string(choice.DoModal()));
    };
    page->PostMessage(kRunModal);
    // The third entry is the page's deletion, so the page must not be touched after this wait.
    ASSERT_TRUE(kvwin::test::PumpUntil([] { return g_events.size() >= 3; }, 3000));
    // The page's window went with the choice it owns; the page ran on to its end.
    EXPECT_EQ(g_events, (std::vector<std::string>{"choice -1", "page message returns", "page deleted"}));
}

TEST_F(DestroyAndDelete, ADialogDeletedDuringItsOwnModalLoopGoesWhenTheLoopHasReturned) {
    Deleter deleter;
    auto* modal = new ClosingDialog("modal");
    deleter.victim = modal;
    // Posted ahead of DoModal, the message waits in the queue until the modal loop takes it.
    deleter.PostMessage(kDeleteNow);
    const INT_PTR result = modal->DoModal();
    // Only the saved result is used here: the dialog was deleted before its DoModal call came back
    // to the test.
    g_events.push_back("DoModal returned " + std::to_string(result));
    EXPECT_EQ(g_events, (std::vector<std::string>{"modal deleted", "DoModal returned -1"}));
}

TEST_F(DestroyAndDelete, AnIdleWindowIsDeletedAtOnce) {
    auto* dialog = new ClosingDialog("dialog");
    ASSERT_TRUE(dialog->Create());
    const HWND window = dialog->GetSafeHwnd();
    // No handler of the dialog is running and nothing is pumped, so window and object must both be
    // gone when this call returns.
    kvwin::DestroyAndDelete(dialog);
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(g_events, (std::vector<std::string>{"dialog deleted"}));
}

}  // namespace
