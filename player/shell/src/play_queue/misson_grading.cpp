// The scored entry: the voice recorded and scored with the pitch curve, the score window
// at the end.

#include "entry_support.h"
#include "karvona/karvona.h"
#include "kvwin/queue.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"
#include "player/play_queue_entries.h"

namespace {

// Plays a song while the voice is recorded and evaluated, then gathers the scores and shows them.
// Prepare asks for the song data, Start sets up microphone, engine, lyrics and pitch curve around
// playback from the dialog's song buffer, and Stop shuts them down before it reads any score. The
// curve belongs to the dialog and not to the entry, so Start and Stop take it down through the
// same helper.
constexpr int kScoreSummaryBytes = 28;

// TakeDown runs while the object still exists, and only then is it destroyed. Without a curve this
// does nothing, so it may be called twice.
void TakeDownPitchCurve(CKarvonaPlayerDlg& dialog) {
    if (!dialog.m_pCurvedLine) return;
    dialog.m_pCurvedLine->TakeDown();
    dialog.m_pCurvedLine.reset();
}

}  // namespace

int MissonSingGrading::Prepare() {
    CKarvonaPlayerDlg* dialog = GetMainDialog();
    if (dialog == nullptr) return 0;
    dialog->RequestSongData(m_song.m_strSongId);
    return 1;
}

int MissonSingGrading::Start() {
    CKarvonaPlayerDlg* dialog = GetMainDialog();
    CKarvonaPlayerApp* app = GetPlayerApp();
    if (dialog == nullptr || app == nullptr) return 0;
    player::entry::SetMonitorMute(0);
    SetRecOutDir(player::entry::RecordFolderPath(*app).c_str());
    MicIn_Start();
    MicOut_Play();
    KarvoSetEvaluating(1);
    // Evaluation and recording are on before playback begins, so the take covers the song from its
    // first note.
    StartRecording();
    KarvoPlayFromBuffer(dialog->m_songBuffer.data, dialog->m_songBuffer.length);
    KarvoGetPlayState();
    player::entry::StartLyrics(*dialog);
    // One pitch curve at a time: a song started again replaces it.
    TakeDownPitchCurve(*dialog);
    if (std::unique_ptr<player::PitchCurve> curve = player::TheSingingView().NewPitchCurve()) {
        curve->LoadImages();
        RECT client{};
        dialog->GetClientRect(&client);
        // A curve whose window cannot be created is destroyed at the end of this block, and the
        // song goes on without it.
        if (curve->Create(dialog, client, kVideoControlId)) {
            curve->Start();
            dialog->m_pCurvedLine = std::move(curve);
        }
    }
    return 1;
}

int MissonSingGrading::Stop() {
    CKarvonaPlayerDlg* dialog = GetMainDialog();
    if (dialog == nullptr) return 0;
    // Both flush, so the scores read below are final.
    StopRecording();
    KarvoSetEvaluating(0);
    MicOut_Stop();
    MicIn_Stop();
    player::entry::SetMonitorMute(1);
    TakeDownPitchCurve(*dialog);

    player::ScoreResult result;
    result.songId = m_song.m_strSongId;
    result.songName = m_song.m_strSongName;
    result.emotion = KarvoGetScoreOfEmotion();
    result.beat = KarvoGetScoreOfBeat();
    result.pitch = KarvoGetScoreOfPitch();
    result.weighted = KarvoGetWeightedScore();
    // The argument picks the end of the range: 1 fills the high note, -1 the low one.
    result.highNote = GetMidiTopNote(1);
    result.lowNote = GetMidiTopNote(-1);
    // This array lives until Stop returns, which covers the score window run below.
    unsigned char summary[kScoreSummaryBytes] = {};
    const void* records = nullptr;
    result.recordCount = KarvoGetScoreRecords(&records, summary);
    result.records = records;
    result.summary = summary;

    player::TheSongSelection().KeepScoredSong(result);

    player::entry::RestoreWhenMinimised(*dialog);
    player::entry::StopLyrics(*dialog);
    {
        // The block ends this guard, so the keys work again before the redraw and the call for the
        // next song.
        player::entry::AcceleratorsOff keysOff;
        player::TheSingingView().RunScoreWindow(dialog, result);
    }
    dialog->RedrawWindow();
    // Posted rather than sent, so this method can finish before the next song is handled.
    dialog->PostMessage(UM_NEXT_SONG);
    return 1;
}

CBaseMisson* MissonSingGrading::Clone() { return player::entry::NewEntry<MissonSingGrading>(m_song); }
