// The progress window.
#include "windows/updater_dlg.h"

#include <kvgdi/graphics.h>
#include <kvwin/queue.h>
#include <kvwin/window_api.h>

#include "core/updater_messages.h"
#include "ui/updater_look.h"
#include "ui/updater_resources.h"
#include "windows/about_dlg.h"
#include "windows/dialog_templates.h"
#include "windows/window_port.h"
#include "windows/window_views.h"

namespace updater {
namespace {

// Hides the window once the modal loop has shown it: the updater works hidden.
constexpr UINT kHideAtStartMessage = WM_USER + 900;
constexpr int kProgressTextIds[] = {kIdcFileNameText, kIdcFileCountText, kIdcSizeText, kIdcTimeText};
constexpr int kButtonIds[] = {kIdcMinimizeButton, kIdcCloseButton};
// The dialog font, 10 pt at 96 dpi.
constexpr float kProgressTextPixels = 13.33f;

}  // namespace

CUpdaterDlg::CUpdaterDlg(UpdaterPaths paths, WindowServices services, SessionOptions options)
    : Dialog(kProgressDialogTemplate),
      m_paths(std::move(paths)),
      m_services(std::move(services)),
      m_port(std::make_shared<WindowPort>()),
      m_view(std::make_shared<ProgressWindowView>(m_services.messageBox)) {
    RegisterUpdaterDialogTemplates();
    // A join on this thread keeps answering the steps' sends.
    if (!options.joinStep) options.joinStep = [](karvo::WorkerThread& step) { kvwin::JoinServingSends(step); };
    m_session = std::make_unique<UpdaterSession>(m_paths, m_port, m_view, *m_services.desktop, std::move(options));
}

CUpdaterDlg::~CUpdaterDlg() {
    DestroyWindow();
    m_session->Shutdown();
    if (m_trayIcon && m_services.tray) m_services.tray->Remove();
}

BOOL CUpdaterDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    HWND self = GetSafeHwnd();
    m_port->SetWindow(self);
    m_view->SetWindow(self);
    for (size_t i = 0; i < std::size(kProgressTextIds); ++i) {
        m_texts[i].SubclassDlgItem(kProgressTextIds[i], this);
        m_texts[i].SetLook(L"宋体", kProgressTextPixels, kProgressTextIds[i] != kIdcFileNameText);
    }
    for (size_t i = 0; i < std::size(kButtonIds); ++i) m_buttons[i].SubclassDlgItem(kButtonIds[i], this);
    RECT bar{};
    bool visible = false;
    if (TakePlaceholder(*this, kIdcProgressBar, &bar, &visible)) m_progress.Create(bar, this, kIdcProgressBar);

    // Its place is the middle of the screen: remember it, then shrink to nothing at the
    // corner as a tool window.
    RECT screen{};
    ::GetWindowRect(::GetDesktopWindow(), &screen);
    GetWindowRect(&m_startRect);
    int width = m_startRect.right - m_startRect.left;
    int height = m_startRect.bottom - m_startRect.top;
    m_startRect.left = screen.left + (screen.right - screen.left - width) / 2;
    m_startRect.top = screen.top + (screen.bottom - screen.top - height) / 2;
    m_startRect.right = m_startRect.left + width;
    m_startRect.bottom = m_startRect.top + height;
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
    ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
    PostMessage(kHideAtStartMessage);

    if (!m_session->Start()) {
        // Another updater runs: this one leaves at once.
        PostMessage(WM_CLOSE);
        return FALSE;
    }
    SetWindowText(kProgressWindowTitle);
    m_progress.SetRange(0, 100);
    return FALSE;
}

LRESULT CUpdaterDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kHideAtStartMessage) {
        if (!m_shown) ShowWindow(SW_HIDE);
        return 0;
    }
    if (message == UM_UPDATE_TRAY) {
        OnTrayNotification(static_cast<UINT>(wParam), static_cast<UINT>(lParam));
        return 0;
    }
    if (m_session->OnMessage(message)) return 0;
    return Dialog::WindowProc(message, wParam, lParam);
}

BOOL CUpdaterDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case kIdcMinimizeButton:
        MinimizeToTray();
        return TRUE;
    case kCommandShowProgress:
        RestoreFromTray();
        return TRUE;
    case kIdcCloseButton:   // IDCANCEL: the close button, the caption's close and WM_CLOSE
        EndDialog(IDCANCEL);
        return TRUE;
    case kCommandExit:   // IDOK: the menu's exit, and OK forwarded by the prompt
        EndDialog(IDOK);
        return TRUE;
    default:
        return Dialog::OnCommand(wParam, lParam);
    }
}

BOOL CUpdaterDlg::OnEraseBkgnd(HDC dc) {
    FillWithGround(*this, dc);
    return TRUE;
}

void CUpdaterDlg::SetItemText(int controlId, const std::wstring& text) {
    ::SetDlgItemText(GetSafeHwnd(), controlId, text.c_str());
}

void CUpdaterDlg::SetProgressPos(int percent) { m_progress.SetPos(percent); }

void CUpdaterDlg::RestoreFromTray() {
    m_shown = true;
    if (m_prompt == nullptr) {
        ShowWindow(SW_SHOWNORMAL);   // also out of the task bar, where it went without a tray
        if (m_trayIcon && m_services.tray) m_services.tray->Remove();
        m_trayIcon = false;
    } else {
        m_prompt->ShowWindow(SW_SHOW);
    }
    ModifyStyleEx(WS_EX_TOOLWINDOW, WS_EX_APPWINDOW);
    MoveWindow(m_startRect);
}

void CUpdaterDlg::MinimizeToTray() {
    if (m_services.tray && !m_trayIcon)
        m_trayIcon = m_services.tray->Create(GetSafeHwnd(), UM_UPDATE_TRAY, kTrayTip, kIconResource, kTrayIconId);
    // Without a notification area a hidden window could never be brought back (nor closed,
    // and it would keep every later updater out): it goes to the task bar instead.
    ShowWindow(m_trayIcon ? SW_HIDE : SW_MINIMIZE);
}

void CUpdaterDlg::HideForPrompt() {
    ShowWindow(SW_HIDE);
    if (m_trayIcon && m_services.tray) m_services.tray->Remove();
    m_trayIcon = false;
}

void CUpdaterDlg::RunPrompt() {
    CAboutDlg prompt(*this);
    prompt.DoModal();
}

void CUpdaterDlg::OnTrayNotification(UINT id, UINT mouseMessage) {
    if (id != kTrayIconId || m_services.tray == nullptr) return;
    if (mouseMessage == WM_RBUTTONUP) {
        SetForegroundWindow();
        UINT command = m_services.tray->TrackMenu(
            GetSafeHwnd(), {{kCommandShowProgress, L"更新进度", true}, {kCommandExit, L"退出", false}});
        if (command != 0) SendMessage(WM_COMMAND, command);
    } else if (mouseMessage == WM_LBUTTONDBLCLK) {
        SetForegroundWindow();
        SendMessage(WM_COMMAND, kCommandShowProgress);
    }
}

}  // namespace updater
