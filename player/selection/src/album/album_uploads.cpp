/*
 * Holds the upload queue and the share callback the album page uses, each in a static made on
 * first use. Until InstallAlbumUploads is called a do-nothing object answers, so TheAlbumUploads
 * can hand out a reference at any time.
 */
#include "selection/album/album_uploads.h"

#include <utility>

namespace selection {

namespace {

// No recording side: no records, and the row operations do nothing.
class NoUploads : public AlbumUploads {
public:
    std::vector<std::wstring> Keys() override { return {}; }
    std::optional<AlbumUploadRecord> GetRecord(const std::wstring&) override { return std::nullopt; }
    bool IsBusy() override { return false; }
    void SetBusy(bool) override {}
    void StartUpload(const std::wstring&) override {}
    void SaveRecordList() override {}
    void DeleteRecord(const std::wstring&) override {}
    void PauseUpload() override {}
    void CancelUpload() override {}
    void SongFileUpload(int, const std::wstring&) override {}
};

std::unique_ptr<AlbumUploads>& Installed() {
    static std::unique_ptr<AlbumUploads> uploads = std::make_unique<NoUploads>();
    return uploads;
}

ShareRunner& Runner() {
    static ShareRunner runner;
    return runner;
}

}  // namespace

void InstallAlbumUploads(std::unique_ptr<AlbumUploads> uploads) {
    // Null puts the do-nothing object back; the old one is destroyed here, so no reference to it
    // may be kept across this call.
    Installed() = uploads ? std::move(uploads) : std::make_unique<NoUploads>();
}

AlbumUploads& TheAlbumUploads() { return *Installed(); }

void SetShareRunner(ShareRunner runner) { Runner() = std::move(runner); }
const ShareRunner& TheShareRunner() { return Runner(); }

}  // namespace selection
