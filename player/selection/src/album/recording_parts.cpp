/*
 * Connects the album page and the background page to the recording side. The upload queue and the
 * network transfer are wrapped as the AlbumUploads the page uses, and the share dialog and the
 * picture dialog are set as callbacks. The wrapper keeps functions instead of pointers and calls
 * them for each operation, so queue and transfer may come into being after InstallRecordingParts
 * has run.
 */
#include "selection/album/recording_parts.h"

#include <utility>

#include "karvo/text_codec.h"
#include "karvonet/upload_interface.h"
#include "player/karvona_player_app.h"
#include "recording/picture_record_dialog.h"
#include "recording/share_dialog.h"
#include "recording/upload_manager.h"
#include "selection/background/bk_of_song_set_dlg.h"

namespace selection {

namespace {

class QueueUploads : public AlbumUploads {
public:
    QueueUploads(std::function<CUploadManager&()> queue, std::function<CUploadInterface*()> transfer)
        : m_queue(std::move(queue)), m_transfer(std::move(transfer)) {}

    std::vector<std::wstring> Keys() override { return m_queue().Keys(); }
    std::optional<AlbumUploadRecord> GetRecord(const std::wstring& key) override {
        const std::optional<UploadRecord> record = m_queue().FindRecord(key);
        if (!record) return std::nullopt;
        // The caller gets a snapshot: later progress in the queue does not reach it, and ActOnTask
        // relies on that to know the state before a pause.
        return AlbumUploadRecord{.fileKey = record->FileKey,
                                 .songName = record->GetSongName(),
                                 .timeText = record->GetRecordTimeText(),
                                 .filePath = record->FilePath,
                                 .uploadId = record->FileuploadID,
                                 .blockTotal = record->FileBlockTotal,
                                 .packets = record->FileUploadPackets,
                                 .attempts = record->uploadAttempts,
                                 .uploading = record->uploading != 0};
    }
    bool IsBusy() override { return m_queue().IsBusy() != 0; }
    void SetBusy(bool busy) override { m_queue().SetBusy(busy ? 1 : 0); }
    void StartUpload(const std::wstring& key) override { m_queue().StartUpload(key); }
    void SaveRecordList() override { m_queue().SaveRecordList(); }
    void DeleteRecord(const std::wstring& key) override { m_queue().DeleteRecord(key); }
    void PauseUpload() override {
        // The transfer may be null, and the request is then dropped without a sign to the caller.
        if (CUploadInterface* transfer = m_transfer()) transfer->PauseUpload();
    }
    void CancelUpload() override {
        if (CUploadInterface* transfer = m_transfer()) transfer->CancelUpload();
    }
    void SongFileUpload(int uploadId, const std::wstring& filePath) override {
        // The queue keeps the path as wide text, while the transfer takes UTF-8.
        if (CUploadInterface* transfer = m_transfer()) transfer->SongFileUpload(uploadId, karvo::WideToUtf8(filePath));
    }

private:
    std::function<CUploadManager&()> m_queue;
    std::function<CUploadInterface*()> m_transfer;
};

}  // namespace

std::unique_ptr<AlbumUploads> NewQueueUploads(std::function<CUploadManager&()> queue,
                                              std::function<CUploadInterface*()> transfer) {
    return std::make_unique<QueueUploads>(std::move(queue), std::move(transfer));
}

void InstallRecordingParts() {
    // The queue is made on first use, once the page asks: the member's session comes later.
    InstallAlbumUploads(NewQueueUploads([]() -> CUploadManager& { return TheUploadManager(); },
                                        [] {
                                            const CKarvonaPlayerApp* app = GetPlayerApp();
                                            // Looked up on each call, so a transfer set in the app
                                            // later, or replaced, is found.
                                            return app != nullptr ? app->m_pUploadInterface : nullptr;
                                        }));
    SetShareRunner([](const std::wstring& title, int albumId) {
        // Lives on the stack, since DoModal returns only when the dialog has closed; the share
        // info has to be set before it runs.
        CShareDlg share;
        share.SetShareInfo(title, albumId);
        share.DoModal();
    });
    CBKOfSongSetDlg::SetAlbumMaker([](CBKOfSongSetDlg& opener) -> std::wstring {
        // Its own window: the opener is hidden and the main dialog disabled while it runs.
        CPictureRecordDlg maker(L"CPictureView", nullptr);
        // Names without text are left out: A, an empty name and B give A and B. The list must
        // reach the maker before DoModal, which runs the whole dialog.
        std::vector<std::wstring> known;
        for (const std::wstring& name : opener.AlbumNames())
            if (!name.empty()) known.push_back(name);
        maker.SetKnownAlbumNames(std::move(known));
        maker.DoModal();
        return maker.AlbumName();
    });
}

}  // namespace selection
