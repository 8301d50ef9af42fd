// A bare TCP connection to one of the service's ports, for packets the network library
// would never send: bad headers, lying lengths, hostile names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/packet.h"

namespace service_testing {

struct RawPacket {
    CMD_HEADER_T header;
    std::string body;
};

class RawConnection {
public:
    explicit RawConnection(uint16_t port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return m_fd >= 0; }
    bool Send(const std::string& bytes);
    // The next packet; none when the service closed the connection (or 10 s passed).
    std::optional<RawPacket> Read();
    // Whether the service closed the connection (within 10 s), having sent nothing more.
    bool ClosedByPeer();
    // Whether nothing at all, not even the connection's end, arrives within the time.
    bool QuietFor(int milliseconds);

private:
    bool ReadExactly(char* buffer, size_t length);
    int m_fd = -1;
};

// The XML body of a request: ROOT/ITEM around the fields.
std::string ItemBody(const std::string& fields);
// The body of a song service request: NewDataSet/T_MusicList around the fields.
std::string MusicListBody(const std::string& fields);
// The rows' XML of a packet that carries compressed rows (after a list header when paged).
std::string InflatedRows(const RawPacket& packet, bool paged = false);

}  // namespace service_testing
