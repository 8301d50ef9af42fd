/*
 * Checks how frames are put together again from datagram fragments. A datagram is built as raw
 * bytes, PacketIn::TakeHeader splits off and checks its header, and FrameAssembler::AddFragment
 * places the payload and returns 1 when the frame is whole, otherwise 0. That order is required,
 * as is Init before the first fragment. Most cases cut a 1500-byte frame into 560, 560 and 380
 * bytes and vary the order or damage one field.
 */
#include "core/frame_assembler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The header values of one fragment. In a valid one the offset is index * 560 and the length is
// 560, or what is left of the total for the last fragment.
struct Fields { int total; int index; int length; int offset; };

// Writes the low byte first: 1500 is 0x05DC and becomes DC 05. Anything above 16 bits is cut off,
// and the buffer must reach at least to offset + 1.
void PutU16(std::vector<uint8_t>& buffer, int offset, int value) {
    buffer[offset] = static_cast<uint8_t>(value & 0xFF);
    buffer[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// A received datagram in a receive buffer of the frame's capacity.
struct Datagram {
    // As large as a whole frame, so that the longest payload used here, 600 bytes after the
    // header, fits as well.
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kFrameCapacity, 0);
    int received = 0;
    PacketIn packet{nullptr, 0, 0};

    Datagram(const Fields& f, const std::vector<uint8_t>& frame) {
        PutU16(buffer, 14, f.total);
        PutU16(buffer, 18, f.index);
        PutU16(buffer, 20, f.length);
        PutU16(buffer, 22, f.offset);
        // Bad fragments may reach past the end of the frame. Those bytes become 0xEE, so the frame
        // is not read out of range and the filler would stand out if it were stored.
        for (int i = 0; i < f.length; ++i)
            buffer[kP2PHeaderBytes + i] = static_cast<size_t>(f.offset + i) < frame.size() ? frame[f.offset + i] : 0xEE;
        received = kP2PHeaderBytes + f.length;
        packet = PacketIn(buffer.data(), received, kFrameCapacity);
        // The assembler accepts only packets whose header was taken, so this has to succeed even
        // for the bad fragments: their payload length matches what arrived, and the fault is for
        // AddFragment to find.
        EXPECT_EQ(packet.TakeHeader(), 1);
    }
};

std::vector<uint8_t> FrameBytes(int length) {
    std::vector<uint8_t> frame(length);
    // i * 7 alone repeats every 256 bytes; adding i / 256 shifts each further block by one. The
    // three fragments of a 1500-byte frame thus begin with 0, 82 and 164, and one stored in the
    // wrong place shows up in the comparison.
    for (int i = 0; i < length; ++i) frame[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return frame;
}

// The fragments a sender makes of a frame of `total` bytes.
std::vector<Fields> Split(int total) {
    std::vector<Fields> fragments;
    // A total of 1500 gives the offsets 0, 560 and 1120 with the lengths 560, 560 and 380. A total
    // of 0 gives no fragment at all.
    for (int offset = 0, index = 0; offset < total; offset += kFragmentPayloadBytes, ++index)
        fragments.push_back({total, index, std::min(kFragmentPayloadBytes, total - offset), offset});
    return fragments;
}

int Add(FrameAssembler& assembler, const Fields& f, const std::vector<uint8_t>& frame) {
    Datagram datagram(f, frame);
    return assembler.AddFragment(datagram.packet);
}

}  // namespace

TEST(PacketInTakeHeader, SplitsTheHeaderAndMovesThePayloadToTheFront) {
    std::vector<uint8_t> buffer(kP2PHeaderBytes + 3, 0);
    PutU16(buffer, 14, 3);
    PutU16(buffer, 20, 3);
    buffer[kP2PHeaderBytes] = 'a';
    buffer[kP2PHeaderBytes + 1] = 'b';
    buffer[kP2PHeaderBytes + 2] = 'c';
    PacketIn packet(buffer.data(), static_cast<int>(buffer.size()), static_cast<int>(buffer.size()));
    ASSERT_EQ(packet.TakeHeader(), 1);
    EXPECT_EQ(packet.TotalLength(), 3);
    EXPECT_EQ(packet.PayloadLength(), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(packet.Payload()), 3), "abc");
}

