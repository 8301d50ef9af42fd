// Carrying the work's calls to the windows' thread.
#include "windows/window_views.h"

#include <kvwin/msgbox.h>
#include <kvwin/queue.h>
#include <kvwin/window_api.h>

#include "windows/about_dlg.h"
#include "windows/updater_dlg.h"

namespace updater {
namespace {

// Runs act on the window's object on its thread; nothing when the window is gone.
template <class Window, class Act>
void OnWindow(HWND window, Act&& act) {
    // The object is looked up inside the call, on the window's own thread, and not before it. The
    // cast yields null for a handle with no object or one of another class, and act is then
    // skipped. The lambdas capture by reference, so this relies on the call having finished when
    // CallOnWindowThread returns.
    kvwin::CallOnWindowThread(window, [&] {
        if (auto* object = dynamic_cast<Window*>(kvwin::Wnd::FromHandle(window))) act(*object);
    });
}

}  // namespace

void ProgressWindowView::SetItemText(int controlId, const std::wstring& text) {
    OnWindow<CUpdaterDlg>(m_window, [&](CUpdaterDlg& dialog) { dialog.SetItemText(controlId, text); });
}

void ProgressWindowView::SetProgressPos(int percent) {
    OnWindow<CUpdaterDlg>(m_window, [&](CUpdaterDlg& dialog) { dialog.SetProgressPos(percent); });
}

void ProgressWindowView::RestoreFromTray() {
    OnWindow<CUpdaterDlg>(m_window, [](CUpdaterDlg& dialog) { dialog.RestoreFromTray(); });
}

void ProgressWindowView::HideForPrompt() {
    OnWindow<CUpdaterDlg>(m_window, [](CUpdaterDlg& dialog) { dialog.HideForPrompt(); });
}

// CUpdaterDlg::RunPrompt runs a modal dialog, so act does not return until the prompt has closed.
void ProgressWindowView::RunPrompt() {
    OnWindow<CUpdaterDlg>(m_window, [](CUpdaterDlg& dialog) { dialog.RunPrompt(); });
}

void ProgressWindowView::ShowMessageBox(const std::wstring& text, const std::wstring& caption) {
    // Runs on the calling thread, since the box function may be called from any; the window only
    // serves as owner. With no function set, nothing is shown.
    if (m_messageBox) m_messageBox(m_window, text, caption, MB_OK);
}

// Posted rather than sent, so the caller does not wait for the window to close.
void ProgressWindowView::Close() { ::PostMessage(m_window, WM_CLOSE, 0, 0); }

void PromptWindowView::SetItemText(int controlId, const std::wstring& text) {
    // Writes straight to the control through the dialog's handle; the CAboutDlg lookup only
    // ensures that the prompt still exists.
    OnWindow<CAboutDlg>(m_window, [&](CAboutDlg& dialog) { ::SetDlgItemText(dialog.GetSafeHwnd(), controlId, text.c_str()); });
}

void PromptWindowView::ShowInstalling() {
    OnWindow<CAboutDlg>(m_window, [](CAboutDlg& dialog) { dialog.ShowInstalling(); });
}

void PromptWindowView::ShowMessageBox(const std::wstring& text, const std::wstring& caption) {
    if (m_messageBox) m_messageBox(m_window, text, caption, MB_OK);
}

// Returns at once, like the progress window's Close; the prompt handles the message later in its
// own loop.
void PromptWindowView::Close() { ::PostMessage(m_window, WM_CLOSE, 0, 0); }

}  // namespace updater
