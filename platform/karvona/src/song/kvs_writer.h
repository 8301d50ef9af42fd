// Writes song containers: the packer's output and the tests' songs.
#pragma once

#include <string>
#include <vector>

#include "song/song_sections.h"

namespace karvona {

struct KvsSection {
    char type[4];
    std::string bytes;
};

// Lays the sections out 4-byte aligned after the table and seals the buffer with its CRC.
std::string WriteKvs(const std::vector<KvsSection>& sections);

// A whole song: META, MIDI (an SMF) and the lyric parts present.
std::string WriteSongKvs(const SongMeta& meta, const std::string& smf, const LyricPartSource* part1,
                         const LyricPartSource* part2);

}  // namespace karvona
