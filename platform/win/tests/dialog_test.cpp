// Dialogs: templates, modal runs with the owner disabled, nested ends and quits, the
// dialog manager's keys, focus kept by the dialog, and data exchange.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <functional>
#include <vector>

#include "karvo/worker_thread.h"
#include "kvwin/controls.h"
#include "kvwin/dialog.h"
#include "kvwin/keys.h"
#include "kvwin/modal.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "support/kvwin_test_support.h"

namespace {

using kvwin::test::PumpUntil;
using kvwin::test::SendKey;

constexpr UINT kTemplate = 3001;
// Both messages are posted by the dialogs' hooks, so that the work they start runs from a message
// loop and not from inside OnInitDialog.
constexpr UINT kRunInner = WM_USER + 40;
constexpr UINT kAct = WM_USER + 41;

void RegisterTemplate() {
    kvwin::DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    dialog.x = 40;
    dialog.y = 30;
    dialog.width = 300;
    dialog.height = 200;
    dialog.title = L"Login";
    // The order of the entries is the Tab order: 1050, 1051, OK, Cancel, 201, 204. Button 104 is
    // left out because it lacks WS_VISIBLE, and the static because it lacks WS_TABSTOP. WS_GROUP
    // on 201 opens the radio group and WS_GROUP on 204 closes it, so the arrow keys stay within
    // 201 to 203. Moving an entry changes the steps that the keyboard test expects.
    dialog.controls = {
        {L"Edit", 1050, L"", WS_TABSTOP | WS_VISIBLE, 10, 10, 120, 22},
        {L"Edit", 1051, L"", WS_TABSTOP | WS_VISIBLE | ES_PASSWORD, 10, 40, 120, 22},
        {L"Button", 104, L"Hidden", WS_TABSTOP, 10, 70, 60, 22},
        {L"Static", 1025, L"Name", WS_VISIBLE, 140, 10, 60, 22},
        {L"Button", IDOK, L"OK", WS_TABSTOP | WS_VISIBLE | BS_DEFPUSHBUTTON, 10, 160, 60, 24},
        {L"Button", IDCANCEL, L"Cancel", WS_TABSTOP | WS_VISIBLE, 80, 160, 60, 24},
        {L"Button", 201, L"A", WS_TABSTOP | WS_GROUP | WS_VISIBLE | BS_AUTORADIOBUTTON, 150, 60, 40, 20},
        {L"Button", 202, L"B", WS_VISIBLE | BS_AUTORADIOBUTTON, 150, 80, 40, 20},
        {L"Button", 203, L"C", WS_VISIBLE | BS_AUTORADIOBUTTON, 150, 100, 40, 20},
        {L"Button", 204, L"Next group", WS_TABSTOP | WS_GROUP | WS_VISIBLE, 150, 130, 80, 20},
    };
    kvwin::RegisterDialogTemplate(kTemplate, dialog);
}

// A dialog whose hooks the tests set.
class TestDialog : public kvwin::Dialog {
public:
    using Dialog::Dialog;
    // Called after the base has done its own initialisation; the value returned from OnInitDialog
    // stays the base's.
    std::function<void(TestDialog&)> onInit;
    // Sees each message before the base class does. Returning true ends the handling with result
    // 0; returning false passes the message on.
    std::function<bool(UINT, WPARAM, LPARAM)> onMessage;
    std::vector<UINT> commands;
    std::vector<UINT> order;
    bool controlsExistedAtInit = false;

    BOOL OnInitDialog() override {
        // Looked up before the base's OnInitDialog runs, so the answer shows that the controls
        // were made before WM_INITDIALOG and not by its handling.
        controlsExistedAtInit = ::GetDlgItem(GetSafeHwnd(), 1050) && ::GetDlgItem(GetSafeHwnd(), IDOK);
        order.push_back(WM_INITDIALOG);
        const BOOL result = Dialog::OnInitDialog();
        if (onInit) onInit(*this);
        return result;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CREATE) order.push_back(WM_CREATE);
        // BN_CLICKED is 0, so commands with an empty high word are noted like real button clicks.
        // The id is stored before the hook and the base run, so it is kept even when the command
        // ends the dialog.
        if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) commands.push_back(LOWORD(wParam));
        if (onMessage && onMessage(message, wParam, lParam)) return 0;
        return Dialog::WindowProc(message, wParam, lParam);
    }
};

