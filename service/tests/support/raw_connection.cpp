/*
 * Opens a loopback TCP connection for a test, sends raw bytes over it and reads answers back as a
 * header and a body of the length that header names. Read() relies on ReadExactly() to join
 * partial receives, and the receive time-out set in the constructor bounds each wait. The free
 * functions wrap request fields in XML and unpack the compressed rows of a packet that Read()
 * returned.
 */
#include "support/raw_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/inflate.h"

namespace service_testing {

RawConnection::RawConnection(uint16_t port) {
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval timeout{10, 0};
    setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed connect leaves m_fd at -1, which Connected() reports and the destructor skips.
    if (connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(m_fd);
        m_fd = -1;
    }
}

RawConnection::~RawConnection() {
    if (m_fd >= 0) close(m_fd);
}

bool RawConnection::Send(const std::string& bytes) {
    // MSG_NOSIGNAL turns a write to a closed connection into a false result instead of a SIGPIPE.
    return send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

bool RawConnection::ReadExactly(char* buffer, size_t length) {
    size_t got = 0;
    while (got < length) {
        const ssize_t n = recv(m_fd, buffer + got, length - got, 0);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

std::optional<RawPacket> RawConnection::Read() {
    char head[kCmdHeaderSize];
    if (!ReadExactly(head, sizeof head)) return std::nullopt;
    RawPacket packet{ReadCmdHeader(head), {}};
    // The length comes from the peer, so it is capped at 64 MiB before the resize allocates it.
    if (packet.header.bodyLength > 64u * 1024 * 1024) return std::nullopt;
    packet.body.resize(packet.header.bodyLength);
    if (!ReadExactly(packet.body.data(), packet.body.size())) return std::nullopt;
    return packet;
}

bool RawConnection::ClosedByPeer() {
    char byte;
    // recv gives 0 only at the orderly end of the stream; a time-out gives -1, and waiting data
    // gives 1 and loses that byte.
    return recv(m_fd, &byte, 1, 0) == 0;
}

bool RawConnection::QuietFor(int milliseconds) {
    pollfd wait{m_fd, POLLIN, 0};
    return poll(&wait, 1, milliseconds) == 0;
}

std::string ItemBody(const std::string& fields) {
    return "<?xml version=\"1.0\"?>\n<ROOT><ITEM>" + fields + "</ITEM></ROOT>\n";
}

std::string MusicListBody(const std::string& fields) {
    return "<?xml version=\"1.0\"?>\n<NewDataSet><T_MusicList>" + fields + "</T_MusicList></NewDataSet>\n";
}

std::string InflatedRows(const RawPacket& packet, bool paged) {
    const size_t skip = paged ? 12 : 0;
    if (packet.body.size() < skip) return {};
    char* output = nullptr;
    size_t length = 0;
    const int rc = InflateBuffer(packet.body.data() + skip, packet.body.size() - skip, &output, &length);
    InflatedBlock block(output);
    return rc == 0 && output ? std::string(output, length) : std::string();
}

}  // namespace service_testing
