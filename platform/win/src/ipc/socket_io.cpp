/*
 * Builds Unix socket addresses, checks who is at the other end, writes whole buffers and owns
 * descriptors. WriteAll alternates between sending and polling until the buffer is empty or the
 * peer fails.
 */
#include "ipc/socket_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace kvwin::ipc {

bool MakeAddress(const std::string& path, sockaddr_un* address, socklen_t* length) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    // The path needs room for its closing zero: with Linux's 108-byte sun_path, 107 characters fit
    // and 108 are refused.
    if (path.size() >= sizeof address->sun_path) return false;
    std::memcpy(address->sun_path, path.data(), path.size());
    *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

bool PeerIsOurUser(int fd, pid_t expectedPid) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials) return false;
    if (credentials.uid != ::geteuid()) return false;
    return expectedPid == 0 || credentials.pid == expectedPid;
}

bool WriteAll(int fd, std::string_view bytes, int stallMs) {
    while (!bytes.empty()) {
        // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE, which ends the
        // process by default.
        const ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written > 0) {
            bytes.remove_prefix(static_cast<size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        pollfd wait{fd, POLLOUT, 0};
        int ready;
        do {
            ready = ::poll(&wait, 1, stallMs);
        } while (ready < 0 && errno == EINTR);
        // A poll result of 0 means stallMs passed without room in the socket.
        if (ready <= 0 || (wait.revents & (POLLERR | POLLHUP))) return false;
    }
    return true;
}

UniqueFd::~UniqueFd() {
    if (m_fd >= 0) ::close(m_fd);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    // Without this test, a self-move would close the descriptor and keep its dead number.
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = other.Release();
    }
    return *this;
}

}  // namespace kvwin::ipc
