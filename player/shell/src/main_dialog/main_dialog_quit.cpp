// The player's quit, the close of the popup page, and the timers that watch the lobby's
// window and the scene version.
#include "karvo/copydata_protocol.h"
#include "karvo/media/graph_interfaces.h"
#include "karvona/karvona.h"
#include "karvonet/song_interface.h"
#include "kvwin/accel.h"
#include "kvwin/msgbox.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"
#include "uikit/kit_accelerators.h"
#include "uikit/kit_context.h"
#include "uikit/list_base.h"

namespace {

constexpr const wchar_t* kQuitQuestion = L"Karvona Player正在运行，确定要退出吗";
constexpr int kPlaying = 1;
constexpr int kStopped = 3;
constexpr int kEnginePollMs = 100;
// The engine stops within a few milliseconds; a stop that never comes does not hold the exit.
constexpr int kEngineStopLimitMs = 5000;
constexpr int kSceneDownType = 1;
constexpr int kSceneId = 3;
constexpr int kSceneFileExt = 1;

}  // namespace

CKarvonaPlayerDlg::Area CKarvonaPlayerDlg::QuitArea() {
    static const MessageEntry messages[] = {
        {UM_QUIT_PLAYER, &CKarvonaPlayerDlg::OnQuit},
        {UM_CLOSE_PAGE, &CKarvonaPlayerDlg::OnClosePage},
    };
    static const TimerEntry timers[] = {
        {TIMER_LOBBY_WATCH, &CKarvonaPlayerDlg::OnLobbyWatch},
        {TIMER_SCENE_CHECK, &CKarvonaPlayerDlg::OnSceneCheck},
    };
    return {messages, timers, {}};
}

LRESULT CKarvonaPlayerDlg::OnQuit(WPARAM wParam, LPARAM) {
    if (m_quitting) return 0;
    if (wParam == 1) {
        // One question at a time; a quit without question may come while it is open (the
        // lobby's window went), and then its answer is not needed any more.
        if (m_quitAsked) return 0;
        m_quitAsked = true;
        const int answer = ::MessageBox(GetSafeHwnd(), kQuitQuestion, karvo::copydata::kPlayerQuitBoxTitle,
                                        MB_OKCANCEL | MB_TOPMOST);
        m_quitAsked = false;
        if (m_quitting || answer != IDOK) return 0;
    }
    m_quitting = true;
    player::TheRecording().SaveRecordList();
    if (m_lyricWnd && m_lyricWnd->GetSafeHwnd() != nullptr) {
        m_lyricWnd->StopThread();
        ::ShowWindow(m_lyricWnd->GetSafeHwnd(), SW_HIDE);
    }
    if (m_pVideoPlayer && m_pVideoPlayer->MediaControl() != nullptr) m_pVideoPlayer->MediaControl()->Stop();
    if (m_pCurvedLine) {
        m_pCurvedLine->TakeDown();
        m_pCurvedLine.reset();
    }
    StopEngine();
    DestroyPopups();
    player::Menus& menus = player::TheMenus();
    menus.Clear(player::kMainMenuStack);
    menus.Clear(player::kSingMenuStack);
    EndDialog(IDOK);
    ::PostQuitMessage(0);
    return 0;
}

// The engine's callback goes first, so no song end reaches a dialog that is going.
void CKarvonaPlayerDlg::StopEngine() {
    KarvoSetCBFun(nullptr);
    if (KarvoGetPlayState() != kPlaying) return;
    KarvoStop();
    for (int waited = 0; KarvoGetPlayState() != kStopped && waited < kEngineStopLimitMs; waited += kEnginePollMs)
        kvwin::WaitServingSends([] { return false; }, {-1, kEnginePollMs});
}

void CKarvonaPlayerDlg::DestroyPopups() {
    m_pPopupPage.reset();
    m_pRecordTimer.reset();
    m_noticeDlg.reset();
    m_bottomNoticeDlg.reset();
    m_pTipDlg.reset();
}

LRESULT CKarvonaPlayerDlg::OnClosePage(WPARAM, LPARAM) {
    m_pPopupPage.reset();
    EnableWindow(TRUE);
    player::TheMenus().ShowMenuForPlayState();
    SetFocus();
    const HACCEL table = ::LoadAccelerators(nullptr, kAcceleratorTableId);
    uikit::SetAcceleratorTable(table);
    uikit::SetMainAcceleratorTable(table);
    SetForegroundWindow();
    return 0;
}

// The player lives only while the lobby's window does.
void CKarvonaPlayerDlg::OnLobbyWatch() {
    KillTimer(TIMER_LOBBY_WATCH);
    if (::FindWindow(karvo::copydata::kDialogClass, karvo::copydata::kLobbyWindowTitle) != nullptr)
        SetTimer(TIMER_LOBBY_WATCH, kLobbyWatchPeriodMs);
    else
        PostMessage(UM_QUIT_PLAYER, 0);
}

void CKarvonaPlayerDlg::OnSceneCheck() {
    CKarvonaPlayerApp* app = GetPlayerApp();
    if (app != nullptr && app->m_pSongInterface != nullptr)
        app->m_pSongInterface->GetSceneVersion(kSceneDownType, kSceneId, kSceneFileExt);
}
