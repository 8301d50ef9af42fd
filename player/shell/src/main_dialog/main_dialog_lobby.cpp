// The lobby's messages to the main dialog and the account login page, handed to the
// lobby link and the login windows (player/neighbours/).
#include "player/karvona_player_dlg.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"

CKarvonaPlayerDlg::Area CKarvonaPlayerDlg::LobbyArea() {
    static const MessageEntry messages[] = {
        {WM_COPYDATA, &CKarvonaPlayerDlg::OnCopyDataMessage},
        {UM_SHOW_LOGIN, &CKarvonaPlayerDlg::OnShowLogin},
        {UM_RESET_LOGIN, &CKarvonaPlayerDlg::OnResetLogin},
    };
    return {messages, {}, {}};
}

LRESULT CKarvonaPlayerDlg::OnCopyDataMessage(WPARAM wParam, LPARAM lParam) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (data == nullptr) return 0;
    return player::TheLobbyLink().OnCopyData(*this, reinterpret_cast<HWND>(wParam), *data);
}

LRESULT CKarvonaPlayerDlg::OnShowLogin(WPARAM, LPARAM) {
    player::TheLoginWindows().OnShowLogin(*this);
    return 0;
}

LRESULT CKarvonaPlayerDlg::OnResetLogin(WPARAM, LPARAM) {
    player::TheLoginWindows().OnResetLogin(*this);
    return 0;
}
