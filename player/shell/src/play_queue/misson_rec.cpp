// The recording entry's preparation and start: the background chosen, the file names of
// the take, the recording's sing menu, and the recording clock.
#include <ctime>
#include <cwchar>
#include <iterator>

#include "entry_support.h"
#include "karvona/karvona.h"
#include "kvcom/types.h"
#include "kvwin/queue.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"
#include "player/play_queue_entries.h"
#include "player/player_utilities.h"
#include "player/song_data_cache.h"

namespace {

// Prepares and starts a recorded song. Prepare settles the background mode, stamps the take with
// its start time and builds the file paths from that stamp and the song id; Start passes the video
// path to the player, and the entry's end works on the same paths. An entry without a background
// or with an unfit song id gives its song data back and calls for the next song. HasBackground
// counts on the mode numbers running without a gap from the camera to the music video, both
// included.
bool HasBackground(int mode) { return mode >= kBackgroundCamera && mode <= kBackgroundMusicVideo; }

// Builds the name from local time, to the second, and the song id. tm_year counts from 1900 and
// tm_mon from 0, so 124 and 2 print as 2024 and 03. The zero padding keeps the stamp at a fixed
// width.
std::wstring FormatNameStem(std::int64_t startTime, const std::wstring& songId) {
    const std::time_t time = static_cast<std::time_t>(startTime);
    std::tm local{};
    localtime_r(&time, &local);
    wchar_t stamp[32];
    std::swprintf(stamp, std::size(stamp), L"%04d%02d%02d%02d%02d%02d_", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return stamp + songId;
}

}  // namespace

CMissonRec::~CMissonRec() = default;

int CMissonRec::GetStatus() { return E_NOTIMPL; }

int CMissonRec::Prepare() {
    CKarvonaPlayerDlg* dialog = GetMainDialog();
    CKarvonaPlayerApp* app = GetPlayerApp();
    if (dialog == nullptr || app == nullptr) return 0;
    player::Menus& menus = player::TheMenus();
    // The chooser leaves its answer in the application, from where it is copied once the modal run
    // is over. When the member is not asked, the entry keeps the mode it already had.
    if (app->m_bAskBackground) {
        menus.HideTop(player::kMainMenuStack);
        menus.HideTop(player::kSingMenuStack);
        menus.SetMenuState(player::kMenuStateNone);
        dialog->BringWindowToTop();
        dialog->PostMessage(UM_SHOW_MENU_BUTTONS, SW_HIDE);
        {
            player::entry::AcceleratorsOff keysOff;
            player::TheSongSelection().RunBackgroundChooser(dialog);
        }
        m_nBackgroundMode = app->m_nBackgroundMode;
    }
    m_nStartTime = static_cast<std::int64_t>(std::time(nullptr));
    m_strNameStem = FormatNameStem(m_nStartTime, m_song.m_strSongId);
    // The song id names the take's files, which a discard deletes: only a plain name part
    // may do that. Such an entry is passed over like one without a background.
    if (!HasBackground(m_nBackgroundMode) || !IsPlainNamePart(m_song.m_strSongId, kSongIdNameCap)) {
        // Never sung, so no song end gives its use of the song data back.
        if (dialog->m_songCache != nullptr) dialog->m_songCache->Release(m_song.m_strSongId);
        dialog->PostMessage(UM_NEXT_SONG);
        // Success is returned although nothing is ready to sing: the posted message moves the
        // queue on, and no menu or song data has been asked for.
        return 1;
    }
    // One base serves the whole take, so its files sit side by side and share a stem. The End
    // suffix keeps the music video from overwriting the take's own .wmv.
    const std::wstring base = app->m_strRecordFolder + L"/" + m_strNameStem;
    m_strWavePath = base + L".wav";
    m_strVideoPath = base + L".wmv";
    m_strLyricPath = base + L".lyr";
    m_strMusicVideoPath = base + L"End.wmv";
    // The camera needs nothing here, since Start opens it when it begins to record.
    if (m_nBackgroundMode == kBackgroundFlashVideo || m_nBackgroundMode == kBackgroundMusicVideo) {
        m_strBackgroundVideo = player::entry::ChooseBackgroundVideo(m_nBackgroundMode, m_song);
        if (dialog->m_pVideoPlayer) dialog->m_pVideoPlayer->OpenFile(m_strBackgroundVideo);
    } else if (m_nBackgroundMode == kBackgroundPhotoShow) {
        LoadPhotoList();
    }
    CListBase* singMenu = menus.NewSingMenuPage(true);
    menus.SetMenuState(player::kMenuStateMain);
    menus.PushSingMenuPage(singMenu);
    // Requested only after the checks above, so an entry that is passed over does not ask the
    // dialog for its song.
    dialog->RequestSongData(m_song.m_strSongId);
    menus.ShowMainMenu();
    return 1;
}

int CMissonRec::Start() {
    CKarvonaPlayerDlg* dialog = GetMainDialog();
    CKarvonaPlayerApp* app = GetPlayerApp();
    if (dialog == nullptr || app == nullptr) return 0;
    player::entry::SetMonitorMute(0);
    SetRecOutDir(player::entry::RecordFolderPath(*app).c_str());
    KarvoSetEvaluating(1);
    MicIn_Start();
    MicOut_Play();
    dialog->ShowRecordTimer();
    // The two video file modes record no picture here: Stop cuts theirs from the background file
    // instead.
    if (dialog->m_pVideoPlayer) {
        if (m_nBackgroundMode == kBackgroundCamera)
            dialog->m_pVideoPlayer->RecordCamera(dialog->m_nCameraIndex, m_strVideoPath);
        else if (m_nBackgroundMode == kBackgroundPhotoShow)
            dialog->m_pVideoPlayer->RecordPhotoShow(m_photos.Pictures(), m_photos.Count(), m_strVideoPath);
    }
    player::entry::ShowVideoWindow(*dialog, true);
    player::entry::StartLyrics(*dialog);
    // The background is held while playback is set going and released right after, so picture and
    // sound set out together.
    player::entry::PauseBackground(*dialog);
    KarvoPlayFromBuffer(dialog->m_songBuffer.data, dialog->m_songBuffer.length);
    KarvoGetPlayState();
    player::entry::RunBackground(*dialog);
    StartRecording();
    return 1;
}

// The copy gets the song alone; its own Prepare makes a new start time and new paths.
CBaseMisson* CMissonRec::Clone() { return player::entry::NewEntry<CMissonRec>(m_song); }

// SaveRecording creates the charge dialog and Stop drops it, so outside that span the text is
// empty.
std::wstring CMissonRec::GetChargeOrderText() const { return m_pChargeDlg ? m_pChargeDlg->GetOrderText() : std::wstring(); }
