// The song road of the main dialog: the next entry of the play queue, its song data, the
// start, pause, stop and end of a song, and the balance check a minute into it. The play
// queue's part of the player fills this area; until then a queue never has a current
// entry, so nothing here starts a song.
#include "player/karvona_player_dlg.h"
#include "player/main_dialog_messages.h"

CKarvonaPlayerDlg::Area CKarvonaPlayerDlg::SongRoadArea() {
    static const MessageEntry messages[] = {
        {UM_SONG_DATA_FETCHED, &CKarvonaPlayerDlg::OnSongDataFetched},
        {UM_NEXT_SONG, &CKarvonaPlayerDlg::OnNextSong},
        {UM_PAUSE_RESUME, &CKarvonaPlayerDlg::OnPauseResume},
        {UM_STOP_SONG, &CKarvonaPlayerDlg::OnStopSong},
        {UM_SONG_ENDED, &CKarvonaPlayerDlg::OnSongEnded},
        {UM_START_SONG, &CKarvonaPlayerDlg::OnStartSong},
    };
    static const TimerEntry timers[] = {
        {TIMER_SONG_FILE_POLL, &CKarvonaPlayerDlg::OnSongFilePoll},
        {TIMER_BALANCE_CHECK, &CKarvonaPlayerDlg::OnBalanceCheck},
    };
    return {messages, timers, {}};
}

void CKarvonaPlayerDlg::CreateSongRoad() {}
void CKarvonaPlayerDlg::DestroySongRoad() {}

LRESULT CKarvonaPlayerDlg::OnSongDataFetched(WPARAM, LPARAM) { return 0; }
LRESULT CKarvonaPlayerDlg::OnNextSong(WPARAM, LPARAM) { return 0; }
LRESULT CKarvonaPlayerDlg::OnPauseResume(WPARAM, LPARAM) { return 0; }
LRESULT CKarvonaPlayerDlg::OnStopSong(WPARAM, LPARAM) { return 0; }
LRESULT CKarvonaPlayerDlg::OnSongEnded(WPARAM, LPARAM) { return 0; }
LRESULT CKarvonaPlayerDlg::OnStartSong(WPARAM, LPARAM) { return 0; }
void CKarvonaPlayerDlg::OnSongFilePoll() { KillTimer(TIMER_SONG_FILE_POLL); }
void CKarvonaPlayerDlg::OnBalanceCheck() { KillTimer(TIMER_BALANCE_CHECK); }
int CKarvonaPlayerDlg::RequestSongData(const std::wstring&) { return 1; }
bool CKarvonaPlayerDlg::CurrentEntryIsRecording() const { return false; }
