#include "support/silent_listener.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

SilentListener::SilentListener() {
    m_handle = ::socket(AF_INET, SOCK_STREAM, 0);
    int small = 1024;
    ::setsockopt(m_handle, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_handle, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_handle, 4);
    socklen_t length = sizeof address;
    ::getsockname(m_handle, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
}

SilentListener::~SilentListener() { ::close(m_handle); }

}  // namespace testing_support
