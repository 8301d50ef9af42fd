// Building the lyric tables: syllable times and ends, rows, display windows, countdown
// beats, and the records themselves.
#include "lyrics/lyric_tables.h"

#include <algorithm>
#include <cstring>

#include "karvo/text_codec.h"
#include "lyrics/singer_level.h"

namespace karvona {
namespace {

// Turns a song's lyric source and melody into fixed-size byte records that Table hands out. Build
// clears everything, then BuildPart works in passes for each part: note range, syllable times and
// notes, end trimming, display windows, countdown beats, and last the records, with lines and
// syllables written once in milliseconds and once in lyric units. Order matters, since windows
// need the trimmed ends and beats need the sung ends. The note range also feeds TopNote and
// SingerKeyShift.
struct Syllable {
    int64_t start, end;   // lyric units
    bool derivedEnd;      // the file left the end to the engine
    int note;
    std::string utf16;
    int line;
};

struct Line {
    int firstSyllable, syllableCount;
    int row;
    bool chorus;
    int64_t sungStart, sungEnd, shownStart, shownEnd;
    uint32_t firstTick;
    std::string utf16;
};

// One millisecond is 1024 lyric units, so 1,500,000 microseconds become 1,536,000. Multiplying
// before dividing keeps the precision.
int64_t LyricAt(const TempoMap& tempo, uint64_t tick) { return tempo.TickToMicros(tick) * 1024 / 1000; }
int64_t LyricOfMicros(int64_t micros) { return micros * 1024 / 1000; }

// Low byte first, whatever the host's order. The low 32 bits are kept, so -1 is stored as four
// 0xFF bytes.
void Put32(std::vector<uint8_t>& table, size_t at, int64_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) table[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutText(std::vector<uint8_t>& table, size_t at, const std::string& utf16) {
    std::memcpy(table.data() + at, utf16.data(), utf16.size());   // the NUL after it is already 0
}

// The melody note of a syllable: the nearest note starting within the window (of notes
// starting together, the first), else the note sounding when it starts. Notes are in
// start order. Each search looks at a fixed number of notes after a binary search, since
// a song may start all of its notes within the same millisecond.
const MelodyNote* NoteFor(const std::vector<MelodyNote>& notes, int64_t startMicros) {
    constexpr int64_t kWindowMicros = kMelodyMatchWindow * 1000 / 1024;
    constexpr int kSoundingLookBack = 16;
    auto byStart = [](const MelodyNote& n, int64_t t) { return n.startMicros < t; };
    auto after = std::lower_bound(notes.begin(), notes.end(), startMicros, byStart);   // first at or after
    const MelodyNote* best = nullptr;
    // The latest earlier start sits just before the search result; the second search steps back to
    // the first note of that chord.
    if (after != notes.begin()) {
        int64_t before = (after - 1)->startMicros;   // the latest start before: its first note
        best = &*std::lower_bound(notes.begin(), after, before, byStart);
    }
    // Strictly nearer, so at equal distance the earlier note wins: starts 10 ms before and 10 ms
    // after give the one before.
    if (after != notes.end() && (best == nullptr || after->startMicros - startMicros < startMicros - best->startMicros))
        best = &*after;
    if (best != nullptr && std::llabs(best->startMicros - startMicros) <= kWindowMicros) return best;
    after = std::upper_bound(notes.begin(), notes.end(), startMicros,
                             [](int64_t t, const MelodyNote& n) { return t < n.startMicros; });
    // Walks back from the latest start, so of several notes still sounding the one begun last is
    // chosen. Ends are exclusive: a note ending at this very moment does not count.
    for (int k = 0; k < kSoundingLookBack && after != notes.begin(); ++k) {
        --after;
        if (startMicros < after->endMicros) return &*after;
    }
    return nullptr;
}

}  // namespace

void SongFacts::Clear() {
    m_loaded = false;
    m_kinds[0] = m_kinds[1] = PartKind::None;
    m_parts[0] = PartTables{};
    m_parts[1] = PartTables{};
}

void SongFacts::Build(const Song& song) {
    // BuildPart widens the range it finds in its output, so the old song's figures must go first.
    Clear();
    m_loaded = true;
    m_kinds[0] = song.meta.part1;
    m_kinds[1] = song.meta.part2;
    for (int part = 0; part < 2; ++part) BuildPart(song, part, m_parts[part]);
}

void SongFacts::BuildPart(const Song& song, int part, PartTables& out) {
    std::vector<MelodyNote> notes = song.MelodyNotes(part);
    for (const MelodyNote& note : notes) {
        out.highest = std::max<int>(out.highest, note.note);
        out.lowest = out.lowest < 0 ? note.note : std::min<int>(out.lowest, note.note);
    }
    // The range above is kept for a part with notes but no lyrics; its tables stay empty.
    if (!song.lyrics[part]) return;
    const LyricPartSource& source = *song.lyrics[part];
    const TempoMap& tempo = song.tempo;

    std::vector<Syllable> syllables;
    std::vector<Line> lines;
    std::vector<uint32_t> startTicks;
    for (const LyricLineSource& sourceLine : source.lines) {
        Line line{};
        line.firstSyllable = static_cast<int>(syllables.size());
        line.syllableCount = static_cast<int>(sourceLine.syllables.size());
        line.chorus = sourceLine.chorus;
        line.firstTick = sourceLine.syllables.front().startTick;
        // Starting from 2 puts the first line on row 1. A source row of 0 means the other row than
        // the line before: 0, 0, 2, 0 gives 1, 2, 2, 1.
        int previousRow = lines.empty() ? 2 : lines.back().row;
        line.row = sourceLine.row != 0 ? sourceLine.row : (previousRow == 1 ? 2 : 1);
        for (const LyricSyllableSource& s : sourceLine.syllables) {
            Syllable syllable{};
            syllable.start = LyricAt(tempo, s.startTick);
            syllable.derivedEnd = s.endTick == 0;
            syllable.end = syllable.derivedEnd ? -1 : LyricAt(tempo, s.endTick);
            const MelodyNote* note = NoteFor(notes, tempo.TickToMicros(s.startTick));
            syllable.note = note != nullptr ? note->note : -1;
            if (syllable.end < 0) {
                int64_t end = syllable.start + kSyllableLongest;
                // NoteFor may also return a note that began well before and is still sounding;
                // only one that starts near the syllable sets its end.
                if (note != nullptr && std::llabs(note->startMicros - tempo.TickToMicros(s.startTick)) <= kMelodyMatchWindow * 1000 / 1024)
                    end = std::min(end, LyricOfMicros(note->endMicros));
                syllable.end = end;   // the next syllable's start is applied below
            }
            syllable.utf16 = karvo::WideToUtf16Le(karvo::Utf8ToWide(s.text));
            syllable.line = static_cast<int>(lines.size());
            line.utf16 += syllable.utf16;
            syllables.push_back(std::move(syllable));
            startTicks.push_back(s.startTick);
        }
        lines.push_back(std::move(line));
    }
    for (size_t i = 0; i < syllables.size(); ++i) {
        // An end given by the file may overlap the next syllable; a derived one may not.
        if (syllables[i].derivedEnd && i + 1 < syllables.size()) syllables[i].end = std::min(syllables[i].end, syllables[i + 1].start);
        // No syllable is shorter than one unit, even if two start together.
        syllables[i].end = std::max(syllables[i].end, syllables[i].start + 1);
    }

    // Display windows: a line shows from its lead-in (but not before the previous line of
    // its row is sung) until the next line of its row shows.
    int64_t lastSungEnd[3] = {-1, -1, -1};
    for (Line& line : lines) {
        line.sungStart = syllables[line.firstSyllable].start;
        line.sungEnd = syllables[line.firstSyllable + line.syllableCount - 1].end;
        int64_t shown = std::max<int64_t>(0, line.sungStart - kLineLeadIn);
        if (lastSungEnd[line.row] >= 0) shown = std::max(shown, lastSungEnd[line.row] + 1);
        // If the row's previous line is sung past this line's start, the start wins, so no line
        // shows later than it is sung.
        line.shownStart = std::min(shown, line.sungStart);
        lastSungEnd[line.row] = line.sungEnd;
    }
    // A separate pass, because each end is taken from the shown start of a later line in the same
    // row.
    for (size_t i = 0; i < lines.size(); ++i) {
        Line& line = lines[i];
        line.shownEnd = line.sungEnd + kLastLineLinger;
        for (size_t j = i + 1; j < lines.size(); ++j)
            if (lines[j].row == line.row) {
                line.shownEnd = lines[j].shownStart - 1;
                break;
            }
        // Two lines of a row may show at the same moment, which would put this end one unit before
        // its start.
        line.shownEnd = std::max(line.shownEnd, line.shownStart);
    }

    // Countdown beats before the first line and after every gap of four beats or more.
    struct Beat {
        int64_t time;
        int count;
    };
    std::vector<Beat> beats;
    int ppq = tempo.Ppq();
    for (size_t i = 0; i < lines.size(); ++i) {
        int64_t firstTick = lines[i].firstTick;
        // The first line gets its countdown regardless. Later ones need the previous line sung by
        // four beats back: with 480 ticks a beat and a line at 9600, by tick 7680.
        if (i > 0) {
            int64_t fourBack = firstTick - 4LL * ppq;
            if (fourBack < 0 || LyricAt(tempo, static_cast<uint64_t>(fourBack)) < lines[i - 1].sungEnd) continue;
        }
        for (int count = 4; count >= 0; --count) {
            int64_t tick = firstTick - static_cast<int64_t>(count) * ppq;
            // Beats before the song are left out: a line at tick 960 with 480 per beat gets 2, 1
            // and 0 at ticks 0, 480 and 960.
            if (tick >= 0) beats.push_back({LyricAt(tempo, static_cast<uint64_t>(tick)), count});
        }
    }

    out.lineCount = static_cast<int>(lines.size());
    out.syllableCount = static_cast<int>(syllables.size());
    out.beatCount = static_cast<int>(beats.size());
    for (int units = 0; units < 2; ++units) {
        // Milliseconds are lyric units / 1024; ends stay after their starts either way.
        auto time = [&](int64_t lyric) { return units == 1 ? lyric : lyric / 1024; };
        std::vector<uint8_t>& lineTable = out.lines[units];
        lineTable.assign(lines.size() * kLineRecordBytes, 0);
        for (size_t i = 0; i < lines.size(); ++i) {
            size_t at = i * kLineRecordBytes;
            const Line& line = lines[i];
            Put32(lineTable, at + 0, static_cast<int64_t>(i));
            Put32(lineTable, at + 4, line.firstSyllable);
            Put32(lineTable, at + 8, line.syllableCount);
            PutText(lineTable, at + 128, line.utf16);
            Put32(lineTable, at + 380, line.chorus ? 1 : 0);
            Put32(lineTable, at + 384, line.row);
            Put32(lineTable, at + 388, time(line.shownStart));
            Put32(lineTable, at + 392, std::max(time(line.shownEnd), time(line.shownStart)));
        }
        std::vector<uint8_t>& syllableTable = out.syllables[units];
        syllableTable.assign(syllables.size() * kSyllableRecordBytes, 0);
        for (size_t i = 0; i < syllables.size(); ++i) {
            size_t at = i * kSyllableRecordBytes;
            const Syllable& syllable = syllables[i];
            Put32(syllableTable, at + 0, static_cast<int64_t>(i));
            Put32(syllableTable, at + 4, time(syllable.start));
            // Division can merge the two: 1024 to 2047 is 1 to 1 in milliseconds, so the end is
            // stored as 2.
            Put32(syllableTable, at + 8, std::max(time(syllable.end), time(syllable.start) + 1));
            Put32(syllableTable, at + 12, syllable.line);
            Put32(syllableTable, at + 16, syllable.note);
            PutText(syllableTable, at + 48, syllable.utf16);
        }
    }
    // Beats have a single table, in lyric units, which Table returns for either unit.
    out.beats.assign(beats.size() * kBeatRecordBytes, 0);
    for (size_t i = 0; i < beats.size(); ++i) {
        Put32(out.beats, i * kBeatRecordBytes, beats[i].time);
        Put32(out.beats, i * kBeatRecordBytes + 4, beats[i].count);
    }
}

// The result is never null: a bad part or an empty table gives a zeroed record with count 0.
// Pointers into the tables go stale at the next Build or Clear.
const uint8_t* SongFacts::Table(int part, TableKind kind, bool lyricUnits, int& count) const {
    static const uint8_t kEmpty[kLineRecordBytes] = {};
    count = 0;
    if (part < 0 || part > 1) return kEmpty;
    const PartTables& tables = m_parts[part];
    const std::vector<uint8_t>* table = nullptr;
    switch (kind) {
        case TableKind::Lines: table = &tables.lines[lyricUnits ? 1 : 0]; count = tables.lineCount; break;
        case TableKind::Syllables: table = &tables.syllables[lyricUnits ? 1 : 0]; count = tables.syllableCount; break;
        case TableKind::Beats: table = &tables.beats; count = tables.beatCount; break;
    }
    return count > 0 ? table->data() : kEmpty;
}

int SongFacts::MelodyType(int part) const {
    if (!m_loaded || part < 0 || part > 1) return 0;
    return static_cast<int>(m_kinds[part]);
}

int SongFacts::TopNote(int direction) const {
    const PartTables& melody = m_parts[0];
    if (!m_loaded || melody.highest < 0) return direction == 1 ? 72 : 48;
    // A melody on one note still gets a range: all 60 gives a top of 61 over a bottom of 60.
    if (direction == 1) return melody.highest > melody.lowest ? melody.highest : melody.lowest + 1;
    return melody.lowest;
}

int SongFacts::SingerKeyShift(int level, int sex) const {
    if (!m_loaded) return 0;
    bool male = sex == 1;
    // The reference is the part sung by the singer's sex, else part 1, moved an octave
    // when the part's sex is the other one.
    PartKind wanted = male ? PartKind::Male : PartKind::Female;
    // Part 2 is chosen only when it matches and part 1 does not; with no match part 1 is used.
    int part = m_kinds[1] == wanted && m_kinds[0] != wanted ? 1 : 0;
    int reference = m_parts[part].highest;
    if (reference < 0) return 0;
    if (m_kinds[part] == PartKind::Male && !male) reference += 12;
    if (m_kinds[part] == PartKind::Female && male) reference -= 12;
    int target = SingerLevelTopKey(level, sex) - 2 + kKeyToMidi;
    // At most half an octave either way: a target of 70 for a reference of 74 gives -4, while 60
    // would give -14 and becomes -6.
    return std::clamp(target - reference, -6, 6);
}

}  // namespace karvona
