// The song road of the main dialog: the next entry of the play queue, its song data, the
// start, pause, stop and end of a song, and the member's key at the start.
#include <cwchar>
#include <iterator>

#include "karvo/media/graph_interfaces.h"
#include "karvona/karvona.h"
#include "kvwin/queue.h"
#include "play_queue/entry_support.h"
#include "player/audio_config.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/lobby_messages.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"
#include "player/play_queue.h"
#include "player/song_data_cache.h"
#include "player/song_road.h"
#include "uikit/list_base.h"

namespace {

constexpr int kStatePlaying = 1;
constexpr int kStatePaused = 2;
// Failed starts of one song in a row before the member is asked whether to go on.
constexpr int kFetchAttemptsBeforeQuestion = 30;
constexpr const wchar_t* kRetryQuestionWindow = L"CDlgOkCancel";
constexpr const wchar_t* kKeyLoweredText = L"系统已帮你降了%d个调";
constexpr const wchar_t* kKeyFitsText = L"这首歌正适合您唱！";
constexpr const wchar_t* kKeyRaisedText = L"系统已帮您升了%d个调";
constexpr const wchar_t* kOriginalKeyText = L"这首歌使用原调播放！";

CBaseMisson* CurrentEntry() {
    CMissonManager* queue = CMissonManager::GetInstance();
    return queue != nullptr ? queue->GetCurrentMisson() : nullptr;
}

std::wstring KeyShiftText(const wchar_t* format, int semitones) {
    wchar_t text[64];
    std::swprintf(text, std::size(text), format, semitones);
    return text;
}

}  // namespace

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

void CKarvonaPlayerDlg::CreateSongRoad() { m_songCache = new CCacheMicData(); }

void CKarvonaPlayerDlg::DestroySongRoad() {
    delete m_songCache;
    m_songCache = nullptr;
    m_songBuffer = {};
}

LRESULT CKarvonaPlayerDlg::OnSongDataFetched(WPARAM, LPARAM) {
    if (m_songCache != nullptr) m_songCache->OnTaskDone();
    return 0;
}

LRESULT CKarvonaPlayerDlg::OnNextSong(WPARAM, LPARAM) {
    CMissonManager* queue = CMissonManager::GetInstance();
    if (queue != nullptr) queue->NextMisson();
    CBaseMisson* entry = CurrentEntry();
    if (entry == nullptr) {
        player::TheMenus().ShowMainMenu();
        return 0;
    }
    m_accountFlags.fill(0);
    CKarvonaPlayerApp* app = GetPlayerApp();
    NotifyLobbyOfSong(player::kNotifySongStarted, reinterpret_cast<WPARAM>(app));
    COPYDATASTRUCT flagsRequest{karvo::copydata::COPYDATA_STATE_FLAGS, 0, nullptr};
    SendCopyDataToLobby(reinterpret_cast<WPARAM>(app), &flagsRequest);
    entry->m_nBackgroundMode = app != nullptr ? app->m_nBackgroundMode : kBackgroundNone;
    entry->Prepare();
    return 0;
}

int CKarvonaPlayerDlg::RequestSongData(const std::wstring& songId) {
    if (m_songCache == nullptr) return 1;
    if (CTaskMicFetch* task = m_songCache->FindCached(songId)) {
        PostMessage(UM_START_SONG, reinterpret_cast<WPARAM>(task), task->HoldsData() ? 1 : 0);
        return 1;
    }
    // The entry's own use was counted when it was queued; counting it again here would
    // keep the song's data in use for good after the song, and a cache full of such songs
    // would never start another one.
    if (m_songCache->FindPending(songId) == nullptr) m_songCache->Request(songId, GetSafeHwnd());
    SetTimer(TIMER_SONG_FILE_POLL, kSongFilePollPeriodMs);
    return 1;
}

void CKarvonaPlayerDlg::OnSongFilePoll() {
    CBaseMisson* entry = CurrentEntry();
    if (entry == nullptr || m_songCache == nullptr) {
        KillTimer(TIMER_SONG_FILE_POLL);
        return;
    }
    // A song that finished while the cache was full of songs in use moves in here, once a
    // song's end has made room; no further message would move it.
    m_songCache->OnTaskDone();
    CTaskMicFetch* task = m_songCache->FindCached(entry->m_song.m_strSongId);
    if (task == nullptr) return;
    PostMessage(UM_START_SONG, reinterpret_cast<WPARAM>(task), task->HoldsData() ? 1 : 0);
    KillTimer(TIMER_SONG_FILE_POLL);
}

