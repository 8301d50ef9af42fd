// Song buffers from outside: the checksum test and the full parse with the lyric tables
// must never crash, hang or over-read. Random bytes rarely pass the CRC, so the input is
// also split into META, MIDI and LYR sections and sealed, which takes it to the parsers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lyrics/lyric_tables.h"
#include "song/kvs_checksum.h"
#include "song/kvs_writer.h"
#include "song/song.h"

namespace {

void ParseAndBuild(const void* data, size_t size) {
    karvona::Song song;
    if (karvona::ParseSong(data, static_cast<int64_t>(size), song) != 0) return;
    karvona::SongFacts facts;
    facts.Build(song);
    int count = 0;
    facts.Table(0, karvona::TableKind::Lines, true, count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    karvona::CheckSongBuffer(data, static_cast<int64_t>(size));
    ParseAndBuild(data, size);
    if (size < 4) return 0;
    // The first two bytes say where the MIDI and lyric sections start.
    size_t body = size - 2;
    size_t midiAt = data[0] * body / 256, lyricsAt = midiAt + data[1] * (body - midiAt) / 256;
    const char* bytes = reinterpret_cast<const char*>(data + 2);
    std::string buffer = karvona::WriteKvs({{{'M', 'E', 'T', 'A'}, std::string(bytes, midiAt)},
                                            {{'M', 'I', 'D', 'I'}, std::string(bytes + midiAt, lyricsAt - midiAt)},
                                            {{'L', 'Y', 'R', '1'}, std::string(bytes + lyricsAt, body - lyricsAt)}});
    ParseAndBuild(buffer.data(), buffer.size());
    return 0;
}
