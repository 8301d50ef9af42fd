// The demo arrangements: melody, lyrics, chords, bass and drums written out in code.
#include "demo_songs.h"

#include "karvo/text_codec.h"
#include "song_sketch.h"

namespace karvona {
namespace {

// Writes three songs as notes and lyric events into a SongSketch and returns the finished MIDI
// bytes with the options to pack them. A song function lays out lines of syllables, AddTune turns
// them into melody notes and lyrics at the same ticks, AddBand adds the accompaniment from bar 0,
// and Smf() comes last, once the sketch is complete. Positions are written in beats and become
// ticks through Beats(). Singing starts at beat 8 in the three songs, which leaves a two-bar
// introduction. MakeDemoSong picks the song by name.
constexpr int kChordChannel = 2, kBassChannel = 3, kDrumChannel = 10;

struct Syllable {
    double beats;       // length
    int note;           // MIDI note
    const char* text;   // UTF-8; a line's last syllable ends it
};

// Syllables follow one another from startBeat without gaps, so a rest can only stand between two
// lines.
struct Line {
    double startBeat;
    std::vector<Syllable> syllables;
};

// How a lyric line is stored in the file.
enum class LyricStyle { WordsTrack, LyricEventsUtf8, LyricEventsGbk };

void AddTune(SongSketch& sketch, int channel, const std::vector<Line>& lines, LyricStyle style) {
    for (size_t l = 0; l < lines.size(); ++l) {
        double beat = lines[l].startBeat;
        const auto& syllables = lines[l].syllables;
        for (size_t s = 0; s < syllables.size(); ++s) {
            uint32_t tick = sketch.Beats(beat);
            // The note sounds for 95% of its written length, so a repeated pitch is released
            // before it is struck again: a one-beat note stops at 0.95 and the next starts at 1.0.
            sketch.Note(channel, tick, sketch.Beats(syllables[s].beats * 0.95), syllables[s].note, 96);
            std::string text = syllables[s].text;
            if (style == LyricStyle::WordsTrack) {
                // Only the first syllable of a line carries a marker. With six lines, l = 0 and l
                // = 4 get the backslash and the others the slash.
                if (s == 0) text = (l % 4 == 0 ? "\\" : "/") + text;   // a paragraph every four lines
                sketch.Meta(tick, kMetaText, text, "Words");
            } else {
                // AddSyllable in kar_lyrics.cpp strips this CR and lets the next syllable in the
                // track start a line.
                if (s + 1 == syllables.size()) text += "\r";
                // Written in GBK, as such files come; the packer finds the encoding.
                if (style == LyricStyle::LyricEventsGbk) text = karvo::WideToAnsi(karvo::Utf8ToWide(text));
                // The lyric is filed under the melody's channel because ExtractKarLyrics tells the
                // parts apart by the channel of the notes in the lyric's own track.
                sketch.ChannelMeta(channel, tick, kMetaLyric, text);
            }
            // The full length is added here, not the shortened one, so the 5% gaps do not pull the
            // tune ahead of the band.
            beat += syllables[s].beats;
        }
    }
}

// One chord a bar: a triad on the piano, the root on the bass, and a plain beat.
void AddBand(SongSketch& sketch, const std::vector<int>& chordRoots, int beatsPerBar = 4) {
    sketch.Program(kChordChannel, 0).Program(kBassChannel, 33);
    for (size_t bar = 0; bar < chordRoots.size(); ++bar) {
        uint32_t start = sketch.Beats(bar * beatsPerBar);
        int root = chordRoots[bar];
        // A root counts semitones above C, and its sign carries the mode: 5 is F major, -2 is D
        // minor. C minor cannot be written this way, since -0 is 0.
        bool minor = root < 0;
        root = minor ? -root : root;
        // The chord stops a tenth of a beat before the bar ends, clear of the next one. Root 7
        // gives 55, 59 and 62, which is G, B and D; root -2 gives 50, 53 and 57, which is D, F and
        // A.
        for (int interval : {0, minor ? 3 : 4, 7}) sketch.Note(kChordChannel, start, sketch.Beats(beatsPerBar - 0.1), 48 + root + interval, 56);
        // The bass plays every second beat, an octave below the chord's root; in a bar of four
        // that is beats 0 and 2.
        for (int b = 0; b < beatsPerBar; b += 2) sketch.Note(kBassChannel, start + sketch.Beats(b), sketch.Beats(1.8), 36 + root, 80);
        for (int b = 0; b < beatsPerBar; ++b) {
            uint32_t at = start + sketch.Beats(b);
            // By the General MIDI drum map, the bass drum (36) falls on even beats and the snare
            // (38) on odd ones, with the closed hi-hat (42) on the beat and again, softer, half a
            // beat later.
            sketch.Note(kDrumChannel, at, sketch.Beats(0.25), b % 2 == 0 ? 36 : 38, 70);
            sketch.Note(kDrumChannel, at, sketch.Beats(0.25), 42, 45);
            sketch.Note(kDrumChannel, at + sketch.Beats(0.5), sketch.Beats(0.25), 42, 35);
        }
    }
}

DemoSong Twinkle() {
    SongSketch sketch;
    sketch.Tempo(0, 100).Meta(0, kMetaTrackName, "Twinkle, Twinkle, Little Star");
    // ExtractKarLyrics cuts off the two marker characters and keeps the rest as a title; this song
    // leaves options.title unset.
    sketch.Meta(0, kMetaText, "@TTwinkle, Twinkle, Little Star", "Words");
    sketch.Program(1, 73).TrackName(1, "Melody");
    const int C = 60, D = 62, E = 64, F = 65, G = 67, A = 69;
    // Notes and words are matched by index, so both lists need the same length. Seven notes make 6
    // x 1 + 2 = 8 beats, which is why lines starting 8 beats apart join without a rest.
    auto line = [](double start, std::vector<int> notes, std::vector<const char*> words) {
        Line l{start, {}};
        for (size_t i = 0; i < notes.size(); ++i) l.syllables.push_back({i + 1 == notes.size() ? 2.0 : 1.0, notes[i], words[i]});
        return l;
    };
    std::vector<Line> lines = {
        line(8, {C, C, G, G, A, A, G}, {"Twin", "kle ", "twin", "kle ", "lit", "tle ", "star,"}),
        line(16, {F, F, E, E, D, D, C}, {"How ", "I ", "won", "der ", "what ", "you ", "are!"}),
        line(24, {G, G, F, F, E, E, D}, {"Up ", "a", "bove ", "the ", "world ", "so ", "high,"}),
        line(32, {G, G, F, F, E, E, D}, {"Like ", "a ", "dia", "mond ", "in ", "the ", "sky."}),
        line(40, {C, C, G, G, A, A, G}, {"Twin", "kle ", "twin", "kle ", "lit", "tle ", "star,"}),
        line(48, {F, F, E, E, D, D, C}, {"How ", "I ", "won", "der ", "what ", "you ", "are!"}),
    };
    // The last line starts at beat 48 and ends at 56; the 15 bars of chords below run to beat 60
    // and close the song.
    AddTune(sketch, 1, lines, LyricStyle::WordsTrack);
    // C C | F C | F C | G C | C F | C G | C F | C G | C F | C G | C C | C
    AddBand(sketch, {0, 0, 0, 5, 0, 7, 0, 5, 0, 7, 0, 5, 0, 7, 0});
    PackOptions options;
    options.part1 = PartKind::Male;
    return {"twinkle", sketch.Smf(), options};
}

DemoSong Jasmine() {
    SongSketch sketch;
    sketch.Tempo(0, 72).Meta(0, kMetaTrackName, "Jasmine Flower");
    sketch.Program(1, 73).TrackName(1, "Melody");
    // In F: 5. = C4, 6. = D4, 1 = F4, 2 = G4, 3 = A4, 5 = C5, 6 = D5, 1' = F5.
    const int l5 = 60, l6 = 62, d1 = 65, d2 = 67, d3 = 69, d5 = 72, d6 = 74, h1 = 77;
    // Lines start 8 beats apart but are shorter than that, which leaves room to breathe: the first
    // is 8 x 0.5 + 2 = 6 beats and ends at 14, two beats before the next.
    std::vector<Line> lines = {
        {8, {{.5, d3, "好"}, {.5, d3, "一"}, {.5, d5, "朵"}, {.5, d6, "美"}, {.5, h1, "丽"}, {.5, h1, "的"}, {.5, d6, "茉"}, {.5, d5, "莉"}, {2, d5, "花"}}},
        {16, {{.5, d3, "好"}, {.5, d3, "一"}, {.5, d5, "朵"}, {.5, d6, "美"}, {.5, h1, "丽"}, {.5, h1, "的"}, {.5, d6, "茉"}, {.5, d5, "莉"}, {2, d5, "花"}}},
        {24, {{1, d5, "芬"}, {.5, d5, "芳"}, {.5, d5, "美"}, {.5, d3, "丽"}, {.5, d5, "满"}, {1, d6, "枝"}, {2, d5, "桠"}}},
        {32, {{1, d3, "又"}, {.5, d2, "香"}, {.5, d3, "又"}, {.5, d5, "白"}, {.5, d3, "人"}, {1, d2, "人"}, {2, d1, "夸"}}},
        {40, {{.5, d3, "让"}, {.5, d2, "我"}, {.5, d1, "来"}, {.5, d2, "将"}, {1, d3, "你"}, {1, d5, "摘"}, {2, d6, "下"}}},
        {48, {{1, d5, "送"}, {.5, d3, "给"}, {.5, d2, "别"}, {1, d3, "人"}, {2, d1, "家"}}},
        {56, {{.5, l6, "茉"}, {.5, d1, "莉"}, {1, d2, "花"}, {1, d3, "呀"}, {.5, d1, "茉"}, {.5, d2, "莉"}, {3, l5, "花"}}},
    };
    AddTune(sketch, 1, lines, LyricStyle::LyricEventsGbk);
    // The change sits on the tick where the last line begins, so a beat grows from 0.83 s to 1 s
    // exactly there and earlier times are untouched.
    sketch.Tempo(sketch.Beats(56), 60);   // the last line slows down
    // The 17 bars last 68 beats, while the tune ends at beat 63.
    AddBand(sketch, {5, 5, 5, -2, 5, -2, 5, 0, -2, 5, 0, 5, -2, 10, 0, 5, 5});
    PackOptions options;
    options.part1 = PartKind::Female;
    // There is no "@T" header in this file, so the title is given here, in UTF-8 although the
    // lyrics are in GBK.
    options.title = "茉莉花";
    return {"jasmine", sketch.Smf(), options};
}

DemoSong Tigers() {
    SongSketch sketch;
    sketch.Tempo(0, 116).Meta(0, kMetaTrackName, "Two Tigers");
    // Channel 5 is clear of the first voice on 1 and of the band on 2, 3 and 10.
    const int partTwoChannel = 5;
    sketch.Program(1, 80).TrackName(1, "Male").Program(partTwoChannel, 73).TrackName(partTwoChannel, "Female");
    // In G: the same round for both voices, the second an octave up and two bars later.
    auto round = [](double start, int octave, const std::vector<std::vector<const char*>>& words) {
        const int G = 55 + octave, A = 57 + octave, B = 59 + octave, C = 60 + octave, D = 62 + octave, E = 64 + octave, lowD = 50 + octave;
        // The four shapes hold the rhythm and pitches both voices share, with the text left blank.
        // Each is 8 beats long, so the lines of a voice follow without a rest.
        const std::vector<std::vector<Syllable>> shapes = {
            {{1, G, ""}, {1, A, ""}, {1, B, ""}, {1, G, ""}, {1, G, ""}, {1, A, ""}, {1, B, ""}, {1, G, ""}},
            {{1, B, ""}, {1, C, ""}, {2, D, ""}, {1, B, ""}, {1, C, ""}, {2, D, ""}},
            {{.5, D, ""}, {.5, E, ""}, {.5, D, ""}, {.5, C, ""}, {1, B, ""}, {1, G, ""}, {.5, D, ""}, {.5, E, ""}, {.5, D, ""}, {.5, C, ""}, {1, B, ""}, {1, G, ""}},
            {{1, G, ""}, {1, lowD, ""}, {2, G, ""}, {1, G, ""}, {1, lowD, ""}, {2, G, ""}},
        };
        std::vector<Line> lines;
        for (size_t l = 0; l < shapes.size(); ++l) {
            Line line{start + 8.0 * l, shapes[l]};
            // The index is not checked, so a word list must have 8, 6, 12 and 6 entries to fit the
            // shapes. Only pointers are copied; they stay valid after the word lists are gone
            // because they point to string literals.
            for (size_t s = 0; s < line.syllables.size(); ++s) line.syllables[s].text = words[l][s];
            lines.push_back(line);
        }
        return lines;
    };
    AddTune(sketch, 1, round(8, 0, {{"两", "只", "老", "虎", "两", "只", "老", "虎"}, {"跑", "得", "快", "跑", "得", "快"},
                                      {"一", "只", "没", "有", "眼", "睛", "一", "只", "没", "有", "尾", "巴"}, {"真", "奇", "怪", "真", "奇", "怪"}}),
            LyricStyle::LyricEventsUtf8);
    // Entering at beat 16, this voice sings its first line against the second line of the other
    // and ends at beat 48, eight beats after it.
    AddTune(sketch, partTwoChannel,
            round(16, 12, {{"Are ", "you ", "sleep", "ing, ", "are ", "you ", "sleep", "ing,"}, {"Bro", "ther ", "John, ", "Bro", "ther ", "John,"},
                           {"Morn", "ing ", "bells ", "are ", "ring", "ing, ", "morn", "ing ", "bells ", "are ", "ring", "ing,"},
                           {"Ding, ", "dang, ", "dong. ", "Ding, ", "dang, ", "dong."}}),
            LyricStyle::LyricEventsUtf8);
    // Thirteen bars of G major: holding one chord lets the two voices overlap at any line, and 52
    // beats cover the second voice to its end.
    AddBand(sketch, std::vector<int>(13, 7));
    PackOptions options;
    options.part1 = PartKind::Male;
    options.part2 = PartKind::Female;
    // Names the second melody's channel, so that lyric events in the track with its notes can go
    // to part 2.
    options.melody2 = partTwoChannel;
    options.title = "两只老虎";
    return {"tigers", sketch.Smf(), options};
}

}  // namespace

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. Its names must match the ones MakeDemoSong compares.
const std::vector<std::string>& DemoSongNames() {
    static const std::vector<std::string> names = {"twinkle", "jasmine", "tigers"};
    return names;
}

DemoSong MakeDemoSong(const std::string& name) {
    if (name == "twinkle") return Twinkle();
    if (name == "jasmine") return Jasmine();
    if (name == "tigers") return Tigers();
    // The empty name in this default value is what main tests before it prints the usage text.
    return {};
}

}  // namespace karvona
