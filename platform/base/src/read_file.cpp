/*
 * Reads a whole regular file into memory, or returns nothing when it cannot be opened, is of
 * another kind, exceeds the cap or fails during a read.
 */
#include "karvo/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace karvo {

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t cap) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) <= cap;
    std::string bytes;
    if (ok) bytes.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[16384];
    while (ok) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        // The size from fstat is only a snapshot, so the cap is checked again for each chunk; a
        // file of exactly cap bytes still passes.
        if (bytes.size() + static_cast<std::size_t>(got) > cap) ok = false;
        else bytes.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return bytes;
}

}  // namespace karvo
