/*
 * Opens a regular file for reading under a size cap and records why an open or a read failed. Open
 * checks the descriptor it already holds, so what was checked is what gets read, and ReadAll
 * applies the cap again because the file can grow in between. The object owns the descriptor until
 * Release hands it over, and a move passes that ownership on. ReadOutsideFile joins these steps in
 * one call.
 */
#include "karvo/outside_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace karvo {

namespace {

// A file that says it is empty (as under /proc) is read in pieces of this size.
constexpr size_t kReadPieceBytes = 64 * 1024;

}  // namespace

OutsideFile OutsideFile::Open(const std::string& path, uint64_t byteCap) {
    OutsideFile file;
    file.m_cap = byteCap;
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe, and
    // O_NOCTTY keeps a terminal from becoming the controlling one. Both kinds are then turned away
    // by the S_ISREG check.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        file.m_error = errno;
        file.m_status = errno == ENOENT || errno == ENOTDIR ? OutsideFileStatus::Missing : OutsideFileStatus::Unreadable;
        return file;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        file.m_error = errno;
        file.m_status = OutsideFileStatus::Unreadable;
    } else if (!S_ISREG(info.st_mode)) {
        file.m_status = OutsideFileStatus::NotAFile;
    } else if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) > byteCap) {
        file.m_status = OutsideFileStatus::TooLarge;
    } else {
        file.m_fd = fd;
        file.m_size = static_cast<uint64_t>(info.st_size);
        file.m_status = OutsideFileStatus::Opened;
        return file;
    }
    ::close(fd);
    return file;
}

OutsideFile::~OutsideFile() {
    if (m_fd >= 0) ::close(m_fd);
}

OutsideFile::OutsideFile(OutsideFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_status(other.m_status),
      m_error(other.m_error),
      m_size(other.m_size),
      m_cap(other.m_cap) {}

OutsideFile& OutsideFile::operator=(OutsideFile&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_status = other.m_status;
        m_error = other.m_error;
        m_size = other.m_size;
        m_cap = other.m_cap;
    }
    return *this;
}

// The caller must close the returned descriptor; the destructor then finds -1 and leaves it alone.
int OutsideFile::Release() { return std::exchange(m_fd, -1); }

std::optional<std::string> OutsideFile::ReadAll() {
    if (m_fd < 0) return std::nullopt;
    // One byte past the cap shows a file that grew beyond it.
    const uint64_t limit = m_cap == kAnyFileSize ? m_cap : m_cap + 1;
    std::string bytes;
    bytes.reserve(static_cast<size_t>(std::min<uint64_t>(m_size + 1, limit)));
    char piece[kReadPieceBytes];
    for (;;) {
        // With a cap of 10 the limit is 11: once 11 bytes are held, want is 0 and the loop ends,
        // and the size check after it rejects the text.
        const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof piece, limit - bytes.size()));
        if (want == 0) break;
        const ssize_t got = ::read(m_fd, piece, want);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            m_error = errno;
            m_status = OutsideFileStatus::Unreadable;
            return std::nullopt;
        }
        if (got == 0) break;
        bytes.append(piece, static_cast<size_t>(got));
    }
    if (bytes.size() > m_cap) {
        m_status = OutsideFileStatus::TooLarge;
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> ReadOutsideFile(const std::string& path, uint64_t byteCap, OutsideFileStatus* status) {
    OutsideFile file = OutsideFile::Open(path, byteCap);
    std::optional<std::string> bytes = file.ReadAll();
    // Taken after ReadAll, which can still turn Opened into Unreadable or TooLarge.
    if (status) *status = file.Status();
    return bytes;
}

}  // namespace karvo
