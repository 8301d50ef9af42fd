// The song container: a CRC-protected set of sections around a Standard MIDI File.
//   0    4   magic "KVS1"          4  4  total length N (trailer included)
//   8    2   version 1            10  2  section count S, 1..16
//   12  20   reserved 0           32  S x 16 section table: type, offset, length, reserved
//   ...      sections, 4-byte aligned
//   N-4  4   CRC-32 of bytes [0, N-4)
// All numbers little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace karvona {

inline constexpr char kKvsMagic[4] = {'K', 'V', 'S', '1'};
inline constexpr uint16_t kKvsVersion = 1;
inline constexpr size_t kKvsHeaderBytes = 32;
inline constexpr size_t kKvsSectionEntryBytes = 16;
inline constexpr size_t kKvsTrailerBytes = 4;
inline constexpr uint16_t kKvsMaxSections = 16;
// A header, one section entry and the trailer: nothing shorter can be a song.
inline constexpr size_t kKvsMinBytes = kKvsHeaderBytes + kKvsSectionEntryBytes + kKvsTrailerBytes;
// Songs are a few hundred kilobytes; the cap keeps a hostile length from sizing anything.
inline constexpr int64_t kKvsMaxBytes = 64 * 1024 * 1024;

// Section types.
inline constexpr char kSectionMeta[4] = {'M', 'E', 'T', 'A'};
inline constexpr char kSectionMidi[4] = {'M', 'I', 'D', 'I'};
inline constexpr char kSectionLyrics1[4] = {'L', 'Y', 'R', '1'};
inline constexpr char kSectionLyrics2[4] = {'L', 'Y', 'R', '2'};

// Results of the checksum test, in the order its steps run.
enum SongCheckResult : int {
    kSongIntact = 0,
    kSongNoData = -1,           // null, empty, or over the size cap
    kSongTooShort = -2,
    kSongBadMagic = -3,
    kSongLengthMismatch = -4,   // truncated or trailing bytes
    kSongBadChecksum = -5,
    kSongBadVersion = -6,
    kSongBadSectionTable = -7,
    kSongMissingSection = -8,   // META or MIDI missing, or MIDI without a whole MThd chunk
};

// The section limits the full parse enforces.
inline constexpr size_t kMetaMaxBytes = 4 * 1024;
inline constexpr uint32_t kLyricMaxLines = 2000;
inline constexpr uint16_t kLyricMaxSyllablesPerLine = 64;
inline constexpr uint16_t kLyricMaxSyllableBytes = 96;
inline constexpr size_t kLineTextMaxUnits = 125;       // UTF-16 units, the line record holds 126 with the NUL
inline constexpr size_t kSyllableTextMaxUnits = 31;    // the syllable record holds 32 with the NUL
inline constexpr int kMidiMaxTracks = 64;
inline constexpr size_t kMidiMaxEvents = 500000;

}  // namespace karvona
