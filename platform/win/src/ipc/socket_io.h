// Small helpers on Unix stream sockets shared by the listener and its clients.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

#include <string>
#include <string_view>

namespace kvwin::ipc {

// False when the path does not fit an address.
bool MakeAddress(const std::string& path, sockaddr_un* address, socklen_t* length);

// True when the process at the other end runs as our user (and, when expectedPid is not
// 0, is that process).
bool PeerIsOurUser(int fd, pid_t expectedPid = 0);

// Writes everything on a non-blocking socket, waiting at most stallMs each time the
// socket takes nothing; false when the peer is gone or stalled.
bool WriteAll(int fd, std::string_view bytes, int stallMs);

// A descriptor closed with its owner.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd();
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    int Get() const { return m_fd; }
    int Release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd = -1;
};

}  // namespace kvwin::ipc
