// The plain sung entry and the photo list it shares with the recording entry.

#include "entry_support.h"
#include "karvona/karvona.h"
#include "kvwin/queue.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"
#include "player/play_queue_entries.h"

// Runs a song that is sung without being recorded, and loads the pictures for photo show
// backgrounds. Prepare requests the song data and opens the video file or loads the photos, Start
// opens the camera or photo show before playback, and Stop closes the background and calls for the
// next song. The photo list keeps two vectors in step, one holding the picture buffers and one the
// bare pointers to them. Load empties both first, so loading again does not add to an older list.
void PhotoList::Load() {
    Free();
    CKarvonaPlayerApp* app = GetPlayerApp();
    if (app == nullptr) return;
    for (const std::wstring& path : app->m_photoList) {
        unsigned char* bits = nullptr;
        // A picture that fails to load keeps its place as a null pointer, so positions still match
        // the application's list.
        if (!player::TheRecording().LoadBitmapBits(path, &bits)) bits = nullptr;
        m_buffers.emplace_back(bits);
        m_pointers.push_back(bits);
    }
}

void PhotoList::Free() {
    // The bare pointers go first, so none outlives the buffer it points to.
    m_pointers.clear();
    m_buffers.clear();
}

int CMissonSing::Prepare() {
    CKarvonaPlayerDlg* dialog = GetMainDialog();
    if (dialog == nullptr) return 0;
    dialog->RequestSongData(m_song.m_strSongId);
    if (m_nBackgroundMode == kBackgroundFlashVideo || m_nBackgroundMode == kBackgroundMusicVideo) {
        const std::wstring video = player::entry::ChooseBackgroundVideo(m_nBackgroundMode, m_song);
        if (dialog->m_pVideoPlayer) dialog->m_pVideoPlayer->OpenFile(video);
    } else if (m_nBackgroundMode == kBackgroundPhotoShow) {
        LoadPhotoList();
    }
    return 1;
}

int CMissonSing::Start() {
    CKarvonaPlayerDlg* dialog = GetMainDialog();
    if (dialog == nullptr) return 0;
    player::entry::SetMonitorMute(0);
    MicIn_Start();
    MicOut_Play();
    if (dialog->m_pVideoPlayer) {
        if (m_nBackgroundMode == kBackgroundCamera) dialog->m_pVideoPlayer->OpenCamera(dialog->m_nCameraIndex);
        else if (m_nBackgroundMode == kBackgroundPhotoShow)
            dialog->m_pVideoPlayer->OpenPhotoShow(m_photos.Pictures(), m_photos.Count());
    }
    player::entry::ShowVideoWindow(*dialog, true);
    player::entry::StartLyrics(*dialog);
    KarvoPlayFromBuffer(dialog->m_songBuffer.data, dialog->m_songBuffer.length);
    KarvoGetPlayState();
    // The background runs only once the song has been handed to the engine, so the picture does
    // not get ahead of the sound.
    player::entry::RunBackground(*dialog);
    return 1;
}

int CMissonSing::Stop() {
    CKarvonaPlayerDlg* dialog = GetMainDialog();
    if (dialog == nullptr) return 0;
    player::entry::SetMonitorMute(1);
    MicIn_Stop();
    MicOut_Stop();
    player::entry::RestoreWhenMinimised(*dialog);
    if (m_nBackgroundMode == kBackgroundFlashVideo || m_nBackgroundMode == kBackgroundMusicVideo)
        player::entry::StopLyrics(*dialog);
    if (m_nBackgroundMode >= kBackgroundCamera && m_nBackgroundMode <= kBackgroundMusicVideo)
        player::entry::CloseBackground(*dialog);
    // Freed only after the background is closed, because the photo show was given pointers into
    // these buffers.
    if (m_nBackgroundMode == kBackgroundPhotoShow) FreePhotoList();
    dialog->PostMessage(UM_NEXT_SONG);
    return 1;
}

// The new entry is built from the song alone; loaded photos stay with this one.
CBaseMisson* CMissonSing::Clone() { return player::entry::NewEntry<CMissonSing>(m_song); }
