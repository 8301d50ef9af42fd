#include "karvo/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace karvo {

namespace {

// How much of the file's name the temporary file beside it takes.
constexpr std::size_t kTemporaryNameBytes = 100;
constexpr mode_t kNewFileMode = 0644;

}  // namespace

bool ReplaceFileWhole(const std::string& path, std::string_view bytes, FileFlush flush) {
    mode_t mode = kNewFileMode;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) mode = info.st_mode & 07777;

    // A hidden name of its own beside the file, so that two writers never share one; it
    // takes only the start of a long file name, so that it fits wherever the file does.
    const std::size_t folderEnd = path.find_last_of('/') + 1;   // 0 without a folder
    const std::string_view name = std::string_view(path).substr(folderEnd, kTemporaryNameBytes);
    std::string temporary = path.substr(0, folderEnd) + "." + std::string(name) + ".XXXXXX";
    const int handle = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (handle < 0) return false;
    bool written = ::fchmod(handle, mode) == 0;
    for (std::size_t done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(handle, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) done += static_cast<std::size_t>(n);
    }
    if (written && flush == FileFlush::ToDisk) written = ::fsync(handle) == 0;
    // A delayed write error shows only at the close.
    written = ::close(handle) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace karvo
