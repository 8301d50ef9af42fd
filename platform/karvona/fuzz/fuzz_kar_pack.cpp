// Karaoke MIDI files come from anywhere: the packer must refuse what it cannot pack,
// never crash on it, and whatever it writes must be a song the engine takes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "packer.h"
#include "song/song.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    karvona::PackResult result = karvona::PackMidi(std::string(reinterpret_cast<const char*>(data), size), {});
    if (!result.ok) return 0;
    karvona::Song song;
    if (karvona::ParseSong(result.kvs.data(), static_cast<int64_t>(result.kvs.size()), song) != 0) std::abort();
    return 0;
}
