// Small lyric documents for tests: lines from their syllables, parts from lines.
#pragma once

#include <initializer_list>
#include <string>

#include "karvo/lyric/lyrics_data.h"

namespace lyric_test {

struct Syllable {
    int begin;
    int end;
    const wchar_t* text;
};

// A line whose text is its syllables' texts, on screen from `begin` to `end`.
inline CLyricTrack MakeLine(int begin, int end, std::initializer_list<Syllable> syllables, const wchar_t* colorType = L"") {
    CLyricTrack line;
    line.TmBegin = begin;
    line.TmEnd = end;
    line.ColorType = colorType;
    for (const Syllable& s : syllables) {
        line.ScanTracks.emplace_back(s.begin, s.end, s.text);
        line.Txt += s.text;
    }
    return line;
}

// A part with two channels: the given lines in the upper row, the lower row empty.
inline CLyrics MakePart(const wchar_t* name, std::initializer_list<CLyricTrack> upper,
                        std::initializer_list<CLyricTrack> lower = {}) {
    CLyrics part;
    part.ColorType = name;
    part.Channels.resize(2);
    part.Channels[0].Tracks.assign(upper.begin(), upper.end());
    part.Channels[1].Tracks.assign(lower.begin(), lower.end());
    return part;
}

}  // namespace lyric_test
