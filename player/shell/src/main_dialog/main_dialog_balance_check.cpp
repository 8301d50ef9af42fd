// The balance check a minute into a song: the song is charged through the lobby, or the
// member is asked to confirm or to recharge, or the song stops.
#include "play_queue/entry_support.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"
#include "player/song_road.h"

namespace {

constexpr size_t kVod = 0;
constexpr size_t kVodCoins = 2;

// The player's keys are off while a question of the check runs.
INT_PTR RunWithoutKeys(player::ModalWindow& dialog) {
    player::entry::AcceleratorsOff keysOff;
    return dialog.DoModal();
}

}  // namespace

void CKarvonaPlayerDlg::ChargeSong() { NotifyLobbyOfSong(player::kNotifyChargeSong, reinterpret_cast<WPARAM>(GetPlayerApp())); }

// Pause and resume go through UM_PAUSE_RESUME, which toggles by the play state: a song the
// member paused is resumed for the question and paused again by the answer.
void CKarvonaPlayerDlg::OnBalanceCheck() {
    KillTimer(TIMER_BALANCE_CHECK);
    if (m_accountFlags[kVod]) {
        ChargeSong();
        return;
    }
    if (!m_bAskCharge) {
        if (m_accountFlags[kVodCoins]) {
            ChargeSong();
            return;
        }
        SendMessage(UM_PAUSE_RESUME);
        RunRecharge();
        return;
    }
    SendMessage(UM_PAUSE_RESUME);
    if (IsIconic()) ShowWindow(SW_RESTORE);
    INT_PTR tip = IDCANCEL;
    {
        player::entry::AcceleratorsOff keysOff;
        tip = player::TheChargeDialogs().RunChargeTips();
    }
    if (tip != IDOK) {
        SendMessage(UM_STOP_SONG);
        return;
    }
    if (m_accountFlags[kVodCoins]) {
        ChargeSong();
        SendMessage(UM_PAUSE_RESUME);
        return;
    }
    RunRecharge();
}

void CKarvonaPlayerDlg::RunRecharge() {
    std::unique_ptr<player::ModalWindow> recharge = player::TheChargeDialogs().NewRecharge();
    INT_PTR answer = IDCANCEL;
    if (recharge) {
        m_pRechargeDlg = recharge.get();
        answer = RunWithoutKeys(*recharge);
        m_pRechargeDlg = nullptr;
    }
    if (answer == IDOK) {
        ChargeSong();
        SendMessage(UM_PAUSE_RESUME);
    } else {
        SendMessage(UM_STOP_SONG);
    }
}
