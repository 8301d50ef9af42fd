// Dialogs ("#32770"): windows made from a template of controls, run modally (DoModal,
// EndDialog, the owner disabled meanwhile) or modelessly (Create), with the dialog
// manager's keys (Tab, arrows within groups, Enter, Esc) and data exchange.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kvwin/control_codes.h"
#include "kvwin/styles.h"
#include "kvwin/wnd.h"

namespace kvwin {

// One control of a template, in pixels of the dialog's client area.
struct ControlTemplate {
    const wchar_t* className;   // "Button", "Edit", "Static" or a class of the program
    UINT id;
    const wchar_t* text;
    DWORD style;                // WS_CHILD is implied
    int x;
    int y;
    int width;
    int height;
    DWORD exStyle = 0;
};

// A dialog template in code, in place of a resource: the dialog's styles, place, title
// and controls (in tab order). Sizes are pixels.
struct DialogTemplate {
    DWORD style = WS_POPUP;
    DWORD exStyle = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::wstring title;
    std::vector<ControlTemplate> controls;
};

// Makes a template findable by its resource id; a dialog whose id has no template is an
// empty pop-up that its code places and fills itself.
void RegisterDialogTemplate(UINT id, DialogTemplate dialogTemplate);

class Dialog;

// Data exchange between a dialog's controls and its members (DoDataExchange).
struct DataExchange {
    Dialog* dialog;
    bool saveAndValidate;   // true: controls to members; false: members to controls
};

// Binds a template control to the member object that serves it from now on.
void DDX_Control(DataExchange* exchange, int id, Wnd& control);
void DDX_Text(DataExchange* exchange, int id, std::wstring& value);

class Dialog : public Wnd {
public:
    explicit Dialog(UINT templateId = 0, Wnd* parent = nullptr);
    ~Dialog() override;

    // Runs the dialog modally and returns EndDialog's result; -1 when it could not be made
    // or a quit message ended the loop. The owner (the parent's top-level window, else the
    // thread's main window) is disabled meanwhile, nothing else. Called on a thread other
    // than the GUI thread, the dialog runs on the GUI thread (see modal.h).
    virtual INT_PTR DoModal();
    // Makes the dialog modelessly; it shows when its template has WS_VISIBLE.
    virtual BOOL Create(UINT templateId, Wnd* parent = nullptr);
    BOOL Create() { return Create(m_templateId, m_parentWnd); }
    // Ends a modal dialog with the result (its loop returns once inner loops have ended)
    // or hides a modeless one.
    void EndDialog(int result);

    UINT TemplateId() const { return m_templateId; }
    void SetDefID(UINT id) { m_defaultId = id; }
    UINT GetDefID() const { return m_defaultId; }
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    void GotoDlgCtrl(HWND control);
    void NextDlgCtrl();
    void PrevDlgCtrl();

    // The dialog manager's handling of a queued message for this dialog or its
    // controls: Tab, arrows, Enter and Esc move the focus or press buttons; everything
    // else is translated and dispatched. FALSE for messages of other windows.
    BOOL IsDialogMessage(MSG* message);

    BOOL PreTranslateMessage(MSG* message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // After the controls exist; TRUE lets the first control with WS_TABSTOP take the focus.
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(DataExchange* exchange);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    UINT m_templateId;
    Wnd* m_parentWnd;

private:
    BOOL CreateFromTemplate(HWND parentOrOwner);
    void RestoreFocus();

    std::vector<std::unique_ptr<Wnd>> m_templateControls;
    HWND m_savedFocus = nullptr;
    UINT m_defaultId = 1;   // IDOK
    bool m_modal = false;
    bool m_ended = false;
    int m_result = -1;
    HWND m_disabledOwner = nullptr;
};

}  // namespace kvwin

// The dialog manager's walks over a dialog's controls: the next (or previous) control
// with WS_TABSTOP, and the next (or previous) control of the control's WS_GROUP group;
// both skip hidden and disabled controls and return the control when there is no other.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// The flat forms.
BOOL IsDialogMessage(HWND dialog, MSG* message);
BOOL EndDialog(HWND dialog, INT_PTR result);
BOOL SetDlgItemText(HWND dialog, int id, const wchar_t* text);
UINT GetDlgItemText(HWND dialog, int id, wchar_t* buffer, int count);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
