/*
 * Runs blocking IPv4 socket calls that another thread can cut short. A socket is attached first,
 * then connected, bound or used for datagrams, and the free functions at the end read a whole
 * reply on top of the exact-length receive. Each transfer call takes its own share of the
 * descriptor and works outside the lock, so closing or interrupting from elsewhere shuts the
 * socket down and wakes the call without freeing the number under it. The interrupt flag is never
 * reset, so a cancelled object stays cancelled even when a new socket is attached.
 */
#include "core/base_sock.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "core/packet.h"

namespace {

constexpr int kMinRecvBuffer = 65535;
// The first read of a body; later reads take as much as already came.
constexpr size_t kFirstBodyStep = 64 * 1024;

// A zero timeval means no time limit for these socket options, so 0 and negative seconds both let
// a call wait indefinitely.
timeval SecondsToTimeval(int seconds) {
    timeval tv{};
    tv.tv_sec = seconds > 0 ? seconds : 0;
    return tv;
}

}  // namespace

SocketDescriptor::~SocketDescriptor() { ::close(m_handle); }

BaseSock::BaseSock() : m_handle(-1), m_secondFlag(false), m_connected(false), m_port(0) {}

BaseSock::~BaseSock() { Close(); }

// The lock covers only the copy of the shared pointer. Holding it during a blocking call would
// make Close and Interrupt wait for the very call they are meant to wake.
HeldDescriptor BaseSock::Hold() {
    std::lock_guard<std::mutex> guard(m_handleLock);
    return m_descriptor;
}

void BaseSock::Attach(int handle) {
    // Close takes the same non-recursive mutex, so it has to run before the lock below. It also
    // clears the connected flag, which a new socket must earn again. A negative handle therefore
    // just leaves the object empty.
    Close();
    std::lock_guard<std::mutex> guard(m_handleLock);
    if (handle < 0) return;
    m_descriptor = std::make_shared<const SocketDescriptor>(handle);
    m_handle = handle;
    // A cancel that came before the socket existed still cancels the exchange.
    if (m_interrupted) ::shutdown(handle, SHUT_RDWR);
}

bool BaseSock::CreateStream() {
    int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0) return false;
    Attach(handle);
    return true;
}

bool BaseSock::CreateDatagram() {
    int handle = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (handle < 0) return false;
    Attach(handle);
    return true;
}

void BaseSock::Interrupt() {
    std::lock_guard<std::mutex> guard(m_handleLock);
    // The flag is set under the lock that Attach uses. Whichever comes first, either Attach sees
    // the flag or this call sees the descriptor, so no socket slips past the cancel.
    m_interrupted = true;
    if (m_descriptor) ::shutdown(m_descriptor->Handle(), SHUT_RDWR);
}