class OwnerWnd : public kvwin::test::RecordingWnd {};

TEST(Dialog, RunsModallyWithItsOwnerDisabledAndEndsWithTheButtonPressed) {
    RegisterTemplate();
    OwnerWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, L"#32770", L"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr));
    TestDialog dialog(kTemplate, &owner);
    bool ownerDisabledInside = false;
    HWND focusAtStart = nullptr;
    HWND firstEdit = nullptr;
    HWND dialogHandle = nullptr;
    // The handle is saved here because the object's own handle is null once DoModal has returned.
    // The owner's state is read at the same moment, to show that it is disabled before the
    // dialog's loop starts.
    dialog.onInit = [&](TestDialog& self) {
        dialogHandle = self.GetSafeHwnd();
        ownerDisabledInside = !::IsWindowEnabled(owner.GetSafeHwnd());
        // Pressing OK later, from the loop, as a user would.
        self.PostMessage(kAct);
    };
    dialog.onMessage = [&](UINT message, WPARAM, LPARAM) {
        if (message != kAct) return false;
        // Read from the loop and not in onInit, since the initial focus is settled only after
        // WM_INITDIALOG has been handled.
        focusAtStart = ::GetFocus();
        firstEdit = ::GetDlgItem(dialog.GetSafeHwnd(), 1050);
        ::SendMessage(::GetDlgItem(dialog.GetSafeHwnd(), IDOK), BM_CLICK, 0, 0);
        return true;
    };
    // Blocks until the posted kAct has clicked OK; the variables filled by the hooks are
    // meaningful only after this line.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(dialog.controlsExistedAtInit);
    EXPECT_EQ(dialog.order, (std::vector<UINT>{WM_CREATE, WM_INITDIALOG}));
    EXPECT_TRUE(ownerDisabledInside);
    EXPECT_TRUE(::IsWindowEnabled(owner.GetSafeHwnd()));
    EXPECT_NE(firstEdit, nullptr);
    EXPECT_EQ(focusAtStart, firstEdit);
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    // The saved handle must no longer name a window, and asking for its class name must give 0
    // characters.
    EXPECT_FALSE(::IsWindow(dialogHandle));
    wchar_t className[16];
    EXPECT_EQ(::GetClassName(dialogHandle, className, 16), 0);
}

