// The recording entry's end: the take closed, its video cut and its lyrics saved, then the
// member's choice: save (mix, music video, charge, upload), ring tone, or discard.
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "entry_support.h"
#include "karvo/text_codec.h"
#include "karvona/karvona.h"
#include "kvwin/queue.h"
#include "player/audio_config.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"
#include "player/play_queue_entries.h"
#include "player/song_road.h"

namespace {

// Closes a recorded take and carries out what the member decides about it. Stop shuts down
// microphone and engine, measures the take and gets its video and lyric files ready, then calls
// RunAudition with the main window disabled. RunAudition turns the dialog's result into one of
// three ways, and both saving and the ring tone begin by writing the mix into the wave file. The
// steps pass data through the entry's own paths and total time, so their order matters.
constexpr int kAuditionSave = 1;
constexpr int kAuditionRingTone = 2;
// The wide type keeps the cut length from overflowing: 300 seconds make 3,000,000,000 units, past
// the range of a 32-bit int.
constexpr long long k100nsPerSecond = 10'000'000;
// The engine starts writing the mix on RecMixSave; the progress dialog watches its state.
constexpr auto kMixStartPause = std::chrono::milliseconds(10);
constexpr const wchar_t* kMixTitle = L"      声音合成中……";
constexpr const wchar_t* kRingToneTitle = L"铃声数据准备中";
constexpr const wchar_t* kRingToneDoneWindow = L"CDlgWav2Mp3Over_RING";

void RemoveFile(const std::wstring& path) {
    if (path.empty()) return;
    // With an error code the call does not throw when a file cannot be deleted; the result is
    // ignored and the file stays.
    std::error_code error;
    std::filesystem::remove(std::filesystem::path(karvo::WideToUtf8(path)), error);
}

// Writes the take's mix into the wave file while the progress dialog runs.
void WriteMix(CKarvonaPlayerDlg& dialog, const std::wstring& wavePath, int totalSeconds, const wchar_t* title) {
    RecMixSave(karvo::WideToUtf8(wavePath).c_str());
    std::this_thread::sleep_for(kMixStartPause);
    player::entry::AcceleratorsOff keysOff;
    player::TheRecording().RunMixProgress(&dialog, totalSeconds, title);
}

}  // namespace

int CMissonRec::Stop() {
    CKarvonaPlayerDlg* dialog = GetMainDialog();
    if (dialog == nullptr) return 0;
    player::entry::SetMonitorMute(1);
    MicIn_Stop();
    MicOut_Stop();
    StopRecording();
    KarvoSetEvaluating(0);

    dialog->BringWindowToTop();
    player::entry::RestoreWhenMinimised(*dialog);
    if (dialog->m_pRecordTimer && dialog->m_pRecordTimer->Page().GetSafeHwnd() != nullptr)
        dialog->m_pRecordTimer->Halt();
    player::entry::StopLyrics(*dialog);
    // The graph is dismantled before the cut below reads the same background file.
    player::entry::CloseBackground(*dialog);

    // Read after recording has stopped, so the length is final. It is in seconds and serves both
    // the video cut and the mix progress.
    m_nTotalTime = GetRecMixPlayTotalTime();
    if (m_nBackgroundMode == kBackgroundFlashVideo || m_nBackgroundMode == kBackgroundMusicVideo)
        player::TheRecording().CutWmvVideo(m_strBackgroundVideo, m_strVideoPath, m_nTotalTime * k100nsPerSecond);
    else if (m_nBackgroundMode == kBackgroundPhotoShow)
        FreePhotoList();
    // Written before the audition, which is given this file.
    if (dialog->m_lyricWnd) dialog->m_lyricWnd->SaveLyricFile(m_strLyricPath);

    // The main window takes no input until the audition and every dialog it leads to are done. It
    // is enabled again before the next song is called for.
    dialog->EnableWindow(FALSE);
    player::Menus& menus = player::TheMenus();
    menus.HideTop(player::kMainMenuStack);
    menus.HideTop(player::kSingMenuStack);
    menus.SetMenuState(player::kMenuStateNone);
    dialog->BringWindowToTop();
    dialog->PostMessage(UM_SHOW_MENU_BUTTONS, SW_HIDE);

    RunAudition(*dialog);

    // The dialogs are released only after their modal runs are over.
    m_pAudition.reset();
    m_pChargeDlg.reset();
    dialog->EnableWindow(TRUE);
    dialog->PostMessage(UM_NEXT_SONG);
    dialog->PostMessage(UM_SHOW_MENU_BUTTONS, SW_SHOW);
    return 1;
}