int BaseSock::SetSendTimeOut(int seconds) {
    HeldDescriptor held = Hold();
    if (!held) return -1;
    timeval tv = SecondsToTimeval(seconds);
    return ::setsockopt(held->Handle(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

int BaseSock::SetRecvTimeOut(int seconds) {
    HeldDescriptor held = Hold();
    if (!held) return -1;
    timeval tv = SecondsToTimeval(seconds);
    return ::setsockopt(held->Handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

int BaseSock::SetRecvBuffer(int bytes) {
    HeldDescriptor held = Hold();
    if (!held) return -1;
    // Requests below 65535 bytes are raised to that value; larger ones pass unchanged.
    int size = bytes > kMinRecvBuffer ? bytes : kMinRecvBuffer;
    return ::setsockopt(held->Handle(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

bool BaseSock::ConnectResolved(const SockAddr& address) {
    HeldDescriptor held = Hold();
    if (!held) return false;
    int rc;
    do {
        rc = ::connect(held->Handle(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (rc != 0 && errno == EINTR && !m_interrupted);
    // A cancel may arrive just as connect succeeds. The flag is tested again so that a socket
    // already shut down isn't reported as connected.
    if (rc != 0 || m_interrupted) {
        // Close makes system calls that may overwrite errno, so the reason for the failed connect
        // is put back for the caller.
        int saved = errno;
        Close();
        errno = saved;
        return false;
    }
    SetRecvBuffer(kMinRecvBuffer);
    m_connected = true;
    return true;
}

bool BaseSock::Connect(const SockAddr* address) {
    if (m_handle < 0 || !address) return false;
    return ConnectResolved(*address);
}

bool BaseSock::Connect(const std::string& host, uint16_t port) {
    if (m_handle < 0) return false;
    m_host = host;
    m_port = port;
    SockAddr address{};
    // A failed lookup closes the socket, as a failed connect does, so another try needs a newly
    // attached one.
    if (!LookUpIPv4(host.c_str(), address.sin_addr)) {
        Close();
        return false;
    }
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    return ConnectResolved(address);
}

bool BaseSock::IsConnected() { return m_handle >= 0 && m_connected; }

bool BaseSock::GetFlag() { return m_secondFlag; }

bool BaseSock::Bind(uint16_t port) {
    HeldDescriptor held = Hold();
    if (!held) return false;
    SockAddr address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (::bind(held->Handle(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return false;
    // A bound socket counts as connected, so IsConnected is true here without any peer.
    m_connected = true;
    return true;
}

// The socket must already be listening; no method of this class calls listen. Whatever socket out
// held before is closed by Attach, and out is left alone when accept fails.
bool BaseSock::Accept(BaseSock& out) {
    HeldDescriptor held = Hold();
    if (!held) return false;
    int accepted;
    do {
        accepted = ::accept4(held->Handle(), nullptr, nullptr, SOCK_CLOEXEC);
    } while (accepted < 0 && errno == EINTR);
    if (accepted < 0) return false;
    out.Attach(accepted);
    out.m_connected = true;
    return true;
}

int BaseSock::Close() {
    // Declared outside the locked block so that the descriptor, if this is its last owner, is
    // closed after the mutex is released. The move leaves the member null, so a second Close
    // returns -1 and does nothing more.
    HeldDescriptor released;
    {
        std::lock_guard<std::mutex> guard(m_handleLock);
        released = std::move(m_descriptor);
        m_handle = -1;
    }
    m_connected = false;
    if (!released) return -1;
    // Wakes the calls still using it; the last of them (or this one) closes it.
    ::shutdown(released->Handle(), SHUT_RDWR);
    return 0;
}

int BaseSock::Send(const void* data, int length) {
    HeldDescriptor held = Hold();
    if (!held) return -1;
    const char* bytes = static_cast<const char*>(data);
    int sent = 0;
    while (sent < length) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE, which would by default end the process.
        ssize_t n = ::send(held->Handle(), bytes + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR && !m_interrupted) continue;
        if (n <= 0) break;
        sent += static_cast<int>(n);
    }
    // May be less than length when the connection fails midway, so callers must compare the two.
    // -1 is returned only when there is no socket.
    return sent;
}

// All or nothing: the result is length, or 0 on failure even if some bytes are already in the
// buffer. If 4 of 10 bytes arrive before the peer closes, the caller gets 0. A length of 0 also
// returns 0, so it can't be told from a failure.
int BaseSock::Recv(char* buffer, int length) {
    HeldDescriptor held = Hold();
    if (!held) return -1;
    int received = 0;
    while (received < length) {
        ssize_t n = ::recv(held->Handle(), buffer + received, static_cast<size_t>(length - received), 0);
        if (n < 0 && errno == EINTR && !m_interrupted) continue;
        if (n <= 0) return 0;   // closed, failed or timed out: the caller sees a short read
        received += static_cast<int>(n);
    }
    return length;
}

int BaseSock::RecvCMDHeader(uint8_t* version, uint16_t* command, int16_t* result, uint32_t* bodyLength) {
    char bytes[kCmdHeaderSize];
    int got = Recv(bytes, static_cast<int>(kCmdHeaderSize));
    // The outputs are written only after a complete header, so on -1 they keep their old values.
    if (got == 0 || got == -1) return -1;
    CMD_HEADER_T header = ReadCmdHeader(bytes);
    *version = header.version;
    *command = header.command;
    *result = header.result;
    *bodyLength = header.bodyLength;
    return 1;
}

int BaseSock::SendTo(const char* data, int length, const SockAddr* to) {
    HeldDescriptor held = Hold();
    if (!held) return -1;
    if (length <= 0 || !to) return 0;
    int sent = 0;
    while (sent < length) {
        ssize_t n = ::sendto(held->Handle(), data + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr*>(to), sizeof *to);
        // A failure gives 0 even when an earlier part was sent, so the result is either the full
        // length or no success.
        if (n <= 0) return 0;
        sent += static_cast<int>(n);
    }
    return sent;
}

int BaseSock::RecvFrom(char* buffer, int size, SockAddr* from) {
    HeldDescriptor held = Hold();
    if (!held) return -1;
    if (size <= 0) return 0;
    SockAddr sender{};
    socklen_t senderLength = sizeof sender;
    // One call takes one datagram, and what doesn't fit into size is lost. An empty datagram
    // returns 0, just like a failure, and from is filled only for a positive result.
    ssize_t n = ::recvfrom(held->Handle(), buffer, static_cast<size_t>(size), 0, reinterpret_cast<sockaddr*>(&sender),
                           &senderLength);
    if (n <= 0) return 0;
    if (from) *from = sender;
    return static_cast<int>(n);
}

bool BaseSock::GetPeerName(std::string& ip, uint16_t* port) {
    HeldDescriptor held = Hold();
    SockAddr peer{};
    socklen_t length = sizeof peer;
    if (!held || ::getpeername(held->Handle(), reinterpret_cast<sockaddr*>(&peer), &length) != 0) return false;
    ip = SockAddrIPText(peer);
    if (port) *port = ntohs(peer.sin_port);
    return true;
}

bool RecvBody(BaseSock& sock, uint32_t bodyLength, std::string& body, uint32_t cap) {
    body.clear();
    if (bodyLength == 0) return true;
    // Recv counts in int: a longer body would read as a negative length.
    if (bodyLength > cap || bodyLength > static_cast<uint32_t>(INT_MAX)) return false;
    // The length is only the server's claim: the buffer grows with the bytes that came
    // (each read at most doubles it), so memory follows what was received.
    size_t received = 0;
    while (received < bodyLength) {
        // A body of 200,000 bytes is read in steps of 65,536, 65,536 and 68,928. The step is never
        // 0 inside the loop, which matters because Recv returns 0 for failure.
        const size_t step = std::min<size_t>(bodyLength - received, std::max(kFirstBodyStep, received));
        body.resize(received + step);
        // After a short read the body holds a partly filled buffer, so it is meaningful only when
        // the result is true.
        if (sock.Recv(body.data() + received, static_cast<int>(step)) != static_cast<int>(step)) return false;
        received += step;
    }
    return true;
}

bool RecvReply(BaseSock& sock, CMD_HEADER_T& header, std::string& body, uint32_t cap) {
    body.clear();
    // The header stays filled when the body then fails. A body refused for its length remains
    // unread in the stream, so the next bytes on that connection are not a header.
    if (sock.RecvCMDHeader(&header.version, &header.command, &header.result, &header.bodyLength) != 1) return false;
    return RecvBody(sock, header.bodyLength, body, cap);
}
