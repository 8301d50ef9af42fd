// What a song container holds, for people: --dump and --verify.
#pragma once

#include <string>

namespace karvona {

// 0 and "intact ..." for a song the engine plays, else the failing code and its meaning.
int VerifySong(const std::string& bytes, std::string& message);

// The header, section table, META, the MIDI summary and every lyric line with its time.
std::string DumpSong(const std::string& bytes);

}  // namespace karvona
