#include "kvwin/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "ipc/runtime_folder.h"
#include "karvo/text_codec.h"

namespace kvwin {

namespace {

// Encoded names past this length end in a hash of the whole name, to stay a file name.
constexpr size_t kLockNameCap = 160;

// A file name that keeps names apart: letters, digits, '.', '-' and '_' stand for
// themselves, every other byte of the UTF-8 name becomes %XX.
std::string LockFileName(const wchar_t* name) {
    const std::string utf8 = karvo::WideToUtf8(name ? name : L"");
    std::string encoded;
    uint64_t hash = 1469598103934665603ull;   // FNV-1a
    for (const char byte : utf8) {
        const auto value = static_cast<unsigned char>(byte);
        hash = (hash ^ value) * 1099511628211ull;
        const bool plain = (value >= 'a' && value <= 'z') || (value >= 'A' && value <= 'Z') ||
                           (value >= '0' && value <= '9') || value == '-' || value == '_' || value == '.';
        if (plain) {
            encoded.push_back(byte);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", value);
            encoded += escaped;
        }
    }
    if (encoded.size() > kLockNameCap) {
        char suffix[20];
        std::snprintf(suffix, sizeof suffix, "~%016llx", static_cast<unsigned long long>(hash));
        encoded = encoded.substr(0, kLockNameCap) + suffix;
    }
    return "i-" + encoded + ".lock";
}

}  // namespace

SingleInstanceLock::SingleInstanceLock(const wchar_t* name) {
    const std::string folder = ipc::PrepareLockFolder();
    if (folder.empty()) {
        NotChecked(name, "no folder that only this user may write to");
        return;
    }
    const std::string path = folder + "/" + LockFileName(name);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        NotChecked(name, std::strerror(errno));
        return;
    }
    int taken;
    do {
        taken = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (taken != 0 && errno == EINTR);
    const int error = errno;
    if (taken == 0) {
        m_fd = fd;
        return;
    }
    ::close(fd);
    if (error == EWOULDBLOCK) m_alreadyExists = true;
    else NotChecked(name, std::strerror(error));
}

void SingleInstanceLock::NotChecked(const wchar_t* name, const char* reason) {
    // Running beside a copy that holds the lock would be worse than not running.
    m_unavailable = true;
    m_alreadyExists = true;
    std::fprintf(stderr, "single-instance lock \"%s\" can be neither taken nor checked (%s): not running as the only copy\n",
                 karvo::WideToUtf8(name ? name : L"").c_str(), reason);
}

SingleInstanceLock::~SingleInstanceLock() {
    if (m_fd >= 0) ::close(m_fd);
}

}  // namespace kvwin
