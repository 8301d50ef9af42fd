/*
 * Plays the far end of a P2P channel with real UDP sockets and hand-made datagrams. FrameDatagrams
 * cuts a frame into fragments, giving each a header from FrameHeader that MakeDatagram completes
 * and serialises; a test then sends them through a UdpTestPeer. In the other direction,
 * FrameCollector takes frames from the channel's callback and lets the test thread wait for them.
 */
#include "support/p2p_test_peer.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace testing_support {

// The port is left 0 for the bind, so the real one has to be read back with getsockname.
UdpTestPeer::UdpTestPeer(const char* bindIP) : m_ip(bindIP) {
    m_handle = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    SockAddr address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, bindIP, &address.sin_addr);
    ::bind(m_handle, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(m_handle, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
}

UdpTestPeer::~UdpTestPeer() {
    if (m_handle >= 0) ::close(m_handle);
}

SockAddr UdpTestPeer::Address() const { return MakeSockAddr(m_ip, m_port); }

bool UdpTestPeer::SendTo(uint16_t port, const std::string& datagram) {
    SockAddr to = MakeSockAddr("127.0.0.1", port);
    return ::sendto(m_handle, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
           static_cast<ssize_t>(datagram.size());
}

// Gives nothing on time-out or error, while an empty datagram gives an empty string. The buffer is
// larger than any UDP payload over IPv4, so no datagram is cut.
std::optional<std::string> UdpTestPeer::Receive(int timeoutMs, SockAddr* from) {
    pollfd waiting{m_handle, POLLIN, 0};
    if (::poll(&waiting, 1, timeoutMs) != 1) return std::nullopt;
    char buffer[65536];
    SockAddr sender{};
    socklen_t length = sizeof sender;
    ssize_t n = ::recvfrom(m_handle, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &length);
    if (n < 0) return std::nullopt;
    if (from) *from = sender;
    return std::string(buffer, static_cast<size_t>(n));
}

// The quiet time starts anew after each datagram, so a steady sender keeps this running.
std::vector<std::string> UdpTestPeer::ReceiveUntilQuiet(int quietMs) {
    std::vector<std::string> datagrams;
    while (std::optional<std::string> datagram = Receive(quietMs)) datagrams.push_back(*datagram);
    return datagrams;
}

// The fragment count rounds up: with P payload bytes per fragment, a total of 2P + 1 gives 3
// fragments, and index 2 has offset 2P and is marked last. A frame of one fragment is not marked
// last, and a total of 0 gives a count of 0. The 16-bit length keeps only the low bits: 70000
// becomes 4464.
P2P_PACKET_HEADER_T FrameHeader(uint32_t sequence, uint16_t kind, int total, int index) {
    const int fragments = (total + kFragmentPayloadBytes - 1) / kFragmentPayloadBytes;
    P2P_PACKET_HEADER_T header;
    header.kind = kind;
    header.kindAgain = kind;
    header.totalLength = static_cast<uint32_t>(total);
    header.totalLength16 = static_cast<uint16_t>(total);
    header.sequence = sequence;
    header.fragmentCount = static_cast<uint16_t>(fragments);
    header.fragmentIndex = static_cast<uint16_t>(index);
    header.payloadOffset = static_cast<uint16_t>(index * kFragmentPayloadBytes);
    header.lastFragment = fragments >= 2 && index == fragments - 1 ? 1 : 0;
    return header;
}

std::string MakeDatagram(P2P_PACKET_HEADER_T header, const std::string& payload) {
    // Set from the real payload, so a test can alter other header fields or shorten the payload
    // and still get a matching length.
    header.payloadLength = static_cast<uint16_t>(payload.size());
    std::string datagram(kP2PHeaderBytes, '\0');
    WriteP2PHeader(header, reinterpret_cast<uint8_t*>(datagram.data()));
    return datagram + payload;
}

std::vector<std::string> FrameDatagrams(const std::string& frame, uint32_t sequence, uint16_t kind) {
    const int total = static_cast<int>(frame.size());
    std::vector<std::string> datagrams;
    // The loop below makes nothing for an empty frame, so its single header is made here.
    if (total == 0) datagrams.push_back(MakeDatagram(FrameHeader(sequence, kind, 0, 0), ""));
    for (int index = 0; index * kFragmentPayloadBytes < total; ++index) {
        int offset = index * kFragmentPayloadBytes;
        datagrams.push_back(MakeDatagram(FrameHeader(sequence, kind, total, index),
                                         frame.substr(offset, std::min(kFragmentPayloadBytes, total - offset))));
    }
    return datagrams;
}

// The i / 251 term keeps the pattern from repeating every 256 bytes: with seed 0, byte 0 is 0 but
// byte 256 is 1. A misplaced fragment therefore shows up in a comparison.
std::string FrameBytes(int length, int seed) {
    std::string frame(static_cast<size_t>(length), '\0');
    for (int i = 0; i < length; ++i) frame[i] = static_cast<char>((i * 7 + i / 251 + seed * 13) & 0xFF);
    return frame;
}

// Numbers outside 1 to 8 share slot 0. The collectors live until the process ends, so frames stay
// from one test to the next unless Reset is called.
FrameCollector& FrameCollector::For(int userData) {
    static FrameCollector collectors[9];
    return collectors[userData >= 1 && userData <= 8 ? userData : 0];
}

int FrameCollector::Callback(void* frame, int length, int kind, int reserved, int userData) {
    FrameCollector& self = For(userData);
    {
        std::lock_guard<std::mutex> guard(self.m_lock);
        // The bytes are copied during the call, so the collector keeps no pointer into the
        // channel's buffer.
        self.m_frames.push_back({std::string(static_cast<const char*>(frame), static_cast<size_t>(length)), kind,
                                 reserved});
    }
    self.m_arrived.notify_all();
    return 0;
}

// Returns at once when enough frames are already there; frames are counted since the last Reset.
bool FrameCollector::WaitFor(size_t count, int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_frames.size() >= count; });
}

void FrameCollector::Reset() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_frames.clear();
}

std::vector<DeliveredFrame> FrameCollector::Frames() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_frames;
}

}  // namespace testing_support
