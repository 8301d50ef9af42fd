// Whole-file reads and writes of the updater's small text files.
#include "core/text_lines.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <karvo/outside_file.h>

namespace updater {
namespace {

// Reads go through ReadOutsideFile, and the three writers share this loop, differing in how they
// open the file and finish. Each writer closes its handle even after a failed write and counts an
// error from close as failure. Only ReplaceFileAtomically waits for the disk.
bool WriteAll(int handle, std::string_view bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(handle, bytes.data() + written, bytes.size() - written);
        // A signal can interrupt write before any byte has moved; that is no failure. A short
        // write just advances written, and the loop sends the rest.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // For "a\r\nb" the first pass finds end 2 and next 3 and stores "a"; the second stores "b". A
    // closing line end adds no empty line, but a blank line in between is kept.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        size_t next = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line = text.substr(start, (end == std::string_view::npos ? text.size() : end) - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        start = next;
    }
    return lines;
}

std::optional<std::vector<std::string>> ReadTextLines(const std::filesystem::path& file, size_t byteCap) {
    const std::optional<std::string> text = karvo::ReadOutsideFile(file.string(), byteCap);
    if (!text) return std::nullopt;
    return SplitLines(*text);
}

bool ReplaceFileAtomically(const std::filesystem::path& file, const std::filesystem::path& temp,
                           std::string_view bytes) {
    int handle = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (handle < 0) return false;
    // The data must be on the disk before the rename, or a crash could leave the new name on
    // incomplete content.
    bool ok = WriteAll(handle, bytes) && ::fsync(handle) == 0;
    ok = ::close(handle) == 0 && ok;
    // rename cannot cross file systems, so temp has to be on the same one as file.
    if (ok && ::rename(temp.c_str(), file.c_str()) == 0) return true;
    ::unlink(temp.c_str());
    return false;
}

bool WriteWholeFile(const std::filesystem::path& file, std::string_view bytes) {
    int handle = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (handle < 0) return false;
    bool ok = WriteAll(handle, bytes);
    return ::close(handle) == 0 && ok;
}

bool AppendToFile(const std::filesystem::path& file, std::string_view bytes) {
    int handle = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (handle < 0) return false;
    bool ok = WriteAll(handle, bytes);
    return ::close(handle) == 0 && ok;
}

}  // namespace updater