LRESULT CKarvonaPlayerDlg::OnStartSong(WPARAM wParam, LPARAM) {
    auto* task = reinterpret_cast<CTaskMicFetch*>(wParam);
    // The pointer was posted: the task may have left the cache since (evicted, or fetched
    // again), and only a cached task's bytes stay put.
    if (m_songCache == nullptr || !m_songCache->IsCached(task)) return 0;
    if (task->HoldsData() &&
        KarvoMicCheckSumTestFromBuffer(task->Data(), static_cast<int>(task->DataLength())) == 0) {
        if (m_pListPage != nullptr && m_pListPage->GetSafeHwnd() != nullptr) m_pListPage->ShowWindow(SW_SHOW);
        m_nFetchAttempts = 0;
        m_songBuffer = {task->Data(), static_cast<int>(task->DataLength())};
        KarvoOpenLyricsFromBuffer(m_songBuffer.data, m_songBuffer.length);
        CBaseMisson* entry = CurrentEntry();
        if (entry == nullptr) return 0;
        entry->Start();
        SetTimer(TIMER_BALANCE_CHECK, kBalanceCheckDelayMs);
        if (CKarvonaPlayerApp* app = GetPlayerApp())
            ApplyUserKey(entry->m_nKeyChoice, app->m_toneState.level, app->m_toneState.sex);
        ShowNotice(entry->m_song.m_strSongName);
        return 0;
    }
    if (++m_nFetchAttempts > kFetchAttemptsBeforeQuestion) {
        m_nFetchAttempts = 0;
        if (m_pListPage != nullptr && m_pListPage->GetSafeHwnd() != nullptr) m_pListPage->ShowWindow(SW_HIDE);
        if (IsIconic()) ShowWindow(SW_SHOWNORMAL);
        INT_PTR answer = IDCANCEL;
        {
            player::entry::AcceleratorsOff keysOff;
            answer = player::TheMessageDialogs().RunOkCancel(this, kRetryQuestionWindow);
        }
        if (answer != IDOK) {
            PostMessage(UM_QUIT_PLAYER, 0);
            return 0;
        }
    }
    m_songCache->Retry(task->SongKey());
    SetTimer(TIMER_SONG_FILE_POLL, kSongFilePollPeriodMs);
    return 0;
}

void CKarvonaPlayerDlg::ApplyUserKey(int keyChoice, int level, int sex) {
    int shift = 0;
    std::wstring text = kOriginalKeyText;
    if (keyChoice != 0) {
        shift = KarvoSetSingerLevel(level, sex);
        if (shift < 0) text = KeyShiftText(kKeyLoweredText, -shift);
        else if (shift == 0) text = kKeyFitsText;
        else text = KeyShiftText(kKeyRaisedText, shift);
    }
    ShowBottomNotice(text);
    KarvoSetKey(shift);
    CKarvonaPlayerApp* app = GetPlayerApp();
    if (app == nullptr) return;
    AudioConfig* config = app->GetCurrentAudioConfig();
    if (config == nullptr) config = app->GetDefaultAudioConfig();
    if (config == nullptr) return;
    if (Item* key = config->FindItem(L"KEY"); key != nullptr && key->Holds(shift)) key->Cur = shift;
}

LRESULT CKarvonaPlayerDlg::OnPauseResume(WPARAM, LPARAM) {
    const int state = KarvoGetPlayState();
    IMediaControl* background = m_pVideoPlayer ? m_pVideoPlayer->MediaControl() : nullptr;
    if (state == kStatePlaying) {
        KarvoPauseStop();
        if (background != nullptr) background->Pause();
        if (m_pRecordTimer) m_pRecordTimer->Pause();
    } else if (state == kStatePaused) {
        KarvoPausePlay();
        if (background != nullptr) background->Run();
        if (m_pRecordTimer) m_pRecordTimer->Resume();
    }
    return 0;
}

LRESULT CKarvonaPlayerDlg::OnStopSong(WPARAM, LPARAM) {
    const int state = KarvoGetPlayState();
    if (state != kStatePlaying && state != kStatePaused) return 0;
    KillTimer(TIMER_BALANCE_CHECK);
    KillTimer(TIMER_SONG_FILE_POLL);
    KarvoStop();
    if (m_noticeDlg && ::IsWindowVisible(m_noticeDlg->GetSafeHwnd())) ::ShowWindow(m_noticeDlg->GetSafeHwnd(), SW_HIDE);
    return 0;
}

LRESULT CKarvonaPlayerDlg::OnSongEnded(WPARAM, LPARAM) {
    if (m_noticeDlg && ::IsWindowVisible(m_noticeDlg->GetSafeHwnd())) ::ShowWindow(m_noticeDlg->GetSafeHwnd(), SW_HIDE);
    // A song shorter than a minute leaves the check armed: it would charge the next entry
    // while that one waits for its data, and again a minute into it.
    KillTimer(TIMER_BALANCE_CHECK);
    m_bNextSongNotice = 0;
    CBaseMisson* entry = CurrentEntry();
    if (entry == nullptr) return 0;
    m_pLastMisson = entry;
    entry->Stop();
    if (m_songCache == nullptr) return 0;
    if (CTaskMicFetch* task = m_songCache->FindCached(entry->m_song.m_strSongId)) --task->m_nUseCount;
    // The song's data may now make room for one that finished while the cache was full.
    m_songCache->OnTaskDone();
    return 0;
}

void CKarvonaPlayerDlg::SetAccountFlags(const karvo::copydata::StateFlagsRecord& flags) {
    m_accountFlags = {flags.vod != 0 ? 1 : 0, flags.upload != 0 ? 1 : 0, flags.vodCoins != 0 ? 1 : 0,
                      flags.uploadCoins != 0 ? 1 : 0};
}

bool CKarvonaPlayerDlg::CurrentEntryIsRecording() const {
    CBaseMisson* entry = CurrentEntry();
    return entry != nullptr && entry->GetKind() == kMissonRec;
}
