#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "graph/file_errors.h"
#include "karvo/media/wm_profile.h"
#include "karvo/text_codec.h"

namespace {

// Closes the descriptor on every path out.
struct ProfileFile {
    explicit ProfileFile(int descriptor) : fd(descriptor) {}
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;
    ~ProfileFile() {
        if (fd >= 0) close(fd);
    }
    int fd;
};

struct ManagerHold {
    ~ManagerHold() { kvcom::SafeRelease(manager); }
    IWMProfileManager* manager = nullptr;
};

}  // namespace

HRESULT LoadWmProfileFromFile(const wchar_t* path, IWMProfile** profile) {
    if (!profile || !path) return E_POINTER;
    const std::string utf8 = karvo::WideToUtf8(path);
    struct stat info;
    if (stat(utf8.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) return E_POINTER;

    ManagerHold hold;
    HRESULT hr = WMCreateProfileManager(&hold.manager);
    if (FAILED(hr)) return hr;
    // Read-only, existing file only; non-blocking, so a pipe cannot hold the open.
    ProfileFile file(open(utf8.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.fd < 0) return karvo::media::HresultFromErrno(errno);
    if (fstat(file.fd, &info) != 0) return karvo::media::HresultFromErrno(errno);
    if (!S_ISREG(info.st_mode)) return E_FAIL;
    // Nothing larger is a profile: refused before its size becomes an allocation.
    const size_t size = static_cast<size_t>(info.st_size);
    if (info.st_size < 0 || size > karvo::media::kMaxProfileUnits * sizeof(char16_t)) return MEDIA_E_BAD_PROFILE;

    // Zeroed beforehand: the two bytes after the text (and any odd byte) end it.
    std::vector<char16_t> units((size + 2 + 1) / 2, u'\0');
    auto* bytes = reinterpret_cast<char*>(units.data());
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(file.fd, bytes + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return karvo::media::HresultFromErrno(errno);
        if (n == 0) break;   // the file shrank since it was measured: what is there is the profile
        got += static_cast<size_t>(n);
    }
    return hold.manager->LoadProfileByData(units.data(), profile);
}
