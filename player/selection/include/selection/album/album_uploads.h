// What the album page uses of the upload queue and the record list (CUploadManager with
// the upload interface): the recordings waiting here, copied for drawing, and the
// operations of their rows. The recording side installs the real queue; until then the
// page sees none.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace selection {

// A copy of one upload record as the album page draws it.
struct AlbumUploadRecord {
    std::wstring fileKey{};
    std::wstring songName{};
    std::wstring timeText{};   // the record time as local time "%Y-%m-%d %H:%M:%S"
    std::wstring filePath{};   // the file that is uploaded
    int uploadId = 0;          // 0 until the upload service gave one
    int blockTotal = 0;        // blocks of the file
    int packets = 0;           // the last block the service acknowledged
    int attempts = 0;          // upload ids asked for since the start
    bool uploading = false;
};

class AlbumUploads {
public:
    virtual ~AlbumUploads() = default;
    // The records' keys in the queue's order.
    virtual std::vector<std::wstring> Keys() = 0;
    virtual std::optional<AlbumUploadRecord> GetRecord(const std::wstring& key) = 0;
    virtual bool IsBusy() = 0;
    virtual void SetBusy(bool busy) = 0;
    // Asks the upload service for an upload id for the record.
    virtual void StartUpload(const std::wstring& key) = 0;
    virtual void SaveRecordList() = 0;
    // Deletes the recording's files and its record.
    virtual void DeleteRecord(const std::wstring& key) = 0;
    // The upload interface's transfer: pause, cancel, send a file under its upload id.
    virtual void PauseUpload() = 0;
    virtual void CancelUpload() = 0;
    virtual void SongFileUpload(int uploadId, const std::wstring& filePath) = 0;
};

// Installs the queue the album page works on (before the start, or on the window thread).
void InstallAlbumUploads(std::unique_ptr<AlbumUploads> uploads);
AlbumUploads& TheAlbumUploads();

// The share dialog (CShareDlg) run modally for an album entry: its title and album id.
using ShareRunner = std::function<void(const std::wstring& title, int albumId)>;
void SetShareRunner(ShareRunner runner);
const ShareRunner& TheShareRunner();

}  // namespace selection
