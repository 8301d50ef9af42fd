/*
 * Starts and stops messaging around each test and talks to a listener over plain Unix stream
 * sockets. Each exchange ends in ExchangeOn, which writes the request, gathers bytes until the
 * other side closes or time runs out, and closes the descriptor. RawExchange connects with a
 * blocking socket; BoundedExchange uses the non-blocking ConnectTo, so one deadline covers both
 * connecting and reading.
 */
#include "ipc_test_support.h"

#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "kvwin/cross_process.h"

namespace kvwin::ipctest {

void PrivateRuntimeTest::SetUp() {
    char pattern[] = "/tmp/kvwin-ipc-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_runtime = pattern;
    ::setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
    m_messagingStarted = kvwin::StartCrossProcessMessaging();
    ASSERT_TRUE(m_messagingStarted);
}

void PrivateRuntimeTest::TearDown() {
    // Messaging stops while its folder still exists, and the error code keeps a failed removal
    // from throwing.
    kvwin::StopCrossProcessMessaging();
    std::error_code ignored;
    std::filesystem::remove_all(m_runtime, ignored);
}

std::string PrivateRuntimeTest::OwnSocket() const { return Folder() + "/w-" + std::to_string(::getpid()) + ".sock"; }

RawReply RawExchange(const std::string& socketPath, const std::string& request, bool halfClose, int timeoutMs) {
    RawReply reply;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return {};
    }
    return ExchangeOn(fd, request, halfClose, timeoutMs);
}

int ConnectTo(const std::string& socketPath) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // close may overwrite errno, and BoundedExchange needs the value connect left to tell a
        // full backlog from a final failure.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

RawReply BoundedExchange(const std::string& socketPath, const std::string& request, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const int fd = ConnectTo(socketPath);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (fd >= 0) return ExchangeOn(fd, request, false, static_cast<int>(std::max<long long>(left.count(), 0)));
        // EAGAIN means the backlog is full, so the loop tries again after 2 ms. Another error or a
        // spent deadline gives a reply with connected still false.
        if (errno != EAGAIN || left.count() <= 0) return {};
        ::usleep(2000);
    }
}

RawReply ExchangeOn(int fd, const std::string& request, bool halfClose, int timeoutMs) {
    RawReply reply;
    reply.connected = true;
    (void)!::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    if (halfClose) ::shutdown(fd, SHUT_WR);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wait{fd, POLLIN, 0};
        // The time left is worked out on each pass, so a listener that trickles bytes cannot
        // stretch the total.
        if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) break;
        char chunk[4096];
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        // Zero is an orderly close and a negative value an error such as a reset. Both count as
        // closed; a timeout leaves the flag false.
        if (got <= 0) {
            reply.closedByListener = true;
            break;
        }
        reply.bytes.append(chunk, static_cast<size_t>(got));
    }
    ::close(fd);
    return reply;
}

}  // namespace kvwin::ipctest
