// The one way the programs open a file they did not just write themselves (the program
// folder's data, settings, songs, pictures, media, downloads): read only and without
// blocking, so a pipe or a device in a file's place cannot hold the reader; what it is
// and how large it is are checked on the descriptor, so a name swapped afterwards changes
// nothing; only regular files within the reader's cap are taken.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace karvo {

// For readers whose files have no size of their own to check (a media file): any size.
inline constexpr uint64_t kAnyFileSize = std::numeric_limits<uint64_t>::max();

enum class OutsideFileStatus {
    Opened,
    Missing,      // no such file, or a folder on the way is missing (the errno is kept)
    NotAFile,     // a folder, a pipe, a device or a socket
    TooLarge,     // larger than the reader's cap
    Unreadable,   // the open or the look at it failed otherwise (the errno is kept)
};

class OutsideFile {
public:
    // Opens path for reading (links followed, no controlling terminal, close-on-exec).
    static OutsideFile Open(const std::string& path, uint64_t byteCap);

    OutsideFile() = default;
    ~OutsideFile();
    OutsideFile(OutsideFile&& other) noexcept;
    OutsideFile& operator=(OutsideFile&& other) noexcept;
    OutsideFile(const OutsideFile&) = delete;
    OutsideFile& operator=(const OutsideFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    OutsideFileStatus Status() const { return m_status; }
    // The errno behind Missing and Unreadable (0 otherwise).
    int SystemError() const { return m_error; }
    int Descriptor() const { return m_fd; }
    // The size when it was opened; only a hint (a file under /proc says 0, and any file
    // may change), so a reader counts what it reads.
    uint64_t SizeAtOpen() const { return m_size; }
    // Hands the descriptor over to the caller, who closes it.
    int Release();

    // Every byte from the current position to the end; none when a read fails or more
    // than the cap arrives (a file that grew since it was opened).
    std::optional<std::string> ReadAll();

private:
    int m_fd = -1;
    OutsideFileStatus m_status = OutsideFileStatus::Missing;
    int m_error = 0;
    uint64_t m_size = 0;
    uint64_t m_cap = 0;
};

// The whole of a regular file of at most byteCap bytes; none (with the reason in status
// when it is given) for anything else.
std::optional<std::string> ReadOutsideFile(const std::string& path, uint64_t byteCap,
                                           OutsideFileStatus* status = nullptr);

}  // namespace karvo
