// Dialogs: templates, modal and modeless making, EndDialog and data exchange.
#include "kvwin/dialog.h"

#include <map>
#include <mutex>
#include <wctype.h>

#include "core/deferred_delete.h"
#include "core/gui_thread_call.h"
#include "core/thread_context.h"
#include "kvwin/button.h"
#include "kvwin/edit.h"
#include "kvwin/modal.h"
#include "kvwin/queue.h"
#include "kvwin/static_control.h"
#include "kvwin/window_api.h"

namespace kvwin {

namespace {

std::mutex g_templateLock;
std::map<UINT, DialogTemplate> g_templates;   // guarded by g_templateLock

// Hands back a copy made under the lock, so a dialog can be built without holding it. An id nobody
// registered gives a default DialogTemplate rather than an error.
DialogTemplate TemplateFor(UINT id) {
    std::lock_guard<std::mutex> lock(g_templateLock);
    auto it = g_templates.find(id);
    return it == g_templates.end() ? DialogTemplate{} : it->second;
}

// The loop stops at the first difference or where either name ends, and the names match only if
// both end there. "EDIT" matches "Edit", while "EditBox" fails because 'B' is compared with the
// terminator.
bool SameClass(const wchar_t* className, const wchar_t* expected) {
    if (!className) return false;
    for (; *className && *expected; ++className, ++expected) {
        if (towlower(static_cast<wint_t>(*className)) != towlower(static_cast<wint_t>(*expected))) return false;
    }
    return *className == *expected;
}

// The object that serves a template control until a member takes it over.
std::unique_ptr<Wnd> MakeControl(const wchar_t* className) {
    if (SameClass(className, L"Button")) return std::make_unique<Button>();
    if (SameClass(className, L"Edit")) return std::make_unique<Edit>();
    if (SameClass(className, L"Static")) return std::make_unique<Static>();
    return std::make_unique<Wnd>();
}

}  // namespace

void RegisterDialogTemplate(UINT id, DialogTemplate dialogTemplate) {
    std::lock_guard<std::mutex> lock(g_templateLock);
    // Registering an id again replaces its template. Dialogs already being made keep the copy they
    // took.
    g_templates[id] = std::move(dialogTemplate);
}

// Takes no notice of the direction of the exchange. A control that already has a window is left
// alone, so the repeated UpdateData calls attach each member only once.
void DDX_Control(DataExchange* exchange, int id, Wnd& control) {
    if (!exchange || !exchange->dialog || control.GetSafeHwnd()) return;
    control.SubclassDlgItem(static_cast<UINT>(id), exchange->dialog);
}

void DDX_Text(DataExchange* exchange, int id, std::wstring& value) {
    if (!exchange || !exchange->dialog) return;
    const HWND item = ::GetDlgItem(exchange->dialog->GetSafeHwnd(), id);
    if (!item) return;
    if (exchange->saveAndValidate) {
        // The extra character is room for the terminator, and the resize then cuts the string to
        // what was really copied. For "abc" the length is 3, the buffer holds 4, and the value
        // ends up with 3.
        const int length = ::GetWindowTextLength(item);
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        text.resize(static_cast<size_t>(::GetWindowText(item, text.data(), length + 1)));
        value = text;
    } else {
        ::SetWindowText(item, value.c_str());
    }
}

Dialog::Dialog(UINT templateId, Wnd* parent) : m_templateId(templateId), m_parentWnd(parent) {}

// Derived parts are already gone here, so virtual calls made while the window is destroyed reach
// Dialog's versions and not a derived class's.
Dialog::~Dialog() { DestroyWindow(); }

// The making shared by DoModal and Create. The order matters: window, controls, WM_INITDIALOG,
// focus, and only then showing, so that OnInitDialog finds its controls and the user never sees a
// half-built dialog.
BOOL Dialog::CreateFromTemplate(HWND parentOrOwner) {
    const DialogTemplate dialogTemplate = TemplateFor(m_templateId);
    // WS_VISIBLE is held back even if the template asks for it; a modeless dialog is shown at the
    // end of this method, a modal one by DoModal.
    if (!CreateEx(dialogTemplate.exStyle, L"#32770", dialogTemplate.title.c_str(), dialogTemplate.style & ~WS_VISIBLE,
                  dialogTemplate.x, dialogTemplate.y, dialogTemplate.width, dialogTemplate.height, parentOrOwner)) {
        return FALSE;
    }
    const HWND self = GetSafeHwnd();
    // The same object can be created again after its window is gone, so the control objects of the
    // previous window are dropped first.
    m_templateControls.clear();
    for (const ControlTemplate& control : dialogTemplate.controls) {
        std::unique_ptr<Wnd> made = MakeControl(control.className);
        made->CreateEx(control.exStyle, control.className, control.text ? control.text : L"", control.style | WS_CHILD,
                       control.x, control.y, control.width, control.height, self, control.id);
        m_templateControls.push_back(std::move(made));
    }
    const HWND first = ::GetNextDlgTabItem(self, nullptr, FALSE);
    // The handler's answer decides the focus: nonzero lets the first tab stop have it, zero means
    // the handler has placed it itself. The window may be destroyed during this call, hence the
    // handle is compared afterwards.
    const LRESULT focusFirst = SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0);
    if (GetSafeHwnd() != self) return FALSE;   // destroyed in its own initialisation
    if (focusFirst && first && ::IsWindow(first)) {
        m_savedFocus = first;
        ::SetFocus(first);
    }
    if ((dialogTemplate.style & WS_VISIBLE) && !m_modal) ShowWindow(SW_SHOW);
    return TRUE;
}

