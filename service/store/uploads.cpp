/*
 * Turns numbered blocks of bytes into recordings, keeping a part file and a database row for each
 * upload in step. An upload is created by Begin, looked up by Find, filled block by block through
 * StoreBlock and closed by Finish. The order of steps carries the crash safety: bytes are written
 * before next_block moves, and the part file is synced before the recording is committed and
 * renamed only after that. Recover repeats a rename that did not happen, so it belongs before new
 * work at start. None of these functions takes the block lock; the caller holds it.
 */
#include "store/uploads.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "core/service_log.h"
#include "store/accounts.h"
#include "store/credentials.h"

namespace karvo::service {
namespace {

namespace fs = std::filesystem;

// The bytes reach the disk before the database says they are there.
bool SyncFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // fdatasync also writes the metadata needed to read the data back, such as a grown file size.
    const bool synced = ::fdatasync(fd) == 0;
    ::close(fd);
    return synced;
}

// A rename changes the folder, not the file, so the folder itself is synced to make the new name
// last. Failure is not reported: the recording is committed by then, and Recover can redo the
// move.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Column numbers follow the SELECT in Find and must change with it. An upload counts as completed
// once completed_at is not null.
UploadState ReadUpload(const Statement& row) {
    UploadState upload;
    upload.id = row.Int(0);
    upload.memberId = row.Int(1);
    upload.fileType = row.Text(2);
    upload.size = row.Int(3);
    upload.blocks = row.Int(4);
    upload.nextBlock = row.Int(5);
    upload.completed = !row.IsNull(6);
    upload.fileName = row.Text(7);
    return upload;
}

}  // namespace

int64_t LastUploadBlock(const UploadState& upload) { return upload.blocks > 0 ? upload.blocks : 1; }

// Finish puts the result into a file name, so nothing but ASCII letters and digits may pass. One
// leading dot is dropped; a later one, as in "tar.gz", gives "bin".
std::string RecordingExtension(const std::string& fileType) {
    std::string extension;
    for (char c : fileType.rfind('.', 0) == 0 ? fileType.substr(1) : fileType) {
        // The cast is needed because isalnum is undefined for negative chars; the 0x80 test
        // refuses bytes that some locales count as letters.
        if (!std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80) return "bin";
        extension.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return extension.empty() || extension.size() > 8 ? "bin" : extension;
}

fs::path Uploads::PartFile(int64_t id) const { return m_parts / (std::to_string(id) + ".part"); }

std::optional<UploadState> Uploads::Begin(int64_t memberId, const std::string& fileType, int64_t size) {
    UploadState upload;
    upload.memberId = memberId;
    upload.fileType = RecordingExtension(fileType);
    upload.size = size;
    // Rounds up: 10,240 bytes make 1 block, 10,241 make 2, and 0 make none.
    upload.blocks = (size + kUploadBlockBytes - 1) / kUploadBlockBytes;
    // Ids are random: the block stream carries no session, the id alone names the upload.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::optional<int> id = RandomPositiveInt();
        if (!id) return std::nullopt;
        upload.id = *id;
        const bool stored = m_database.Write([&](Connection& db) {
            Statement insert = db.Prepare(
                "INSERT OR IGNORE INTO uploads (id, member_id, file_type, size, blocks, next_block, created_at) "
                "VALUES (?, ?, ?, ?, ?, 1, ?)");
            insert.Bind(1, upload.id).Bind(2, memberId).Bind(3, upload.fileType).Bind(4, size).Bind(5, upload.blocks);
            // An id already in use is ignored by the insert and changes no row, so Changes() tells
            // a stored upload from a collision, and the loop draws another id.
            return insert.Bind(6, NowSeconds()).Run() && db.Changes() == 1;
        });
        if (stored) return upload;
    }
    return std::nullopt;
}

std::optional<UploadState> Uploads::Find(int64_t id) {
    std::optional<UploadState> upload;
    m_database.Read([&](Connection& db) {
        // The left join keeps uploads that have no recording yet; their file name reads as empty.
        Statement query = db.Prepare(
            "SELECT u.id, u.member_id, u.file_type, u.size, u.blocks, u.next_block, u.completed_at, "
            "COALESCE(r.file_name, '') FROM uploads u LEFT JOIN recordings r ON r.id = u.id WHERE u.id = ?");
        query.Bind(1, id);
        if (query.Step()) upload = ReadUpload(query);
    });
    return upload;
}