TEST(Dialog, TheFirstTabStopHasTheFocusAndTheDialogKeysMoveItAndPressButtons) {
    RegisterTemplate();
    TestDialog dialog(kTemplate);
    ASSERT_TRUE(dialog.Create(kTemplate));
    dialog.ShowWindow(SW_SHOW);
    const HWND self = dialog.GetSafeHwnd();
    auto item = [&](int id) { return ::GetDlgItem(self, id); };
    EXPECT_EQ(::GetFocus(), item(1050));
    // The release goes to whichever widget has the focus after the press, as with a real keyboard,
    // because the press may move the focus. If the press hid the dialog and nothing has the focus,
    // the first widget gets the release.
    auto press = [&](int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        SendKey(focus, QEvent::KeyPress, key, text, modifiers);
        QWidget* after = QApplication::focusWidget();
        SendKey(after ? after : focus, QEvent::KeyRelease, key, text, modifiers);
    };
    struct Step {
        const char* what;
        int key;
        QString text;
        Qt::KeyboardModifiers modifiers;
        // Control id expected to have the focus after the key; 0 means that no window has it,
        // which is the case once the dialog has hidden itself.
        int focusAfter;
        std::vector<UINT> commands;
    };
    // The steps form one chain: each starts from the focus that the one before left. For example,
    // Enter on OK hides the dialog, showing it again gives the focus back to OK, and the following
    // Tab therefore lands on Cancel. Adding, removing or moving a step shifts the expectations of
    // those after it.
    const Step steps[] = {
        {"Tab to the next edit", Qt::Key_Tab, "\t", Qt::NoModifier, 1051, {}},
        {"Tab passes the hidden button and the static", Qt::Key_Tab, "\t", Qt::NoModifier, IDOK, {}},
        // OK ends the dialog: a modeless one hides, and shows its control again when shown.
        {"Enter presses the focused button", Qt::Key_Return, "\r", Qt::NoModifier, 0, {IDOK}},
        {"Tab", Qt::Key_Tab, "\t", Qt::NoModifier, IDCANCEL, {}},
        {"Tab into the radio group", Qt::Key_Tab, "\t", Qt::NoModifier, 201, {}},
        {"Down moves within the group and checks", Qt::Key_Down, "", Qt::NoModifier, 202, {202}},
        {"Down", Qt::Key_Down, "", Qt::NoModifier, 203, {203}},
        {"Down wraps within the group", Qt::Key_Down, "", Qt::NoModifier, 201, {201}},
        {"Tab leaves the group", Qt::Key_Tab, "\t", Qt::NoModifier, 204, {}},
        {"Tab wraps to the first edit", Qt::Key_Tab, "\t", Qt::NoModifier, 1050, {}},
        {"Shift+Tab goes back", Qt::Key_Backtab, "", Qt::ShiftModifier, 204, {}},
        {"Esc cancels", Qt::Key_Escape, "\x1b", Qt::NoModifier, 0, {IDCANCEL}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Cleared for each step, so that the comparison below covers this key alone and an empty
        // list means that the key pressed no button.
        dialog.commands.clear();
        dialog.ShowWindow(SW_SHOW);   // Esc hides a modeless dialog (EndDialog)
        press(step.key, step.text, step.modifiers);
        EXPECT_EQ(::GetFocus(), step.focusAfter ? item(step.focusAfter) : nullptr);
        EXPECT_EQ(dialog.commands, step.commands);
    }
    // The arrow steps checked 202, then 203, then 201 again, so only the last of them may still be
    // checked.
    EXPECT_EQ(::IsDlgButtonChecked(self, 201), BST_CHECKED);
    EXPECT_EQ(::IsDlgButtonChecked(self, 202), BST_UNCHECKED);

    // Enter in an edit presses the default button; a disabled default button is not pressed.
    dialog.ShowWindow(SW_SHOW);
    // The last step left the focus on 204, and Enter there would press that button instead of the
    // default one.
    dialog.GotoDlgCtrl(item(1050));
    dialog.commands.clear();
    press(Qt::Key_Return, "\r");
    EXPECT_EQ(dialog.commands, (std::vector<UINT>{IDOK}));
    dialog.ShowWindow(SW_SHOW);
    dialog.GotoDlgCtrl(item(1050));
    ::EnableWindow(item(IDOK), FALSE);
    dialog.commands.clear();
    press(Qt::Key_Return, "\r");
    // With OK disabled, Enter yields no command at all, so nothing ends the dialog and it stays
    // visible.
    EXPECT_TRUE(dialog.commands.empty());
    EXPECT_TRUE(dialog.IsWindowVisible());
    // Letters go to the edit, which wants characters.
    press(Qt::Key_K, "k");
    // The exact text also shows that the two earlier Enter presses left no character in the edit.
    EXPECT_EQ(kvwin::Wnd::FromHandle(item(1050))->GetWindowText(), L"k");
}

TEST(Dialog, KeepsItsFocusedControlAcrossDeactivationAndAPostedSetFocus) {
    RegisterTemplate();
    TestDialog dialog(kTemplate);
    ASSERT_TRUE(dialog.Create(kTemplate));
    dialog.ShowWindow(SW_SHOW);
    const HWND cancel = ::GetDlgItem(dialog.GetSafeHwnd(), IDCANCEL);
    // Cancel is chosen because it is not the first tab stop: a dialog that merely started over
    // would put the focus on 1050, and the wait below would fail.
    dialog.GotoDlgCtrl(cancel);
    kvwin::test::RecordingWnd other;
    ASSERT_TRUE(other.CreateEx(0, L"Other", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr));
    EXPECT_EQ(::GetFocus(), other.GetSafeHwnd());
    // The main dialog's way of handing the focus to a page: a posted WM_SETFOCUS.
    dialog.PostMessage(WM_SETFOCUS);
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == cancel; }));
    // Closing the dialog is pressing Cancel.
    dialog.commands.clear();
    // The close arrives as an IDCANCEL command, and the modeless dialog is then hidden by it.
    dialog.PostMessage(WM_CLOSE);
    ASSERT_TRUE(PumpUntil([&] { return !dialog.commands.empty(); }));
    EXPECT_EQ(dialog.commands, (std::vector<UINT>{IDCANCEL}));
    EXPECT_FALSE(dialog.IsWindowVisible());
}

