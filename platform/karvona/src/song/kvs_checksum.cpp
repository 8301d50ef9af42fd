// The checksum test: each step bounds what the next may read.
#include "song/kvs_checksum.h"

#include <zlib.h>

#include <cstring>

#include "song/byte_view.h"
#include "song/kvs_format.h"

namespace karvona {
namespace {

// Decides whether a buffer is a whole, undamaged song container and reports where its known
// sections lie. CheckSongBuffer tests size, magic, stored length and CRC before it reads the
// version and the section table, so a damaged table shows up as a checksum error and not as a bad
// table. Each table row is bounded and compared with the rows before it, then KnownSlot picks the
// layout field it fills. HasMidiHeader looks into the MIDI section last, when its range is already
// proven.
struct Entry {
    const uint8_t* type;
    uint32_t offset;
    uint32_t length;
};

SectionSpan* KnownSlot(SectionLayout& layout, const uint8_t* type) {
    if (std::memcmp(type, kSectionMeta, 4) == 0) return &layout.meta;
    if (std::memcmp(type, kSectionMidi, 4) == 0) return &layout.midi;
    if (std::memcmp(type, kSectionLyrics1, 4) == 0) return &layout.lyrics1;
    if (std::memcmp(type, kSectionLyrics2, 4) == 0) return &layout.lyrics2;
    return nullptr;
}

uint32_t Crc32(const uint8_t* bytes, size_t length) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (length > 0) {   // zlib takes the length as uInt
        uInt chunk = length > (1u << 30) ? (1u << 30) : static_cast<uInt>(length);
        crc = crc32(crc, bytes, chunk);
        bytes += chunk;
        length -= chunk;
    }
    return static_cast<uint32_t>(crc);
}

// A whole "MThd" chunk (at least the six bytes of format, tracks and division) at the
// start of the MIDI section.
bool HasMidiHeader(const uint8_t* section, uint32_t length) {
    // Eight bytes of chunk header plus six of content make 14; the test also keeps length - 8 from
    // wrapping. At length 14 a chunk length of 6 passes and 7 fails.
    if (length < 14 || std::memcmp(section, "MThd", 4) != 0) return false;
    uint32_t chunkLength = ReadBe32(section + 4);
    return chunkLength >= 6 && chunkLength <= length - 8;
}

}  // namespace

int CheckSongBuffer(const void* data, int64_t length, SectionLayout* layoutOut) {
    if (data == nullptr || length <= 0 || length > kKvsMaxBytes) return kSongNoData;
    if (static_cast<size_t>(length) < kKvsMinBytes) return kSongTooShort;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (std::memcmp(bytes, kKvsMagic, 4) != 0) return kSongBadMagic;

    uint32_t total = ReadLe32(bytes + 4);
    if (total != static_cast<uint64_t>(length)) return kSongLengthMismatch;
    uint32_t bodyEnd = total - static_cast<uint32_t>(kKvsTrailerBytes);   // total >= 52
    if (Crc32(bytes, bodyEnd) != ReadLe32(bytes + bodyEnd)) return kSongBadChecksum;
    if (ReadLe16(bytes + 8) != kKvsVersion) return kSongBadVersion;

    uint16_t count = ReadLe16(bytes + 10);
    if (count < 1 || count > kKvsMaxSections) return kSongBadSectionTable;
    // Two sections end the table at 32 + 2 * 16 = 64; no section may start before that.
    uint32_t tableEnd = static_cast<uint32_t>(kKvsHeaderBytes + count * kKvsSectionEntryBytes);
    if (tableEnd > bodyEnd) return kSongBadSectionTable;

    Entry entries[kKvsMaxSections];
    SectionLayout layout;
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* row = bytes + kKvsHeaderBytes + i * kKvsSectionEntryBytes;
        Entry entry{row, ReadLe32(row + 4), ReadLe32(row + 8)};
        // Written as subtractions so that no sum can wrap.
        if (entry.offset < tableEnd || entry.offset > bodyEnd || entry.length > bodyEnd - entry.offset)
            return kSongBadSectionTable;
        // Sections may touch: 64..80 and 80..96 are apart. An empty section covers no bytes, so it
        // may share a place with another. The sums cannot wrap, because both rows lie within
        // bodyEnd.
        for (uint16_t j = 0; j < i; ++j) {
            const Entry& other = entries[j];
            bool apart = entry.offset + entry.length <= other.offset || other.offset + other.length <= entry.offset;
            if (!apart && entry.length > 0 && other.length > 0) return kSongBadSectionTable;
        }
        entries[i] = entry;
        // An unknown type has passed the same range and overlap tests and is then ignored, even
        // when repeated; a second row of a known type is refused.
        if (SectionSpan* slot = KnownSlot(layout, row)) {
            if (slot->present) return kSongBadSectionTable;
            *slot = SectionSpan{entry.offset, entry.length, true};
        }
    }

    if (!layout.meta.present || !layout.midi.present) return kSongMissingSection;
    if (!HasMidiHeader(bytes + layout.midi.offset, layout.midi.length)) return kSongMissingSection;
    if (layoutOut != nullptr) *layoutOut = layout;
    return kSongIntact;
}

}  // namespace karvona