// Writes the bytes first and advances next_block second. After a crash in between, the same block
// is still the next one, and storing it again overwrites the same range.
bool Uploads::StoreBlock(const UploadState& upload, int64_t block, std::string_view data) {
    const fs::path part = PartFile(upload.id);
    // There is no O_TRUNC, because the earlier blocks are already in this file. O_NOFOLLOW makes
    // the open fail if the name is a symbolic link.
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    // Blocks count from 1, so block 3 starts at byte 20,480.
    const off_t offset = static_cast<off_t>((block - 1) * kUploadBlockBytes);
    size_t written = 0;
    // pwrite may take fewer bytes than asked, so the loop goes on from what was written. Empty
    // data skips it and leaves just the created file.
    while (written < data.size()) {
        const ssize_t n = ::pwrite(fd, data.data() + written, data.size() - written, offset + static_cast<off_t>(written));
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    ::close(fd);
    if (written != data.size()) return false;
    return m_database.Write([&](Connection& db) {
        // The old number in the condition lets a block advance the upload once: after block 3
        // moves it from 3 to 4, a second update for block 3 matches no row.
        return db.Prepare("UPDATE uploads SET next_block = ? WHERE id = ? AND next_block = ?")
            .Bind(1, block + 1)
            .Bind(2, upload.id)
            .Bind(3, block)
            .Run();
    });
}

std::optional<std::string> Uploads::Finish(const UploadState& upload) {
    const fs::path part = PartFile(upload.id);
    std::error_code error;
    // An empty upload may have no part file, yet the size check and the rename below both need
    // one.
    if (upload.size == 0 && !fs::exists(part, error)) {
        const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) ::close(fd);
    }
    const auto partSize = fs::file_size(part, error);
    // The sync has to succeed before the commit, or the database could name a recording whose
    // bytes were lost in a power cut.
    if (error || static_cast<int64_t>(partSize) != upload.size || !SyncFile(part)) return std::nullopt;
    const std::string fileName = std::to_string(upload.id) + "." + upload.fileType;
    const bool committed = m_database.Write([&](Connection& db) {
        Statement recording = db.Prepare(
            "INSERT INTO recordings (id, member_id, file_name, size, completed_at) VALUES (?, ?, ?, ?, ?)");
        // The recording takes the upload's id; the join in Find and the part file lookup in
        // Recover depend on that.
        recording.Bind(1, upload.id).Bind(2, upload.memberId).Bind(3, fileName).Bind(4, upload.size);
        if (!recording.Bind(5, NowSeconds()).Run()) return false;
        // The next block ends one past the last: 4 after three blocks, 2 for an empty file.
        return db.Prepare("UPDATE uploads SET next_block = ?, completed_at = ? WHERE id = ?")
            .Bind(1, LastUploadBlock(upload) + 1)
            .Bind(2, NowSeconds())
            .Bind(3, upload.id)
            .Run();
    });
    if (!committed) return std::nullopt;
    // From here the recording exists; a crash before the rename is mended by Recover.
    fs::rename(part, RecordingFile(fileName), error);
    // The committed rows stay, and so does the part file, which is what Recover looks for at the
    // next start.
    if (error) {
        Log().Error("upload %lld: cannot move the recording into place: %s", static_cast<long long>(upload.id),
                    error.message().c_str());
        return std::nullopt;
    }
    SyncFolder(m_recordings);
    return fileName;
}

void Uploads::Recover() {
    std::vector<std::pair<int64_t, std::string>> finished;
    m_database.Read([&](Connection& db) {
        Statement query = db.Prepare("SELECT id, file_name FROM recordings");
        while (query.Step()) finished.emplace_back(query.Int(0), query.Text(1));
    });
    for (const auto& [id, fileName] : finished) {
        std::error_code error;
        const fs::path part = PartFile(id);
        // Skips recordings already in place and those with no part file, so running this again
        // changes nothing and an existing recording is not overwritten.
        if (fs::exists(RecordingFile(fileName), error) || !fs::exists(part, error)) continue;
        fs::rename(part, RecordingFile(fileName), error);
        Log().Info("upload %lld: the finished recording was moved into place", static_cast<long long>(id));
    }
}

}  // namespace karvo::service
