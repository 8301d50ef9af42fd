// The end of the main window: closing (hide to the tray or quit, as the member chose),
// log off, exit, a login elsewhere, and the shutdown that quits or returns to the login.
#include "karvo/copydata_protocol.h"
#include "karvonet/main_interface.h"
#include "karvonet/room_interface.h"
#include "kvwin/messages.h"
#include "kvwin/queue.h"
#include "kvwin/styles.h"
#include "lobby/lobby_app.h"
#include "lobby/lobby_messages.h"
#include "lobby/lobby_state.h"
#include "lobby/login_dlg.h"
#include "lobby/main_dlg.h"
#include "lobby/member_notices.h"
#include "lobby/player_link.h"
#include "lobby/posted_texts.h"
#include "lobbykit/comm_messagebox.h"
#include "window_helpers.h"

namespace lobby {
namespace {

void SetLogOffFlag(int flag) {
    LockedLobby lobby = LockLobby();
    lobby->session.logOffFlag = flag;
}

void SendQuitToPlayer() {
    std::string text = karvo::copydata::EncodeText(karvo::copydata::kQuitPlayerText);
    const COPYDATASTRUCT data{karvo::copydata::COPYDATA_QUIT, DWORD(text.size()), text.data()};
    SendToPlayer(data);
}

}  // namespace

bool CKarvoMobileDlg::AskToCloseRunningPlayer() {
    return detail::ShowPromptBox(this, L"Karvona Player正在运行，确定要退出吗?", L"MB_OKCANCEL") == kMessageBoxYesId;
}

void CKarvoMobileDlg::OnClose103() {
    if (m_app == nullptr) return;
    if (m_app->m_SaveFlg == 0) {
        CExitSetupDlg choice(this, m_app->m_ExitFlg, m_app->m_SaveFlg);
        if (choice.DoModal() != IDOK) return;
        m_app->m_ExitFlg = choice.m_choice;
        m_app->m_SaveFlg = choice.m_remember;
        if (choice.m_choice == 0) {
            ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
            ShowWindow(SW_HIDE);
            return;
        }
    } else if (m_app->m_ExitFlg == 0) {
        PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return;
    }
    SetLogOffFlag(0);
    if (PlayerWindowExists()) {
        if (!AskToCloseRunningPlayer()) return;
        SendQuitToPlayer();
    }
    ShowWindow(SW_HIDE);
    PostMessage(UM_LOBBY_SHUTDOWN);
}

void CKarvoMobileDlg::QuitOrLogOff() {
    if (PlayerWindowExists()) {
        if (!AskToCloseRunningPlayer()) return;
        SendQuitToPlayer();
    }
    PostMessage(UM_LOBBY_SHUTDOWN);
}

void CKarvoMobileDlg::LogOff() {
    // The question comes first: a member who keeps the player keeps the session too.
    if (PlayerWindowExists()) {
        if (!AskToCloseRunningPlayer()) return;
        SendQuitToPlayer();
    }
    SetLogOffFlag(1);
    if (m_app != nullptr && m_app->Services().room != nullptr) m_app->Services().room->LogOut();
    PostMessage(UM_LOBBY_SHUTDOWN);
    if (m_app != nullptr) m_app->ResetSession();
}

void CKarvoMobileDlg::ExitLobby() {
    SetLogOffFlag(0);
    QuitOrLogOff();
}

LRESULT CKarvoMobileDlg::OnKickedOff(WPARAM, LPARAM) {
    SetLogOffFlag(2);
    if (PlayerWindowExists()) SendQuitToPlayer();
    CCommMessagebox box(L"LoginOffMessagebox", this);
    box.DoModal();
    PostMessage(UM_LOBBY_SHUTDOWN);
    return 0;
}

void CKarvoMobileDlg::ClosePopups() {
    m_personalPage.reset();
    m_settingsPage.reset();
    m_upgradePrompt.reset();
    m_goldMicNotice.reset();
    m_signDialog.reset();
    m_tipMoney.reset();
}

LRESULT CKarvoMobileDlg::OnShutdown(WPARAM, LPARAM) {
    ClosePopups();
    m_trayIcon.RemoveIcon();
    int logOffFlag;
    {
        LockedLobby lobby = LockLobby();
        logOffFlag = lobby->session.logOffFlag;
    }
    if (logOffFlag == 0) {
        ::PostQuitMessage(0);
        return 0;
    }
    if (m_app != nullptr) {
        if (m_app->Services().main != nullptr) m_app->Services().main->ResetSession();
        m_app->EndSessionWaits();
        m_app->SetMainDialog(nullptr);
    }
    ClearPostedTexts();
    CLoginDlg* login = m_app != nullptr ? m_app->LoginDialog() : nullptr;
    // The window goes; the application deletes this object with the next main window or
    // at the exit, never inside its own handler.
    DestroyWindow();
    if (login != nullptr) login->ShowAgain();
    return 0;
}

}  // namespace lobby