TEST(PacketInTakeHeader, RefusesLengthsThatDoNotMatchWhatArrived) {
    // Each buffer is exactly as long as what was received, so a read past it is caught
    // by the address sanitizer.
    struct Case { const char* name; int received; int capacity; int payloadField; bool nullData; };
    // Each row is meant to break one rule. For "received beyond the buffer" the payload field is
    // 72 = 100 - 28, so it agrees with the received length and only the capacity of 60 is wrong.
    // The two payload rows have 100 bytes after the header but announce 560 and 99: the field has
    // to match exactly.
    const Case cases[] = {
        {"no data", 28, 28, 0, true},
        {"header cut short", 27, 27, 0, false},
        {"nothing received", 0, 0, 0, false},
        {"capacity below a header", 28, 20, 0, false},
        {"received beyond the buffer", 100, 60, 72, false},
        {"payload field larger than what arrived", 28 + 100, 28 + 100, 560, false},
        {"payload field smaller than what arrived", 28 + 100, 28 + 100, 99, false},
        {"negative received length", -1, 30000, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A negative length would turn into a huge vector size, so the buffer is empty for it,
        // while the packet still gets the -1.
        std::vector<uint8_t> buffer(std::max(c.received, 0));
        // The payload field lies in bytes 20 and 21, so a shorter buffer has no room for it.
        if (buffer.size() >= 22) PutU16(buffer, 20, c.payloadField);
        std::vector<uint8_t> before = buffer;
        PacketIn packet(c.nullData ? nullptr : buffer.data(), c.received, c.capacity);
        EXPECT_EQ(packet.TakeHeader(), 0);
        EXPECT_FALSE(packet.HeaderTaken());
        // A refusal leaves the bytes as they were; the payload is moved only after the checks have
        // passed.
        EXPECT_EQ(buffer, before);
    }
}

TEST(FrameAssembler, CompletesOnTheLastFragmentInAnyArrivalOrder) {
    const std::vector<uint8_t> frame = FrameBytes(1500);
    std::vector<Fields> fragments = Split(1500);
    ASSERT_EQ(fragments.size(), 3u);
    // next_permutation visits all six orders only when it starts from the sorted one.
    std::vector<int> order = {0, 1, 2};
    do {
        SCOPED_TRACE(testing::PrintToString(order));
        FrameAssembler assembler;
        assembler.Init();
        EXPECT_EQ(Add(assembler, fragments[order[0]], frame), 0);
        EXPECT_EQ(Add(assembler, fragments[order[1]], frame), 0);
        EXPECT_EQ(Add(assembler, fragments[order[2]], frame), 1);
        EXPECT_EQ(assembler.Bytes(), 1500);
        EXPECT_EQ(assembler.Fragments(), 3);
        // The numbers are listed in order of arrival, not sorted, while the data below is in frame
        // order.
        EXPECT_EQ(assembler.FragmentNumbers(), order);
        EXPECT_EQ(std::memcmp(assembler.Data(), frame.data(), frame.size()), 0);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(FrameAssembler, CompletesFramesFromOneByteToTheFullCapacity) {
    // The totals sit at the edges: 560 fills one fragment, 561 needs a second one with a single
    // byte, 1120 fills two, and 30000 takes 53 full fragments and one of 320 bytes.
    for (int total : {1, 560, 561, 1120, kFrameCapacity}) {
        SCOPED_TRACE(total);
        const std::vector<uint8_t> frame = FrameBytes(total);
        std::vector<Fields> fragments = Split(total);
        FrameAssembler assembler;
        assembler.Init();
        int completed = 0;
        for (const Fields& f : fragments) completed += Add(assembler, f, frame);
        // The sum of the results is 1 only if completion was reported once, and no earlier
        // fragment claimed it.
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(assembler.Bytes(), total);
        EXPECT_EQ(std::memcmp(assembler.Data(), frame.data(), frame.size()), 0);
    }
}

TEST(FrameAssembler, TakesADuplicateFragmentOnce) {
    const std::vector<uint8_t> frame = FrameBytes(1500);
    std::vector<Fields> fragments = Split(1500);
    FrameAssembler assembler;
    assembler.Init();
    EXPECT_EQ(Add(assembler, fragments[1], frame), 0);
    // The repeat returns 0 like any fragment that leaves the frame open, so the counts below are
    // what shows that it was ignored. Counted twice, it would bring the bytes to 1680 in the end
    // and the frame would never match its total of 1500.
    EXPECT_EQ(Add(assembler, fragments[1], frame), 0);
    EXPECT_EQ(assembler.Bytes(), 560);
    EXPECT_EQ(assembler.Fragments(), 1);
    EXPECT_EQ(Add(assembler, fragments[0], frame), 0);
    EXPECT_EQ(Add(assembler, fragments[2], frame), 1);
}

TEST(FrameAssembler, DropsFragmentsThatDoNotFitTheirFrame) {
    const std::vector<uint8_t> frame = FrameBytes(1500);
    struct Case { const char* name; Fields f; };
    // All rows follow a good first fragment of a 1500-byte frame. Fragment 1 belongs at 560 with
    // 560 bytes, and fragment 2 at 1120 with 380; a fragment 2 of 560 bytes would end at 1680,
    // past the total.
    const Case cases[] = {
        {"offset not index x 560", {1500, 1, 560, 600}},
        {"offset overlapping the previous fragment", {1500, 1, 560, 500}},
        {"index past the fragment count", {1500, 3, 560, 1680}},
        {"runs past the total", {1500, 2, 560, 1120}},
        {"shorter than its place", {1500, 1, 500, 560}},
        {"empty", {1500, 1, 0, 560}},
        {"longer than a fragment", {1500, 1, 600, 560}},
        {"total differs from the frame's", {1680, 1, 560, 560}},
        {"total beyond the frame capacity", {65535, 53, 560, 29680}},
        {"total of zero", {0, 1, 560, 560}},
        {"ends beyond byte 30000", {30001, 53, 321, 29680}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameAssembler assembler;
        assembler.Init();
        ASSERT_EQ(Add(assembler, Split(1500)[0], frame), 0);
        // The whole capacity is copied, not just the 560 bytes in use, so that a stray write
        // anywhere in the buffer is noticed.
        std::vector<uint8_t> before(assembler.Data(), assembler.Data() + kFrameCapacity);

        EXPECT_EQ(Add(assembler, c.f, frame), 0);
        EXPECT_EQ(assembler.Bytes(), 560);
        EXPECT_EQ(assembler.Fragments(), 1);
        EXPECT_EQ(assembler.FragmentNumbers(), std::vector<int>{0});
        EXPECT_TRUE(std::equal(before.begin(), before.end(), assembler.Data()));
    }
}

TEST(FrameAssembler, NeverCompletesWhenTheTotalDiffersFromItsFragments) {
    const std::vector<uint8_t> frame = FrameBytes(1500);
    // The first two fragments fit either total. The last one has 380 bytes, but 1400 leaves room
    // for only 280 and 1600 calls for 480, so it is dropped and the frame stays open.
    for (int total : {1400, 1600}) {
        SCOPED_TRACE(total);
        FrameAssembler assembler;
        assembler.Init();
        int completed = 0;
        for (Fields f : Split(1500)) {
            f.total = total;
            completed += Add(assembler, f, frame);
        }
        EXPECT_EQ(completed, 0);
    }
}

TEST(FrameAssembler, RefusesAPacketWhoseHeaderWasNotTaken) {
    std::vector<uint8_t> buffer(kFrameCapacity, 0);
    PutU16(buffer, 14, 10);
    PutU16(buffer, 20, 10);
    // The header fields are valid and only the TakeHeader call is left out, so nothing else can be
    // the reason for the refusal.
    PacketIn packet(buffer.data(), kP2PHeaderBytes + 10, kFrameCapacity);
    FrameAssembler assembler;
    assembler.Init();
    EXPECT_EQ(assembler.AddFragment(packet), 0);
    // A refused packet does not start a frame.
    EXPECT_FALSE(assembler.InUse());
}

TEST(FrameAssembler, StartsCleanAfterInitAndTakesNothingAfterFree) {
    const std::vector<uint8_t> first = FrameBytes(1500);
    std::vector<uint8_t> second(1120, 0x5A);
    FrameAssembler assembler;
    assembler.Init();
    // A value other than 0, so that the reset by the second Init can be seen.
    assembler.SetFrameSequence(7);
    Add(assembler, Split(1500)[0], first);
    // The frame is left unfinished on purpose: Init has to forget its bytes, its total and its
    // fragment numbers. Otherwise the new fragments 0 and 1 would be taken for duplicates.
    Add(assembler, Split(1500)[1], first);
    ASSERT_TRUE(assembler.InUse());

    assembler.Init();
    EXPECT_FALSE(assembler.InUse());
    EXPECT_EQ(assembler.Bytes(), 0);
    EXPECT_EQ(assembler.Fragments(), 0);
    EXPECT_EQ(assembler.FrameSequence(), 0);
    EXPECT_TRUE(assembler.FragmentNumbers().empty());
    // A new frame with another total and the same fragment numbers is taken whole.
    EXPECT_EQ(Add(assembler, Split(1120)[0], second), 0);
    EXPECT_EQ(Add(assembler, Split(1120)[1], second), 1);
    EXPECT_EQ(assembler.Bytes(), 1120);
    EXPECT_EQ(std::memcmp(assembler.Data(), second.data(), second.size()), 0);

    // After Free the assembler refuses fragments with 0 until Init is called again. Then a frame
    // of a single 560-byte fragment completes at once.
    assembler.Free();
    EXPECT_EQ(Add(assembler, Split(1120)[0], second), 0);
    EXPECT_FALSE(assembler.InUse());
    assembler.Init();
    EXPECT_EQ(Add(assembler, Split(560)[0], second), 1);
}
