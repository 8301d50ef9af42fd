#include "small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lobby::detail {

std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t cap) {
    // Non-blocking, so a pipe in the file's place cannot hold the lobby; a regular file
    // reads as usual.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat facts {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode) && static_cast<std::size_t>(facts.st_size) <= cap) {
        std::string read(static_cast<std::size_t>(facts.st_size), '\0');
        std::size_t done = 0;
        while (done < read.size()) {
            const ssize_t got = ::read(fd, read.data() + done, read.size() - done);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        if (done == read.size()) bytes = std::move(read);
    }
    ::close(fd);
    return bytes;
}

}  // namespace lobby::detail
