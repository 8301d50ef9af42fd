// The splash of the player's start, on a thread of its own. Its window is message-only:
// nothing of it shows but the movie window it asks for, and its one duty that counts is the
// lobby watch.
#include <unistd.h>

#include <cstdio>

#include "karvo/copydata_protocol.h"
#include "kvwin/dialog.h"
#include "kvwin/metrics.h"
#include "kvwin/queue.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "player/karvona_player_app.h"
#include "player/login_windows_impl.h"
#include "player/main_dialog_messages.h"
#include "uikit/flash_window.h"
#include "uikit/kit_utilities.h"

namespace {

constexpr int kBootStep = 101;
constexpr int kWaitStep = 102;
constexpr int kMovieWidth = 997;
constexpr int kMovieHeight = 556;

void RegisterSplashTemplate() {
    static const bool registered = [] {
        kvwin::DialogTemplate dialog;
        dialog.style = WS_POPUP;
        kvwin::RegisterDialogTemplate(kSplashDialogTemplate, dialog);
        return true;
    }();
    (void)registered;
}

bool LobbyWindowExists() {
    return ::FindWindow(karvo::copydata::kDialogClass, karvo::copydata::kLobbyWindowTitle) != nullptr;
}

}  // namespace

CSpalshDlg::CSpalshDlg(kvwin::Wnd* parent, int step, player::SplashHandle& handle)
    : kvwin::Dialog((RegisterSplashTemplate(), kSplashDialogTemplate), parent), m_step(step), m_handle(handle) {}

CSpalshDlg::~CSpalshDlg() { DestroyWindow(); }

BOOL CSpalshDlg::OnInitDialog() {
    kvwin::Dialog::OnInitDialog();
    // The start may have asked for the end before this window existed.
    if (!m_handle.Publish(GetSafeHwnd())) {
        EndDialog(0);
        return TRUE;
    }
    m_lobbySeen = LobbyWindowExists();
    SetTimer(TIMER_LOBBY_WATCH, kLobbyWatchPeriodMs);
    ModifyStyleEx(0, WS_EX_LAYERED);
    PostMessage(UM_SPLASH_PROGRESS, static_cast<WPARAM>(m_step));
    return TRUE;
}

LRESULT CSpalshDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case UM_SPLASH_PROGRESS: ShowMovie(static_cast<int>(wParam)); return 0;
        case UM_SPLASH_CLOSE: EndDialog(0); return 0;
        case WM_SHOWWINDOW:
            if (m_flash != nullptr) ::ShowWindow(m_flash, wParam != 0 ? SW_SHOW : SW_HIDE);
            break;
        default: break;
    }
    return kvwin::Dialog::WindowProc(message, wParam, lParam);
}

void CSpalshDlg::ShowMovie(int step) {
    m_movieAsked = true;
    const wchar_t* movie = step == kBootStep   ? L"\\Effect\\boot.swf"
                           : step == kWaitStep ? L"\\Effect\\WaitSplash.swf"
                                               : L"\\Effect\\loginsplash.swf";
    const int left = (::GetSystemMetrics(SM_CXSCREEN) - kMovieWidth) / 2;
    const int top = (::GetSystemMetrics(SM_CYSCREEN) - kMovieHeight) / 2;
    const RECT rect{left, top, left + kMovieWidth, top + kMovieHeight};
    // The old movie window goes with the new one's making.
    CreateFlashWindow(rect, GetSafeHwnd(), m_flash, ProgramPath(movie));
    if (m_flash != nullptr) ::SetFocus(m_flash);
}

void CSpalshDlg::OnTimer(UINT_PTR id) {
    if (id == TIMER_LOBBY_WATCH) {
        KillTimer(TIMER_LOBBY_WATCH);
        // A start without a lobby ends by itself at its last step, having saved its files;
        // the watch is for the lobby that started the player and then went.
        const bool present = LobbyWindowExists();
        m_lobbySeen = m_lobbySeen || present;
        if (present || !m_lobbySeen) {
            SetTimer(TIMER_LOBBY_WATCH, kLobbyWatchPeriodMs);
        } else {
            EndForLostLobby();
        }
    }
    kvwin::Dialog::OnTimer(id);
}

// The start ends through the exit, which gives the mixer back and saves the settings;
// the process ends here once that is done, or when it does not come in time.
void CSpalshDlg::EndForLostLobby() {
    CKarvonaPlayerApp* app = GetPlayerApp();
    if (app != nullptr) app->EndStartForLostLobby(kExitGraceMs);
    std::fflush(stdout);
    ::_exit(0);
}
