// Test stand-ins for the other end of a P2P channel: a UDP socket on 127.0.0.1 that plays
// the peer or the KNS server, the datagrams a sender makes of a frame, and a collector
// for the frames a channel delivers.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/sock_addr.h"
#include "room/p2p_datagram.h"

namespace testing_support {

class UdpTestPeer {
public:
    // Bound to the given loopback address and a port the system picks.
    explicit UdpTestPeer(const char* bindIP = "127.0.0.1");
    ~UdpTestPeer();
    UdpTestPeer(const UdpTestPeer&) = delete;
    UdpTestPeer& operator=(const UdpTestPeer&) = delete;

    uint16_t Port() const { return m_port; }
    SockAddr Address() const;
    // Always to 127.0.0.1.
    bool SendTo(uint16_t port, const std::string& datagram);
    std::optional<std::string> Receive(int timeoutMs, SockAddr* from = nullptr);
    // Every datagram until none came for quietMs.
    std::vector<std::string> ReceiveUntilQuiet(int quietMs);

private:
    int m_handle = -1;
    uint16_t m_port = 0;
    std::string m_ip;
};

// The header fields of one datagram of a frame; payload length comes from the payload.
P2P_PACKET_HEADER_T FrameHeader(uint32_t sequence, uint16_t kind, int total, int index);
std::string MakeDatagram(P2P_PACKET_HEADER_T header, const std::string& payload);
// The datagrams of a frame, each once, in order (a header-only one for an empty frame).
std::vector<std::string> FrameDatagrams(const std::string& frame, uint32_t sequence, uint16_t kind);
// A frame of recognisable bytes.
std::string FrameBytes(int length, int seed = 0);

struct DeliveredFrame {
    std::string bytes;
    int kind = 0;
    int reserved = -1;
};

// Frames delivered to the receive callback; the user data (1 to 8) picks the collector.
class FrameCollector {
public:
    static FrameCollector& For(int userData);
    static int Callback(void* frame, int length, int kind, int reserved, int userData);

    bool WaitFor(size_t count, int timeoutMs = 20000);
    std::vector<DeliveredFrame> Frames();
    void Reset();

private:
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<DeliveredFrame> m_frames;   // guarded by m_lock
};

}  // namespace testing_support
