// --dump and --verify.
#include "inspect.h"

#include <cstdio>
#include <cstring>

#include "karvo/text_codec.h"
#include "lyrics/lyric_tables.h"
#include "song/byte_view.h"
#include "song/kvs_format.h"
#include "song/song.h"

namespace karvona {
namespace {

// Turns the bytes of a song container into readable text. VerifySong parses the bytes and puts the
// result code into words. DumpSong starts with that verdict, prints the header and section table
// straight from the bytes even when parsing failed, and goes on to the song details only when the
// code is 0. The lyric lines come from the binary tables that SongFacts builds, read here at fixed
// offsets.
const char* Meaning(int code) {
    switch (code) {
        case kSongIntact: return "intact";
        case kSongNoData: return "no data, or over 64 MiB";
        case kSongTooShort: return "too short to be a song";
        case kSongBadMagic: return "not a KVS1 container";
        case kSongLengthMismatch: return "truncated, or bytes after the end";
        case kSongBadChecksum: return "CRC mismatch";
        case kSongBadVersion: return "unknown version";
        case kSongBadSectionTable: return "bad section table";
        case kSongMissingSection: return "META or MIDI missing";
        case kSongBadContent: return "a section breaks the format or its limits";
        default: return "unknown";
    }
}

// Minutes are not folded into hours. 83,500,000 microseconds gives 1 minute and a remainder of
// 23,500,000, printed as "01:23.500".
std::string Clock(int64_t micros) {
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%06.3f", static_cast<long long>(micros / 60000000), (micros % 60000000) / 1e6);
    return text;
}

}  // namespace

// The parsed song is dropped and only the code is kept. The message is filled in on success too,
// as "0 intact".
int VerifySong(const std::string& bytes, std::string& message) {
    Song song;
    int code = ParseSong(bytes.data(), static_cast<int64_t>(bytes.size()), song);
    message = std::to_string(code) + " " + Meaning(code);
    return code;
}

std::string DumpSong(const std::string& bytes) {
    std::string out;
    auto line = [&](const std::string& text) { out += text + "\n"; };
    std::string verdict;
    int code = VerifySong(bytes, verdict);
    line("verify: " + verdict);
    // The size is tested first, so neither memcmp nor the header reads below can run past the end
    // of a short file.
    if (bytes.size() >= kKvsHeaderBytes && std::memcmp(bytes.data(), kKvsMagic, 4) == 0) {
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
        uint16_t sections = ReadLe16(p + 10);
        line("container: " + std::to_string(ReadLe32(p + 4)) + " bytes, version " + std::to_string(ReadLe16(p + 8)) + ", " +
             std::to_string(sections) + " sections");
        // The section count comes from the file, so the loop also stops at the last row that lies
        // wholly within the bytes. A cut-off file still shows the rows it has.
        for (uint16_t i = 0; i < sections && kKvsHeaderBytes + (i + 1) * kKvsSectionEntryBytes <= bytes.size(); ++i) {
            const uint8_t* row = p + kKvsHeaderBytes + i * kKvsSectionEntryBytes;
            // A row holds a four-character name, then offset and size as little-endian numbers.
            // They are printed as stated and not followed, so wrong values do no harm here.
            line("  " + std::string(reinterpret_cast<const char*>(row), 4) + " at " + std::to_string(ReadLe32(row + 4)) + ", " +
                 std::to_string(ReadLe32(row + 8)) + " bytes");
        }
    }
    if (code != 0) return out;

    Song song;
    // VerifySong keeps no song, so the bytes are parsed again; the same bytes have just given code
    // 0.
    ParseSong(bytes.data(), static_cast<int64_t>(bytes.size()), song);
    const SongMeta& meta = song.meta;
    line("title: " + meta.title);
    line("artist: " + meta.artist);
    line("part 1: " + std::string(PartKindName(meta.part1)) + ", melody channel " + std::to_string(meta.melody1));
    line("part 2: " + std::string(PartKindName(meta.part2)) + ", melody channel " + std::to_string(meta.melody2));
    line("midi: type " + std::to_string(song.midi.format) + ", " + std::to_string(song.midi.tracks.size()) + " tracks, " +
         std::to_string(song.midi.ppq) + " ticks a beat, " + std::to_string(song.events.size()) + " channel events, " +
         Clock(song.lastEventMicros) + " long");
    SongFacts facts;
    facts.Build(song);
    for (int part = 0; part < 2; ++part) {
        int count = 0;
        const uint8_t* lines = facts.Table(part, TableKind::Lines, false, count);
        // A part without lyric lines gets no heading.
        if (count == 0) continue;
        line("lyrics of part " + std::to_string(part + 1) + ":");
        for (int i = 0; i < count; ++i) {
            const uint8_t* record = lines + i * kLineRecordBytes;
            // The text is UTF-16 and ends at the first zero unit or after 126 units. That limit is
            // the width of the field: 128 + 2 x 126 = 380, where the next value read from the
            // record begins.
            size_t units = 0;
            while (units < 126 && (record[128 + 2 * units] | record[129 + 2 * units]) != 0) ++units;
            std::string utf8 = karvo::WideToUtf8(karvo::Utf16LeToWide({reinterpret_cast<const char*>(record + 128), 2 * units}));
            int32_t shownStart = static_cast<int32_t>(ReadLe32(record + 388));
            int32_t firstSyllable = static_cast<int32_t>(ReadLe32(record + 4));
            int syllableCount = 0;
            const uint8_t* syllables = facts.Table(part, TableKind::Syllables, false, syllableCount);
            // The time shown for a line is the start of its first syllable, found through the
            // index at byte 4 of the line record.
            int32_t sung = static_cast<int32_t>(ReadLe32(syllables + firstSyllable * kSyllableRecordBytes + 4));
            // The records hold milliseconds and Clock takes microseconds. The LL makes the product
            // 64 bits wide; 32 bits would overflow after about 35 minutes.
            line("  " + Clock(sung * 1000LL) + " row " + std::to_string(ReadLe32(record + 384)) + (ReadLe32(record + 380) ? " chorus " : " ") +
                 "(shown from " + Clock(shownStart * 1000LL) + ") " + utf8);
        }
    }
    return out;
}

}  // namespace karvona