// Returns the value given to EndDialog, or -1 when the dialog already has a window, could not be
// made, or left its loop without EndDialog.
INT_PTR Dialog::DoModal() {
    if (GetSafeHwnd()) return -1;
    // If the call to the GUI thread cannot be made, CallOnGuiThread returns false and the dialog
    // runs on the calling thread instead.
    if (detail::ModalRunsOnGuiThread()) {
        INT_PTR result = -1;
        // Only this base part moves: a derived DoModal has done its own steps on the caller.
        if (detail::CallOnGuiThread([&] { result = Dialog::DoModal(); })) return result;
    }
    // Deleted through DestroyAndDelete during its loop, the dialog goes when this returns.
    const detail::BusyScope busy(detail::ThreadContext::Current(), this);
    // The owner is the parent's top-level window, else the thread's main window.
    HWND owner = nullptr;
    if (m_parentWnd && m_parentWnd->GetSafeHwnd()) {
        Wnd* top = m_parentWnd->GetTopLevelParent();
        owner = top ? top->GetSafeHwnd() : m_parentWnd->GetSafeHwnd();
    } else {
        owner = GetMainWindow();
    }
    m_disabledOwner = nullptr;
    // Only an owner that was enabled is disabled and remembered. One already disabled, say by an
    // outer modal dialog, must not be enabled when this one closes.
    if (owner && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        m_disabledOwner = owner;
    }
    // These are set before the window is made, because OnInitDialog runs inside CreateFromTemplate
    // and may call EndDialog, which reads m_modal and sets m_ended and m_result. Resetting them
    // later would lose that answer.
    m_modal = true;
    m_ended = false;
    m_result = -1;
    INT_PTR result = -1;
    if (CreateFromTemplate(owner)) {
        const HWND self = GetSafeHwnd();
        // EndDialog may have come during initialisation already.
        if (!m_ended) {
            ::ShowWindow(self, SW_SHOW);
            RunModalLoop(self);
        }
        result = m_ended ? m_result : -1;
    }
    m_modal = false;
    // EndDialog normally has done this and cleared the handle. This covers a failed creation and a
    // loop that ended some other way, which would leave the owner disabled.
    if (m_disabledOwner) {
        ::EnableWindow(m_disabledOwner, TRUE);
        m_disabledOwner = nullptr;
    }
    // The owner is active again before the dialog goes, so no other window takes over.
    if (owner && ::IsWindowVisible(owner)) ::SetActiveWindow(owner);
    // Only the window goes here; the object and the members filled by UpdateData remain for the
    // caller to read.
    DestroyWindow();
    return result;
}

