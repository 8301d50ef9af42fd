// Arbitrary datagrams into PacketIn and a few reassembly slots, as a receiver feeds them:
// no read or write outside the buffers, and no frame above 30,000 bytes is ever delivered.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/frame_assembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr int kSlots = 4;
    FrameAssembler slots[kSlots];
    for (FrameAssembler& slot : slots) slot.Init();

    // Input: [slot byte][length u16][that many datagram bytes], repeated.
    size_t at = 0;
    while (at + 3 <= size) {
        int slot = data[at] % kSlots;
        size_t length = data[at + 1] | (data[at + 2] << 8);
        at += 3;
        if (length > size - at) length = size - at;
        if (length > static_cast<size_t>(kFrameCapacity)) length = kFrameCapacity;

        // Exactly the received bytes, so a read past them is caught.
        std::vector<uint8_t> received(data + at, data + at + length);
        at += length;
        PacketIn packet(received.data(), static_cast<int>(received.size()), static_cast<int>(received.size()));
        if (packet.TakeHeader() != 1) continue;
        if (slots[slot].AddFragment(packet) == 1) {
            int bytes = slots[slot].Bytes();
            if (bytes <= 0 || bytes > kFrameCapacity || bytes != packet.TotalLength()) std::abort();
            slots[slot].Init();
        }
    }
    slots[0].Free();
    return 0;
}
