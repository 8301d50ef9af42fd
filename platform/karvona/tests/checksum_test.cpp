// The checksum test: one crafted buffer per result, and mutations that must never pass.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>

#include "midi/smf.h"
#include "song/kvs_checksum.h"
#include "song/kvs_format.h"
#include "song/kvs_writer.h"
#include "support/allocation_counter.h"

namespace karvona {
namespace {

// One note, key 60, pressed at tick 0 and released at tick 480: enough for a MIDI section that
// passes as intact.
std::string MinimalSmf() { return WriteSmf(0, 480, {{{0, ChannelEventBytes(0x90, 60, 100)}, {480, ChannelEventBytes(0x80, 60, 0)}}}); }

// META goes in first and MIDI second, and the crafted cases rely on that order: Row(0) is taken as
// META's table row and Row(1) as MIDI's.
std::string ValidSong() {
    return WriteKvs({{{'M', 'E', 'T', 'A'}, "title=t\n"}, {{'M', 'I', 'D', 'I'}, MinimalSmf()}});
}

// Overwrites four bytes in place, lowest byte first, so 12 becomes 0C 00 00 00. The string must
// already reach at + 4.
void PutLe32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Recomputes the trailer so that a crafted fault reaches the step behind the CRC.
std::string Reseal(std::string s) {
    // The last four bytes are the trailer, and the CRC covers everything before them. A string
    // shorter than four bytes would make this subtraction wrap.
    size_t end = s.size() - 4;
    PutLe32(s, end, static_cast<uint32_t>(crc32(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(s.data()), end)));
    return s;
}

// Section table row i: +0 type, +4 offset, +8 length.
size_t Row(int i) { return 32 + 16 * i; }

// A marker no case needs as a real length; 0 and -5 are themselves lengths under test.
constexpr int kWhole = INT32_MIN;

// The magic and length cases are left unsealed and still report their own results, so those steps
// must come before the CRC. Faults from the version on are resealed, or they would all end as
// kSongBadChecksum.
TEST(SongChecksum, EveryStepReportsItsOwnResult) {
    const std::string good = ValidSong();
    struct Case {
        const char* name;
        std::string buffer;
        int length;   // kWhole: the buffer's size
        int expected;
    };
    // Each change works on its own copy, so `good` stays intact for the cases after it.
    auto with = [&](auto change) { std::string s = good; change(s); return s; };
    std::string twoMeta = WriteKvs({{{'M', 'E', 'T', 'A'}, "a=1\n"}, {{'M', 'I', 'D', 'I'}, MinimalSmf()}, {{'M', 'E', 'T', 'A'}, "b=1\n"}});
    std::string unknownTwice = WriteKvs({{{'M', 'E', 'T', 'A'}, "a=1\n"}, {{'M', 'I', 'D', 'I'}, MinimalSmf()},
                                         {{'X', 'T', 'R', 'A'}, "1"}, {{'X', 'T', 'R', 'A'}, "2"}});
    // Some numbers follow from the layout. Two rows fill bytes 32 to 63, so offset 40 falls inside
    // the table. Sixteen rows would end at 32 + 256 = 288, past this small song's trailer. Length
    // 0xFFFFFFF0 added to an offset of 72 wraps to 56 in 32 bits, which would look in range.
    const Case cases[] = {
        {"intact", good, kWhole, kSongIntact},
        {"unknown section types may repeat", unknownTwice, kWhole, kSongIntact},
        {"zero length", good, 0, kSongNoData},
        {"negative length", good, -5, kSongNoData},
        {"51 bytes", good.substr(0, 51), kWhole, kSongTooShort},
        {"magic", with([](std::string& s) { s[3] = '2'; }), kWhole, kSongBadMagic},
        {"truncated", good.substr(0, good.size() - 1), kWhole, kSongLengthMismatch},
        {"trailing byte", good + '\0', kWhole, kSongLengthMismatch},
        {"crc", with([](std::string& s) { s[s.size() - 1] ^= 1; }), kWhole, kSongBadChecksum},
        {"body byte", with([](std::string& s) { s[20] = 1; }), kWhole, kSongBadChecksum},
        {"version", Reseal(with([](std::string& s) { s[8] = 2; })), kWhole, kSongBadVersion},
        {"no sections", Reseal(with([](std::string& s) { s[10] = 0; })), kWhole, kSongBadSectionTable},
        {"17 sections", Reseal(with([](std::string& s) { s[10] = 17; })), kWhole, kSongBadSectionTable},
        {"table past the trailer", Reseal(with([](std::string& s) { s[10] = 16; })), kWhole, kSongBadSectionTable},
        {"section inside the table", Reseal(with([](std::string& s) { PutLe32(s, Row(1) + 4, 40); })), kWhole, kSongBadSectionTable},
        {"section over the trailer", Reseal(with([](std::string& s) { PutLe32(s, Row(1) + 8, s.size()); })), kWhole, kSongBadSectionTable},
        {"length that wraps", Reseal(with([](std::string& s) { PutLe32(s, Row(1) + 8, 0xFFFFFFF0u); })), kWhole, kSongBadSectionTable},
        {"overlapping sections", Reseal(with([](std::string& s) { PutLe32(s, Row(0) + 8, 12); })), kWhole, kSongBadSectionTable},
        {"a known type twice", twoMeta, kWhole, kSongBadSectionTable},
        {"no META", Reseal(with([](std::string& s) { std::memcpy(&s[Row(0)], "XXXX", 4); })), kWhole, kSongMissingSection},
        {"no MIDI", Reseal(with([](std::string& s) { std::memcpy(&s[Row(1)], "XXXX", 4); })), kWhole, kSongMissingSection},
        {"MIDI without MThd", WriteKvs({{{'M', 'E', 'T', 'A'}, ""}, {{'M', 'I', 'D', 'I'}, "MTrk\0\0\0\0\0\0\0\0\0\0"}}), kWhole, kSongMissingSection},
        {"MThd cut short", WriteKvs({{{'M', 'E', 'T', 'A'}, ""}, {{'M', 'I', 'D', 'I'}, MinimalSmf().substr(0, 13)}}), kWhole, kSongMissingSection},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int length = c.length == kWhole ? static_cast<int>(c.buffer.size()) : c.length;
        EXPECT_EQ(CheckSongBuffer(c.buffer.data(), length), c.expected);
    }
    EXPECT_EQ(CheckSongBuffer(nullptr, 100), kSongNoData);
    // The length claims more than the string holds, so it has to be refused before the bytes are
    // read.
    EXPECT_EQ(CheckSongBuffer(good.data(), kKvsMaxBytes + 1), kSongNoData);
}

TEST(SongChecksum, ReportsWhereTheKnownSectionsLie) {
    std::string song = ValidSong();
    SectionLayout layout;
    // An assertion that stops the test, since the layout is used below to cut the string.
    ASSERT_EQ(CheckSongBuffer(song.data(), static_cast<int64_t>(song.size()), &layout), kSongIntact);
    EXPECT_TRUE(layout.meta.present && layout.midi.present);
    EXPECT_FALSE(layout.lyrics1.present);
    EXPECT_EQ(song.substr(layout.midi.offset, layout.midi.length), MinimalSmf());
    EXPECT_EQ(layout.midi.offset % 4, 0u);
}

TEST(SongChecksum, AllocatesNothing) {
    std::string good = ValidSong(), bad = good.substr(0, good.size() - 1);
    SectionLayout layout;
    // Counted only after the strings are built, because building them allocates. Both an intact
    // song and an early refusal are covered.
    long before = test::ThreadAllocations();
    EXPECT_EQ(CheckSongBuffer(good.data(), static_cast<int64_t>(good.size()), &layout), kSongIntact);
    EXPECT_EQ(CheckSongBuffer(bad.data(), static_cast<int64_t>(bad.size())), kSongLengthMismatch);
    EXPECT_EQ(test::ThreadAllocations(), before);
}

TEST(SongChecksum, RandomMutationsNeverPass) {
    const std::string good = ValidSong();
    // The fixed seed gives the same mutations on each run, so a reported round can be repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 20000; ++round) {
        std::string s = good;
        int flips = 1 + static_cast<int>(random() % 4);
        // The XOR value is 1 to 255, never 0, so each flip changes its byte.
        for (int i = 0; i < flips; ++i) s[random() % s.size()] ^= static_cast<char>(1 + random() % 255);
        // Two flips can hit the same byte with the same value and cancel out, leaving the valid
        // song.
        if (s == good) continue;
        ASSERT_NE(CheckSongBuffer(s.data(), static_cast<int64_t>(s.size())), kSongIntact) << "round " << round;
    }
}

}  // namespace
}  // namespace karvona