BOOL Dialog::Create(UINT templateId, Wnd* parent) {
    if (GetSafeHwnd()) return FALSE;
    m_templateId = templateId;
    m_parentWnd = parent;
    m_modal = false;
    m_ended = false;
    return CreateFromTemplate(parent ? parent->GetSafeHwnd() : nullptr);
}

// Never destroys the window. For a modal dialog DoModal does so once its loop has returned; a
// modeless one is merely hidden, and destroying it is left to its user.
void Dialog::EndDialog(int result) {
    const HWND self = GetSafeHwnd();
    if (!self) return;
    m_result = result;
    m_ended = true;
    if (!m_modal) {
        ShowWindow(SW_HIDE);
        return;
    }
    // The owner has to be enabled before the dialog hides, since a disabled window cannot take the
    // activation. Clearing the handle keeps DoModal from enabling it a second time.
    if (m_disabledOwner) {
        ::EnableWindow(m_disabledOwner, TRUE);
        m_disabledOwner = nullptr;
    }
    ShowWindow(SW_HIDE);
    // Ends this dialog's loop once any loop inside it has returned.
    EndModalLoop(self, result);
}

// One DoDataExchange override serves both directions: TRUE copies from the controls to the
// members, FALSE from the members to the controls.
BOOL Dialog::UpdateData(BOOL saveAndValidate) {
    DataExchange exchange{this, saveAndValidate != FALSE};
    DoDataExchange(&exchange);
    return TRUE;
}

BOOL Dialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void Dialog::OnOK() {
    // The values are fetched while the controls still exist; after EndDialog, DoModal destroys
    // them.
    UpdateData(TRUE);
    EndDialog(IDOK);
}

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

void Dialog::DoDataExchange(DataExchange* /*exchange*/) {}

BOOL Dialog::OnCommand(WPARAM wParam, LPARAM /*lParam*/) {
    // Buttons (BN_CLICKED) and accelerators (1) carry commands; other notifications not.
    const WORD code = HIWORD(wParam);
    if (code != BN_CLICKED && code != 1) return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK:
        OnOK();
        return TRUE;
    case IDCANCEL:
        OnCancel();
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT Dialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Answered here so that the result of OnInitDialog becomes the message's result, which
    // CreateFromTemplate reads to decide about the focus.
    if (message == WM_INITDIALOG) return OnInitDialog();
    return Wnd::WindowProc(message, wParam, lParam);
}

}  // namespace kvwin

BOOL EndDialog(HWND dialog, INT_PTR result) {
    // A null result covers both a handle without an object and one whose object is no Dialog.
    auto* object = dynamic_cast<kvwin::Dialog*>(kvwin::Wnd::FromHandle(dialog));
    if (!object) return FALSE;
    object->EndDialog(static_cast<int>(result));
    return TRUE;
}

BOOL SetDlgItemText(HWND dialog, int id, const wchar_t* text) {
    const HWND item = ::GetDlgItem(dialog, id);
    return item ? ::SetWindowText(item, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, wchar_t* buffer, int count) {
    const HWND item = ::GetDlgItem(dialog, id);
    if (!item) {
        // Without the control the caller still gets a terminated, empty string, provided there is
        // room for one character.
        if (buffer && count > 0) buffer[0] = 0;
        return 0;
    }
    return static_cast<UINT>(::GetWindowText(item, buffer, count));
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    const HWND item = ::GetDlgItem(dialog, id);
    if (!item) return FALSE;
    ::SendMessage(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    const HWND item = ::GetDlgItem(dialog, id);
    // A missing control reads the same as an unchecked one, 0.
    return item ? static_cast<UINT>(::SendMessage(item, BM_GETCHECK, 0, 0)) : 0;
}