TEST(Dialog, AnOuterDialogEndedFromInsideAnInnerReturnsAfterItAndAQuitEndsBoth) {
    struct Case {
        const char* what;
        bool quit;
        // Results in the order in which the DoModal calls return. The inner one is stored first,
        // because it runs inside a message handler of the outer one.
        std::vector<INT_PTR> expected;
    };
    const Case cases[] = {
        {"ended from inside", false, {22, 11}},
        {"quit", true, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<INT_PTR> returned;
        TestDialog outer;
        TestDialog inner(0, &outer);
        inner.onInit = [&](TestDialog& self) { self.PostMessage(kAct); };
        inner.onMessage = [&](UINT message, WPARAM, LPARAM) {
            if (message != kAct) return false;
            if (c.quit) {
                ::PostQuitMessage(4);
            } else {
                // The outer dialog is told to end while its loop is still held up by the inner
                // one. Its 11 has to be kept until inner.DoModal has returned 22.
                outer.EndDialog(11);
                inner.EndDialog(22);
            }
            return true;
        };
        // Posted, so that the inner dialog opens from the outer one's running loop and the two
        // loops are really nested.
        outer.onInit = [&](TestDialog& self) { self.PostMessage(kRunInner); };
        outer.onMessage = [&](UINT message, WPARAM, LPARAM) {
            if (message != kRunInner) return false;
            returned.push_back(inner.DoModal());
            return true;
        };
        returned.push_back(outer.DoModal());
        EXPECT_EQ(returned, c.expected);
        // Each dialog gave -1 for the quit without using it up: the loop run here still ends with
        // the posted code 4. Taking it also keeps it away from loops that later tests run on this
        // thread.
        if (c.quit) {
            EXPECT_EQ(kvwin::RunMessageLoop(), 4);   // the thread's own loop takes the quit
        }
    }
}

TEST(Dialog, RunsModallyOnAThreadWithoutWidgets) {
    // Written on the worker thread and read by the test after Join.
    std::atomic<INT_PTR> result{0};
    karvo::WorkerThread splash;
    splash.Start([&] {
        // A splash keeps its dialog: it must tick while the GUI thread is busy elsewhere.
        kvwin::KeepModalWindowsOnThisThread();
        TestDialog dialog(190);
        // The timer id does not fit in 16 bits: 65566 is 65536 + 30. The hook compares the whole
        // wParam, so an id cut down to 30 would never end the dialog.
        dialog.onInit = [](TestDialog& self) { self.SetTimer(65566, 20); };
        dialog.onMessage = [&](UINT message, WPARAM wParam, LPARAM) {
            if (message == WM_TIMER && wParam == 65566) dialog.EndDialog(0x55);
            // Timer messages are consumed here, whatever their id, and do not reach the base
            // class.
            return message == WM_TIMER;
        };
        result = dialog.DoModal();
    });
    EXPECT_TRUE(splash.WaitFor(5000));
    splash.Join();
    EXPECT_EQ(result.load(), 0x55);
}

TEST(Dialog, GroupWalksSkipDisabledAndHiddenControlsAndWrap) {
    RegisterTemplate();
    TestDialog dialog(kTemplate);
    ASSERT_TRUE(dialog.Create(kTemplate));
    const HWND self = dialog.GetSafeHwnd();
    auto item = [&](int id) { return ::GetDlgItem(self, id); };
    EXPECT_EQ(::GetNextDlgGroupItem(self, item(201), FALSE), item(202));
    // TRUE walks backwards: from 201, the first of its group, the walk wraps to 203 and does not
    // go on to the control before the group.
    EXPECT_EQ(::GetNextDlgGroupItem(self, item(201), TRUE), item(203));
    ::EnableWindow(item(202), FALSE);
    EXPECT_EQ(::GetNextDlgGroupItem(self, item(201), FALSE), item(203));
    EXPECT_EQ(::GetNextDlgGroupItem(self, item(203), FALSE), item(201));
    // Walking the ring from a radio button comes back to it.
    std::vector<HWND> ring;
    for (HWND at = ::GetNextDlgGroupItem(self, item(201), FALSE); at != item(201); at = ::GetNextDlgGroupItem(self, at, FALSE)) {
        ring.push_back(at);
        // Bounds the walk, which would otherwise run forever if it settled into a cycle that does
        // not contain 201.
        ASSERT_LT(ring.size(), 10u);
    }
    EXPECT_EQ(ring, (std::vector<HWND>{item(203)}));
    EXPECT_EQ(::GetNextDlgGroupItem(self, item(204), FALSE), item(204));   // alone in its group
}

// A member object takes over a template control; its own handling runs from then on.
class CountingButton : public kvwin::Button {
public:
    int presses = 0;
    void OnLButtonDown(UINT flags, POINT point) override {
        ++presses;
        // The base call is what turns the press into a click; without it the button would be
        // counted but would send no command.
        Button::OnLButtonDown(flags, point);
    }
};

class ExchangeDialog : public TestDialog {
public:
    using TestDialog::TestDialog;
    CountingButton ok;
    kvwin::Edit name;
    std::wstring nameText = L"singer";

protected:
    // Runs for both directions of the exchange. The controls are bound before the text of 1050 is
    // moved, and Create already triggers a first pass, which is how "singer" gets into the edit.
    void DoDataExchange(kvwin::DataExchange* exchange) override {
        kvwin::DDX_Control(exchange, IDOK, ok);
        kvwin::DDX_Control(exchange, 1050, name);
        kvwin::DDX_Text(exchange, 1050, nameText);
    }
};

TEST(Dialog, DataExchangeBindsTemplateControlsToMembersAndMovesText) {
    RegisterTemplate();
    ExchangeDialog dialog(kTemplate);
    ASSERT_TRUE(dialog.Create(kTemplate));
    const HWND ok = ::GetDlgItem(dialog.GetSafeHwnd(), IDOK);
    EXPECT_EQ(dialog.ok.GetSafeHwnd(), ok);
    // The binding is checked both ways: the member knows the window, and the window's handle leads
    // back to the member, not to some other wrapper.
    EXPECT_EQ(kvwin::Wnd::FromHandle(ok), &dialog.ok);
    EXPECT_EQ(dialog.name.GetWindowText(), L"singer");
    ::SendMessage(ok, BM_CLICK, 0, 0);
    EXPECT_EQ(dialog.ok.presses, 1);
    EXPECT_EQ(dialog.commands, (std::vector<UINT>{IDOK}));   // OnOK saved the data and ended the dialog
    // OK has only hidden this modeless dialog; its controls still exist, so text can still be set
    // and read back.
    dialog.name.SetWindowText(L"tenor");
    dialog.UpdateData(TRUE);
    EXPECT_EQ(dialog.nameText, L"tenor");
    // An object of another kind cannot take an edit.
    kvwin::Button wrongKind;
    // 1051 is an edit that no member has taken, so the refusal comes from the kind of control and
    // not from an earlier binding.
    EXPECT_FALSE(wrongKind.SubclassDlgItem(1051, &dialog));
}

}  // namespace
