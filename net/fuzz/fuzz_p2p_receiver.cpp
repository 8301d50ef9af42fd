// Arbitrary datagrams into a P2P channel's receiver, from its peer and from strangers:
// no read or write outside what arrived, no frame above 30,000 bytes or empty, and a
// stranger never becomes the send address.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "room/p2p_datagram.h"
#include "room/p2p_net_work.h"

namespace {

const SockAddr kPeer = MakeSockAddr("127.0.0.1", 24801);
const SockAddr kStranger = MakeSockAddr("10.9.9.9", 24801);

int CheckFrame(void* frame, int length, int, int reserved, int) {
    if (length < 1 || length > kFrameCapacity || reserved != 0) std::abort();
    const auto* bytes = static_cast<const uint8_t*>(frame);
    unsigned sum = 0;
    for (int i = 0; i < length; ++i) sum += bytes[i];   // every byte must be readable
    return static_cast<int>(sum & 1);
}

P2PNetWork& Channel() {
    // One channel across inputs, so slots and duplicate filters carry state along.
    static std::unique_ptr<P2PNetWork> channel = [] {
        auto made = std::make_unique<P2PNetWork>(kP2PChannelVideo, kP2PVideoQueueLimit, nullptr);
        made->SetRecvCallBack(&CheckFrame, 1);
        made->SetPeerAddress(kPeer, kPeer, MakeSockAddr("10.1.1.1", 1), MakeSockAddr("10.1.1.2", 1));
        return made;
    }();
    return *channel;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    P2PNetWork& channel = Channel();
    // Input: [source byte][length u16][that many datagram bytes], repeated.
    size_t at = 0;
    while (at + 3 <= size) {
        const bool fromPeer = (data[at] & 1) != 0;
        size_t length = data[at + 1] | (data[at + 2] << 8);
        at += 3;
        if (length > size - at) length = size - at;
        if (length > static_cast<size_t>(CMessageDequeue::kBufferBytes)) length = CMessageDequeue::kBufferBytes;

        // Exactly the received bytes, so a read past them is caught.
        std::vector<uint8_t> received(data + at, data + at + length);
        at += length;
        const SockAddr& from = fromPeer ? kPeer : kStranger;
        channel.NoteDatagramSource(IsWellFormedDatagram(received.data(), static_cast<int>(received.size())), from);
        std::optional<SockAddr> sendTo = channel.SendAddress();
        if (!sendTo || sendTo->sin_addr.s_addr != kPeer.sin_addr.s_addr) std::abort();
        if (!received.empty())
            channel.ProcessDatagram(received.data(), static_cast<int>(received.size()),
                                    static_cast<int>(received.size()), from);
    }
    return 0;
}