void CMissonRec::RunAudition(CKarvonaPlayerDlg& dialog) {
    CKarvonaPlayerApp* app = GetPlayerApp();
    AudioConfig* config = nullptr;
    // The current audio settings come first and the default ones stand in for them. With neither,
    // the audition gets no settings from here.
    if (app != nullptr) {
        config = app->GetCurrentAudioConfig();
        if (config == nullptr) config = app->GetDefaultAudioConfig();
    }
    // Stays 0 when no audition can be created, and 0 leads to the discard below.
    int choice = 0;
    m_pAudition = player::TheRecording().NewAudition(m_strVideoPath, &dialog);
    if (m_pAudition) {
        if (config != nullptr) m_pAudition->SetAudioConfig(config);
        m_pAudition->SetLyricFile(m_strLyricPath);
        // This guard ends with the block, so the keys are back before the chosen branch runs. The
        // branches set guards of their own.
        player::entry::AcceleratorsOff keysOff;
        m_pAudition->DoModal();
        choice = m_pAudition->Result();
    }
    if (choice == kAuditionSave) SaveRecording(dialog);
    else if (choice == kAuditionRingTone) MakeRingTone(dialog);
    else DiscardRecording();
}

void CMissonRec::SaveRecording(CKarvonaPlayerDlg& dialog) {
    // The mix has to be in the wave file before the music video is rendered from it. Both are made
    // before the charge is asked for, so a refusal returns with these files still on disk.
    WriteMix(dialog, m_strWavePath, m_nTotalTime, kMixTitle);
    m_chNameLetter = L'A';
    QueueMixJob();
    m_pChargeDlg = player::TheChargeDialogs().NewDeduction(&dialog);
    // Starting from IDCANCEL means that without a charge dialog nothing is charged or uploaded.
    INT_PTR answer = IDCANCEL;
    if (m_pChargeDlg) {
        player::entry::AcceleratorsOff keysOff;
        answer = m_pChargeDlg->DoModal();
    }
    // A charge the member did not confirm leaves the account and the upload queue alone.
    if (answer == IDCANCEL) return;
    if (CKarvonaPlayerApp* app = GetPlayerApp()) player::ChargeRecordingToAccount(app->m_accountState);
    SaveRecordInfo();
}

void CMissonRec::MakeRingTone(CKarvonaPlayerDlg& dialog) {
    WriteMix(dialog, m_strWavePath, m_nTotalTime, kRingToneTitle);
    // One guard covers the ring tone dialog and the notice after it; the notice appears only when
    // the first ends with IDOK.
    player::entry::AcceleratorsOff keysOff;
    if (player::TheRecording().RunRingTone(&dialog, m_strWavePath) == IDOK)
        player::TheMessageDialogs().RunNoticeOkCancel(&dialog, kRingToneDoneWindow, 0);
}

// The wave file stays: the record folder's work files go at exit.
void CMissonRec::DiscardRecording() {
    RemoveFile(m_strVideoPath);
    RemoveFile(m_strLyricPath);
}

// Nothing is left waiting, whatever the name says: the render runs within this call, and the job's
// paths are set just before it and cleared just after.
int CMissonRec::QueueMixJob() {
    m_mixJob = player::MixJobPaths{m_strVideoPath, m_strWavePath, m_strLyricPath, m_strMusicVideoPath};
    {
        player::entry::AcceleratorsOff keysOff;
        player::TheRecording().RenderMusicVideo(GetMainDialog(), *m_mixJob);
    }
    m_mixJob.reset();
    return 1;
}

void CMissonRec::SaveRecordInfo() {
    player::RecordingInfo info;
    // The key is the stem of the take's file names, so the record and its files can be matched.
    info.fileKey = m_strNameStem;
    info.songName = m_song.m_strSongName;
    info.songId = m_song.m_strSongId;
    info.pinyin = m_song.m_strSongPinyin;
    info.recMode = m_nBackgroundMode;
    info.recordTime = m_nStartTime;
    info.totalSeconds = m_nTotalTime;
    info.wavePath = m_strWavePath;
    info.videoPath = m_strVideoPath;
    info.lyricPath = m_strLyricPath;
    info.musicVideoPath = m_strMusicVideoPath;
    // The scores are not kept in the entry but asked of the engine now, so no other song may be
    // evaluated between the take's end and this point.
    info.weightedScore = KarvoGetWeightedScore();
    info.pitchScore = KarvoGetScoreOfPitch();
    info.emotionScore = KarvoGetScoreOfEmotion();
    info.beatScore = KarvoGetScoreOfBeat();
    player::Recording& recording = player::TheRecording();
    recording.SaveRecordInfo(info);
    // Runs after the record is saved, so that this take can be part of the upload.
    recording.RunUploadQueue();
}
