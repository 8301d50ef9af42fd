/*
 * Carries out the steps that the queue's entries share around a song: the microphone monitor, the
 * lyric window and its thread, the background video and the keyboard accelerators. The lyric and
 * video helpers test that their window or player exists, so an entry may call them whatever the
 * dialog has built. StartLyrics and StopLyrics form a pair, and CloseBackground ends what
 * RunBackground and PauseBackground control.
 */
#include "entry_support.h"

#include "karvo/components/vol_control.h"
#include "karvo/media/graph_interfaces.h"
#include "karvo/text_codec.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/neighbours/neighbours.h"
#include "player/play_queue.h"
#include "player/player_utilities.h"
#include "player/song_record.h"
#include "uikit/kit_context.h"
#include "uikit/kit_utilities.h"

namespace player::entry {

void SetMonitorMute(long mute) {
    CKarvonaPlayerApp* app = GetPlayerApp();
    if (app != nullptr && app->m_pVolControl != nullptr) app->m_pVolControl->SetPlayMicMute(mute);
}

void RestoreWhenMinimised(CKarvonaPlayerDlg& dialog) {
    if (dialog.IsIconic()) dialog.ShowWindow(SW_RESTORE);
}

// A control without a window yet is left alone, so callers need not know whether it was created.
void ShowVideoWindow(CKarvonaPlayerDlg& dialog, bool shown) {
    if (dialog.m_videoControl.GetSafeHwnd() != nullptr) dialog.m_videoControl.ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

void StartLyrics(CKarvonaPlayerDlg& dialog) {
    if (!dialog.m_lyricWnd) return;
    const HWND window = dialog.m_lyricWnd->GetSafeHwnd();
    // A song whose entry left the thread running (no background) still has it going; the
    // window is refilled only while it is stopped.
    if (window != nullptr) dialog.m_lyricWnd->StopThread();
    dialog.m_lyricWnd->Reset();
    dialog.m_lyricWnd->LoadFromEngine();
    // Without a window the text has still been loaded, but no thread is started to draw it.
    if (window == nullptr) return;
    ::ShowWindow(window, SW_SHOW);
    dialog.m_lyricWnd->StartThread();
}

void StopLyrics(CKarvonaPlayerDlg& dialog) {
    if (!dialog.m_lyricWnd || dialog.m_lyricWnd->GetSafeHwnd() == nullptr) return;
    dialog.m_lyricWnd->StopThread();
    ::ShowWindow(dialog.m_lyricWnd->GetSafeHwnd(), SW_HIDE);
}

// The graph is stopped before it is dismantled. The video window is hidden even when there is no
// player.
void CloseBackground(CKarvonaPlayerDlg& dialog) {
    if (dialog.m_pVideoPlayer) {
        if (IMediaControl* control = dialog.m_pVideoPlayer->MediaControl()) control->StopWhenReady();
        dialog.m_pVideoPlayer->CloseGraph();
    }
    ShowVideoWindow(dialog, false);
}

void RunBackground(CKarvonaPlayerDlg& dialog) {
    if (!dialog.m_pVideoPlayer) return;
    if (IMediaControl* control = dialog.m_pVideoPlayer->MediaControl()) control->Run();
}

void PauseBackground(CKarvonaPlayerDlg& dialog) {
    if (!dialog.m_pVideoPlayer) return;
    if (IMediaControl* control = dialog.m_pVideoPlayer->MediaControl()) control->Pause();
}

std::wstring ChooseBackgroundVideo(int mode, const SongRecord& song) {
    // Every mode but the flash one falls to the MV folder, so callers check for one of the two
    // video modes first.
    const wchar_t* folder = mode == kBackgroundFlashVideo ? L"/Data/Wmv/FLASH/" : L"/Data/Wmv/MV/";
    const std::vector<std::wstring> codes(song.m_strCategoryCodes.begin(), song.m_strCategoryCodes.end());
    std::wstring path;
    PickBackgroundVideo(GetExeFolder() + folder, path, codes);
    return path;
}

std::string RecordFolderPath(const CKarvonaPlayerApp& app) { return karvo::WideToUtf8(app.m_strRecordFolder); }

// The keys are off for the object's lifetime, so it belongs in the same scope as the modal call it
// covers.
AcceleratorsOff::AcceleratorsOff() { uikit::SetAcceleratorTable(nullptr); }

// Sets the main table, not the one found at construction. A guard nested inside another would
// therefore turn the keys on at its own end.
AcceleratorsOff::~AcceleratorsOff() { uikit::SetAcceleratorTable(uikit::GetMainAcceleratorTable()); }

}  // namespace player::entry
