// The container writer.
#include "song/kvs_writer.h"

#include <zlib.h>

#include <cstring>

#include "song/kvs_format.h"

namespace karvona {
namespace {

// Builds a song container in one growing string. WriteKvs reserves a zeroed header and table,
// appends each section while filling its table row, and seals the result with total length and
// CRC. The Set helpers overwrite bytes that must already exist, low byte first on any host.
// WriteSongKvs encodes the parts of a song and hands them to WriteKvs.
void SetLe16(std::string& out, size_t at, uint16_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
}

void SetLe32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

size_t AlignUp(size_t n) { return (n + 3) & ~size_t{3}; }

}  // namespace

std::string WriteKvs(const std::vector<KvsSection>& sections) {
    size_t tableEnd = kKvsHeaderBytes + sections.size() * kKvsSectionEntryBytes;
    std::string out(tableEnd, '\0');
    std::memcpy(out.data(), kKvsMagic, 4);
    SetLe16(out, 8, kKvsVersion);
    SetLe16(out, 10, static_cast<uint16_t>(sections.size()));
    for (size_t i = 0; i < sections.size(); ++i) {
        out.resize(AlignUp(out.size()), '\0');
        size_t row = kKvsHeaderBytes + i * kKvsSectionEntryBytes;
        std::memcpy(out.data() + row, sections[i].type, 4);
        // The row is reached by index each time because appending may move the string's storage.
        // The recorded length leaves out the padding: five bytes at 48 are listed as 5, though the
        // body runs on to 56.
        SetLe32(out, row + 4, static_cast<uint32_t>(out.size()));
        SetLe32(out, row + 8, static_cast<uint32_t>(sections[i].bytes.size()));
        out += sections[i].bytes;
    }
    out.resize(AlignUp(out.size()), '\0');
    out.resize(out.size() + kKvsTrailerBytes, '\0');
    // The length must be set before the CRC is taken, since the CRC covers it. In the example
    // above N is 60 and the CRC covers the first 56 bytes.
    SetLe32(out, 4, static_cast<uint32_t>(out.size()));
    size_t bodyEnd = out.size() - kKvsTrailerBytes;
    uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(bodyEnd));
    SetLe32(out, bodyEnd, static_cast<uint32_t>(crc));
    return out;
}

std::string WriteSongKvs(const SongMeta& meta, const std::string& smf, const LyricPartSource* part1,
                         const LyricPartSource* part2) {
    std::vector<KvsSection> sections;
    sections.push_back({{'M', 'E', 'T', 'A'}, EncodeMetaSection(meta)});
    sections.push_back({{'M', 'I', 'D', 'I'}, smf});
    if (part1 != nullptr) sections.push_back({{'L', 'Y', 'R', '1'}, EncodeLyricSection(*part1)});
    if (part2 != nullptr) sections.push_back({{'L', 'Y', 'R', '2'}, EncodeLyricSection(*part2)});
    return WriteKvs(sections);
}

}  // namespace karvona
