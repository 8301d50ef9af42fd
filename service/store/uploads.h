// Uploads in progress and the recordings they become. Blocks gather in a part file of
// the uploads folder; the recording exists for the service only once the last block is
// in and the database says so, in the same transaction that makes it a recording. The
// files follow the database: a part file whose upload was committed as finished is moved
// into place at the next start, so a crash between the two loses nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "store/database.h"

namespace karvo::service {

inline constexpr int64_t kUploadBlockBytes = 10240;
// The largest recording the service takes.
inline constexpr int64_t kUploadSizeCap = 512ll * 1024 * 1024;

struct UploadState {
    int64_t id = 0;
    int64_t memberId = 0;
    int64_t size = 0;
    int64_t blocks = 0;      // size / 10,240 rounded up
    int64_t nextBlock = 1;   // the first block not yet stored
    bool completed = false;
    std::string fileType;
    std::string fileName;    // the recording's file, once completed
};

// The number of the last block: the block count, or 1 for an empty file (which still
// arrives as one last block of no bytes).
int64_t LastUploadBlock(const UploadState& upload);

class Uploads {
public:
    Uploads(Database& database, std::filesystem::path partFolder, std::filesystem::path recordingFolder)
        : m_database(database), m_parts(std::move(partFolder)), m_recordings(std::move(recordingFolder)) {}

    // A new upload with a fresh random id; none when nothing could be stored.
    std::optional<UploadState> Begin(int64_t memberId, const std::string& fileType, int64_t size);
    std::optional<UploadState> Find(int64_t id);

    std::filesystem::path PartFile(int64_t id) const;
    std::filesystem::path RecordingFile(const std::string& fileName) const { return m_recordings / fileName; }

    // Stores the next block's bytes and moves the upload on to the block after it.
    bool StoreBlock(const UploadState& upload, int64_t block, std::string_view data);
    // After the last block: checks the part file is whole, commits the recording and moves
    // the file into place. The recording's file name, or none.
    std::optional<std::string> Finish(const UploadState& upload);

    // Held while one block is checked against its upload and stored, so the part file
    // and the upload's next block move together.
    std::unique_lock<std::mutex> LockBlocks() { return std::unique_lock<std::mutex>(m_blockLock); }

    // At start: part files of uploads committed as finished go to their places.
    void Recover();

private:
    Database& m_database;
    const std::filesystem::path m_parts;
    const std::filesystem::path m_recordings;
    std::mutex m_blockLock;
};

// The recording's file extension from the client's file type: lower-case letters and
// digits, at most 8 ("wmv" from "WMV" or ".wmv"); "bin" for anything else.
std::string RecordingExtension(const std::string& fileType);

}  // namespace karvo::service
