// The recording side as the main dialog drives it: the uploads resumed at start, the next
// upload when the queue is free, and the recording clock.
#include "karvo/text_codec.h"
#include "karvonet/upload_interface.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"
#include "uikit/list_base.h"

CKarvonaPlayerDlg::Area CKarvonaPlayerDlg::UploadsArea() {
    static const MessageEntry messages[] = {
        {UM_UPLOAD_QUEUE, &CKarvonaPlayerDlg::OnUploadQueue},
    };
    return {messages, {}, {}};
}

// The member's record list, and the first recording's upload carried on.
void CKarvonaPlayerDlg::ResumeUploads() {
    player::Recording& recording = player::TheRecording();
    recording.LoadRecordList();
    CKarvonaPlayerApp* app = GetPlayerApp();
    if (app == nullptr || app->m_pUploadInterface == nullptr) return;
    const std::optional<player::UploadListEntry> first = recording.FirstRecord();
    if (!first) return;
    if (first->uploadId != 0) {
        recording.MarkQueued(first->fileKey);
        PostMessage(UM_UPLOAD_QUEUE);
    } else {
        recording.StartUpload(first->fileKey);
    }
}

LRESULT CKarvonaPlayerDlg::OnUploadQueue(WPARAM, LPARAM) {
    player::Recording& recording = player::TheRecording();
    if (recording.IsUploadBusy()) return 0;
    const std::optional<player::UploadListEntry> queued = recording.FirstQueued();
    CKarvonaPlayerApp* app = GetPlayerApp();
    if (!queued || app == nullptr || app->m_pUploadInterface == nullptr) return 0;
    std::printf("SongFileUpload Call\n");
    app->m_pUploadInterface->SongFileUpload(queued->uploadId, karvo::WideToUtf8(queued->filePath));
    std::printf("SongFileUpload Call Ed\n");
    std::fflush(stdout);
    return 0;
}

// The clock of a recording starts from 0, made on first use.
void CKarvonaPlayerDlg::ShowRecordTimer() {
    if (!m_pRecordTimer) {
        m_pRecordTimer = player::TheRecording().NewRecordClock();
        if (!m_pRecordTimer) return;
        if (!m_pRecordTimer->Create(this)) {
            m_pRecordTimer.reset();
            return;
        }
    }
    m_pRecordTimer->Start();
    m_pRecordTimer->Page().ShowWindow(SW_SHOWNOACTIVATE);
    PlaceNoticesAndClock();
}
