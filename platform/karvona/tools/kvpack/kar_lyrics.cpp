// Reading the lyric conventions of karaoke MIDI files.
#include "kar_lyrics.h"

#include <algorithm>
#include <cctype>

namespace karvona {
namespace {

// Collects the sung syllables of a karaoke MIDI file, for each part in tick order.
// ExtractKarLyrics first searches the whole file for a lyric event with text; if there is one,
// lyric events are the source, otherwise the text events of a track named "words". Track by track
// it passes the events to AddSyllable, which strips the line markers and hands a pending line
// start on to the next event through a flag.
bool TrackNamed(const SmfFile& file, const SmfTrack& track, const std::string& wanted) {
    for (const SmfEvent& event : track.events) {
        if (!event.IsMeta() || event.data1 != kMetaTrackName) continue;
        std::string name(file.Payload(event));
        // Case and trailing blanks are ignored, so "Words " matches; the wanted name must
        // therefore be given in lower case.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
        if (name == wanted) return true;
    }
    return false;
}

// The channel is given as 1 to 16 while events count from 0, hence the minus one.
bool TrackUsesChannel(const SmfTrack& track, int channel) {
    for (const SmfEvent& event : track.events)
        if (event.IsChannel() && event.Channel() == channel - 1 && event.Kind() == 0x90) return true;
    return false;
}

// Adds one syllable, reading its line markers; a syllable that is only a marker leaves
// the marker for the next one.
void AddSyllable(std::vector<RawSyllable>& out, uint32_t tick, std::string text, bool& nextStartsLine) {
    bool startsLine = nextStartsLine;
    // Several markers may stand together, as in CR, LF and a slash, and count as one line start.
    while (!text.empty() && (text.front() == '/' || text.front() == '\\' || text.front() == '\r' || text.front() == '\n')) {
        startsLine = true;
        text.erase(text.begin());
    }
    nextStartsLine = false;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) {
        nextStartsLine = true;
        text.pop_back();
    }
    // For a lone CR the loop above has set startsLine and emptied the text, so the flag is passed
    // on. An empty event likewise keeps a line start that was already pending.
    if (text.empty()) {
        nextStartsLine = nextStartsLine || startsLine;
        return;
    }
    // The first syllable of a part starts a line even without a marker.
    out.push_back({tick, std::move(text), startsLine || out.empty()});
}

}  // namespace

KarLyrics ExtractKarLyrics(const SmfFile& file, int part2Channel) {
    KarLyrics lyrics;
    bool haveLyricEvents = false;
    for (const SmfTrack& track : file.tracks)
        for (const SmfEvent& event : track.events)
            if (event.IsMeta() && event.data1 == kMetaLyric && !file.Payload(event).empty()) haveLyricEvents = true;

    for (const SmfTrack& track : file.tracks) {
        bool words = !haveLyricEvents && TrackNamed(file, track, "words");
        if (!haveLyricEvents && !words) continue;
        int part = haveLyricEvents && part2Channel != 0 && TrackUsesChannel(track, part2Channel) ? 1 : 0;
        // Reset for each track, so a marker at the end of one track cannot break a line in
        // another.
        bool nextStartsLine = false;
        for (const SmfEvent& event : track.events) {
            if (!event.IsMeta()) continue;
            std::string text(file.Payload(event));
            if (haveLyricEvents && event.data1 == kMetaLyric) {
                AddSyllable(lyrics.parts[part], event.tick, std::move(text), nextStartsLine);
            } else if (words && event.data1 == kMetaText) {
                if (!text.empty() && text.front() == '@') {
                    // "@T" with nothing after it is dropped, as are the other "@" headers.
                    if (text.size() > 2 && text[1] == 'T') lyrics.titles.push_back(text.substr(2));
                    continue;
                }
                AddSyllable(lyrics.parts[0], event.tick, std::move(text), nextStartsLine);
            }
        }
    }
    // Syllables were added track by track, so they need sorting by time; the stable sort keeps
    // file order for those on the same tick.
    for (auto& part : lyrics.parts)
        std::stable_sort(part.begin(), part.end(), [](const RawSyllable& a, const RawSyllable& b) { return a.tick < b.tick; });
    lyrics.source = haveLyricEvents ? "lyric events" : (lyrics.parts[0].empty() ? "none" : "Words track");
    return lyrics;
}

}  // namespace karvona
