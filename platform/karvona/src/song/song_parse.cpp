// The full parse of a song buffer into the engine's song.
#include <algorithm>

#include "song/kvs_checksum.h"
#include "song/kvs_format.h"
#include "song/song.h"

namespace karvona {
namespace {

// Turns a tested song buffer into a Song that can be played. ParseSong parses the sections into
// locals, moves them into the song, and only then calls BuildEvents and LyricsFitSong, which both
// need the tempo map in place. BuildEvents merges the channel events of the tracks into one timed
// list and records the last event's time. MelodyNotes later reads that list and that time to pair
// note-ons with their ends, so it gives nothing useful before a successful parse.
bool BuildEvents(Song& song) {
    struct Source {
        uint32_t tick;
        uint32_t order;
        const SmfEvent* event;
    };
    std::vector<Source> sources;
    sources.reserve(song.midi.EventCount());
    uint32_t order = 0;
    for (const SmfTrack& track : song.midi.tracks)
        for (const SmfEvent& event : track.events)
            if (event.IsChannel()) sources.push_back({event.tick, order++, &event});
    // Tracks are merged by tick; at one tick the earlier track plays first.
    std::stable_sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.tick < b.tick; });
    song.events.clear();
    song.events.reserve(sources.size());
    int64_t lastMicros = 0;
    for (const Source& source : sources) {
        // One second, 1,000,000 us, becomes 4,410,000 song ticks: 44,100 frames of 100 ticks each.
        int64_t micros = song.tempo.TickToMicros(source.tick);
        // Checked before the conversion: slow tempos over 2^32 ticks reach 2^56 us.
        if (micros + kSongTailMicros > kLongestSongMicros) return false;
        lastMicros = std::max(lastMicros, micros);
        const SmfEvent& e = *source.event;
        song.events.push_back({MicrosToSongTicks(micros), micros, e.status, e.data1, e.data2});
    }
    song.lastEventMicros = lastMicros;
    return true;
}

// Lyric ticks must map into lyric time as well, with room for the line that stays up
// 2 s after its last syllable.
bool LyricsFitSong(const Song& song) {
    for (const auto& part : song.lyrics) {
        if (!part) continue;
        for (const LyricLineSource& line : part->lines)
            for (const LyricSyllableSource& syllable : line.syllables) {
                // An end tick of 0 means it is still to be derived, so the start tick then stands
                // for the syllable.
                uint32_t last = std::max(syllable.startTick, syllable.endTick);
                if (song.tempo.TickToMicros(last) + kLyricTailMicros > kLongestSongMicros) return false;
            }
    }
    return true;
}

}  // namespace

std::vector<MelodyNote> Song::MelodyNotes(int part) const {
    std::vector<MelodyNote> notes;
    int channel = MelodyChannel(part);
    if (channel == 0) return notes;
    // For each note number, the index in notes of the one still sounding, or -1. Indices stay
    // valid when the vector grows, where pointers would not. The lookup by data1 relies on values
    // below 128.
    int sounding[128];
    std::fill(std::begin(sounding), std::end(sounding), -1);
    for (const TimedEvent& event : events) {
        // Channels count from 1 in the song and from 0 in the status byte: melody channel 3
        // matches a low nibble of 2.
        if ((event.status & 0x0F) != channel - 1) continue;
        int kind = event.status & 0xF0;
        bool on = kind == 0x90 && event.data2 > 0;
        bool off = kind == 0x80 || (kind == 0x90 && event.data2 == 0);
        if (!on && !off) continue;
        int64_t micros = event.micros;
        int& index = sounding[event.data1];
        // Note-ons for key 60 at 1000 and 1500 us and a note-off at 2000 give two notes, 1000 to
        // 1500 and 1500 to 2000. A note-off with nothing sounding changes nothing.
        if (index >= 0) {   // a repeated note-on ends the note before it
            notes[index].endMicros = micros;
            index = -1;
        }
        if (on) {
            index = static_cast<int>(notes.size());
            notes.push_back({micros, micros, event.data1, event.data2});
        }
    }
    // Notes never released last until the final channel event of the song.
    for (int index : sounding)
        if (index >= 0) notes[index].endMicros = std::max(notes[index].startMicros, lastEventMicros);
    return notes;
}

int ParseSong(const void* data, int64_t length, Song& song) {
    SectionLayout layout;
    int check = CheckSongBuffer(data, length, &layout);
    if (check != kSongIntact) return check;
    const auto* bytes = static_cast<const uint8_t*>(data);

    auto meta = ParseMetaSection(bytes + layout.meta.offset, layout.meta.length);
    if (!meta) return kSongBadContent;
    auto midi = ReadSmf(bytes + layout.midi.offset, layout.midi.length);
    if (!midi) return kSongBadContent;
    auto tempo = TempoMap::FromSmf(*midi);
    if (!tempo) return kSongBadContent;
    // Failures up to here leave the caller's song untouched. Later ones leave it partly filled, so
    // it may be used only when the result is 0. The tempo map is built before the MIDI file is
    // moved away.
    song = Song{};
    song.meta = std::move(*meta);
    song.midi = std::move(*midi);
    song.tempo = std::move(*tempo);
    const SectionSpan* lyricSpans[2] = {&layout.lyrics1, &layout.lyrics2};
    for (int part = 0; part < 2; ++part) {
        if (!lyricSpans[part]->present) continue;
        song.lyrics[part] = ParseLyricSection(bytes + lyricSpans[part]->offset, lyricSpans[part]->length);
        if (!song.lyrics[part]) return kSongBadContent;
    }
    if (!BuildEvents(song) || !LyricsFitSong(song)) return kSongBadContent;
    return kSongIntact;
}

}  // namespace karvona
