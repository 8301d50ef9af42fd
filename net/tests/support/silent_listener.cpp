#include "support/silent_listener.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

namespace {

// Connects without waiting longer than waitMs; the socket, or -1 when the connection did
// not complete (the listener's queue is full).
int ConnectWithin(const sockaddr_in& address, int waitMs) {
    const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (handle < 0) return -1;
    if (::connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return handle;
    pollfd wait{handle, POLLOUT, 0};
    int error = 1;
    socklen_t length = sizeof error;
    if (::poll(&wait, 1, waitMs) == 1 && ::getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length) == 0 &&
        error == 0)
        return handle;
    ::close(handle);
    return -1;
}

}  // namespace

SilentListener::SilentListener() {
    m_handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_handle, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_handle, 0);
    socklen_t length = sizeof address;
    ::getsockname(m_handle, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // The kernel queues a connection or two beyond the backlog of 0; once they are taken,
    // it drops every further handshake.
    for (int tries = 0; tries < 8; ++tries) {
        const int queued = ConnectWithin(address, 200);
        if (queued < 0) break;
        m_queued.push_back(queued);
    }
}

SilentListener::~SilentListener() {
    for (int queued : m_queued) ::close(queued);
    ::close(m_handle);
}

}  // namespace testing_support
