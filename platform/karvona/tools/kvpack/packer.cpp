// PackMidi: from a karaoke MIDI file to a checked song container.
#include "packer.h"

#include <cctype>
#include <cstdio>
#include <optional>

#include "kar_lyrics.h"
#include "melody_detect.h"
#include "midi/tempo_map.h"
#include "song/kvs_format.h"
#include "song/kvs_writer.h"
#include "song/song.h"

namespace karvona {
namespace {

// Cuts the text at 511 characters plus the terminator, so a long lyric line quoted in an error is
// shortened rather than overrun. The arguments go straight to a printf-style call: each must match
// its conversion, and strings go in as c_str().
std::string Format(const char* format, auto... args) {
    char line[512];
    std::snprintf(line, sizeof line, format, args...);
    return line;
}

// Needs a line with at least one syllable, since front() and back() are read unchecked; BuildPart
// opens a line only when it is about to add a syllable. The syllables " Hel" and "lo " become
// "Hel" and "lo", while spaces inside the line stay because they separate words.
void TrimLineEdges(LyricLineSource& line) {
    auto& first = line.syllables.front().text;
    while (!first.empty() && std::isspace(static_cast<unsigned char>(first.front()))) first.erase(first.begin());
    auto& last = line.syllables.back().text;
    while (!last.empty() && std::isspace(static_cast<unsigned char>(last.back()))) last.pop_back();
    // Removes syllables emptied by the trimming as well as ones that arrived empty. That can leave
    // the line with none, which is why BuildPart drops empty lines afterwards.
    std::erase_if(line.syllables, [](const LyricSyllableSource& s) { return s.text.empty(); });
}

// Groups syllables into lines and checks every limit; an error names the line.
std::optional<LyricPartSource> BuildPart(const std::vector<RawSyllable>& raw, TextEncoding encoding, std::string& error) {
    LyricPartSource part;
    for (const RawSyllable& syllable : raw) {
        auto text = ToUtf8(syllable.bytes, encoding);
        if (!text) {
            error = Format("a syllable at tick %u is not valid %s", syllable.tick, EncodingName(encoding));
            return std::nullopt;
        }
        // The first syllable opens a line even when it is not marked as a line start, so back()
        // below has a line to return.
        if (syllable.startsLine || part.lines.empty()) part.lines.emplace_back();
        part.lines.back().syllables.push_back({syllable.tick, 0, *text});
    }
    // Trimming comes before the limit checks, so spaces at the edges of a line do not count
    // towards its length.
    for (LyricLineSource& line : part.lines) TrimLineEdges(line);
    // Blank lines go before the line count is checked, and the line numbers in the errors below
    // count only the lines that are kept, from 1.
    std::erase_if(part.lines, [](const LyricLineSource& line) { return line.syllables.empty(); });
    if (part.lines.size() > kLyricMaxLines) {
        error = Format("%zu lines; at most %u fit", part.lines.size(), kLyricMaxLines);
        return std::nullopt;
    }
    for (size_t i = 0; i < part.lines.size(); ++i) {
        const LyricLineSource& line = part.lines[i];
        std::string text;
        size_t units = 0;
        for (const LyricSyllableSource& s : line.syllables) {
            text += s.text;
            // A syllable is measured both in UTF-8 bytes and in UTF-16 units, and must meet both
            // limits: "é" takes two bytes but one unit.
            size_t syllableUnits = Utf16LengthOfUtf8(s.text).value_or(0);
            if (s.text.size() > kLyricMaxSyllableBytes || syllableUnits > kSyllableTextMaxUnits) {
                error = Format("line %zu: the syllable \"%s\" is longer than %zu characters", i + 1, s.text.c_str(), kSyllableTextMaxUnits);
                return std::nullopt;
            }
            units += syllableUnits;
        }
        if (line.syllables.size() > kLyricMaxSyllablesPerLine || units > kLineTextMaxUnits) {
            error = Format("line %zu is too long (%zu syllables, %zu characters; at most %u and %zu): \"%s\"", i + 1,
                           line.syllables.size(), units, kLyricMaxSyllablesPerLine, kLineTextMaxUnits, text.c_str());
            return std::nullopt;
        }
    }
    return part;
}

// One time per syllable in line order, flattened across the lines, which is the form FindMelody
// takes.
std::vector<int64_t> SyllableMicros(const LyricPartSource& part, const TempoMap& tempo) {
    std::vector<int64_t> times;
    for (const LyricLineSource& line : part.lines)
        for (const LyricSyllableSource& s : line.syllables) times.push_back(tempo.TickToMicros(s.startTick));
    return times;
}

// Returns the name as the raw bytes of the file; PackMidi converts it with the encoding chosen for
// the lyrics. Empty when there is no track or no name event.
std::string TrackZeroName(const SmfFile& file) {
    if (file.tracks.empty()) return {};
    for (const SmfEvent& e : file.tracks[0].events)
        if (e.IsMeta() && e.data1 == kMetaTrackName) return std::string(file.Payload(e));
    return {};
}

}  // namespace

// Works in a fixed order: read the MIDI, settle the encoding, build the lyric parts, choose a
// melody channel for each, then write the container and parse it back. Later steps need the
// earlier ones, as the melody search takes its times from the finished lyric lines.
PackResult PackMidi(const std::string& midiBytes, const PackOptions& options) {
    PackResult result;
    // Hands back the result with the report lines gathered so far, so a failed run still shows how
    // far it got; ok stays false.
    auto fail = [&](std::string error) {
        result.error = std::move(error);
        return result;
    };
    auto smf = ReadSmf(reinterpret_cast<const uint8_t*>(midiBytes.data()), midiBytes.size());
    if (!smf) return fail("not a Standard MIDI File of type 0 or 1 with PPQ timing, or over its limits");
    auto tempo = TempoMap::FromSmf(*smf);
    if (!tempo) return fail("the file sets a tempo of 0");
    result.report.push_back(Format("midi: type %d, %zu tracks, %d ticks a beat, %zu events", smf->format, smf->tracks.size(), smf->ppq, smf->EventCount()));

    KarLyrics kar = ExtractKarLyrics(*smf, options.melody2);
    TextEncoding encoding = options.encoding;
    if (encoding == TextEncoding::Auto) {
        // Titles and the syllables of both parts are judged together, so one encoding serves the
        // whole file and a single text that is not UTF-8 rules UTF-8 out for all of them.
        std::vector<std::string> texts = kar.titles;
        for (const auto& part : kar.parts)
            for (const RawSyllable& s : part) texts.push_back(s.bytes);
        encoding = DetectEncoding(texts);
    }
    result.report.push_back(Format("lyrics: %s, %zu + %zu syllables, %s", kar.source, kar.parts[0].size(), kar.parts[1].size(), EncodingName(encoding)));

    std::optional<LyricPartSource> parts[2];
    for (int p = 0; p < 2; ++p) {
        // A part without syllables stays nullopt. Below, that skips its melody search unless a
        // channel is forced, and passes a null pointer to the writer.
        if (kar.parts[p].empty()) continue;
        std::string error;
        parts[p] = BuildPart(kar.parts[p], encoding, error);
        if (!parts[p]) return fail(Format("part %d: %s", p + 1, error.c_str()));
    }

    SongMeta meta;
    meta.part1 = options.part1;
    meta.part2 = parts[1] && options.part2 == PartKind::None ? PartKind::Female : options.part2;
    std::vector<ChannelMove> moves;
    // Part 1's final channel. It keeps part 2's search off that channel and stops FreeChannel from
    // handing the same one out twice.
    int taken = 0;
    for (int p = 0; p < 2; ++p) {
        int forced = p == 0 ? options.melody : options.melody2;
        // A channel named by the user counts even for a part without lyrics; FindMelody then gets
        // an empty list of times.
        if (!parts[p] && forced == 0) continue;
        std::vector<int64_t> times = parts[p] ? SyllableMicros(*parts[p], *tempo) : std::vector<int64_t>{};
        auto choice = FindMelody(*smf, *tempo, times, forced, taken);
        if (!choice) return fail(Format("part %d: no monophonic melody meets half of the syllables; name it with --melody%s", p + 1, p == 0 ? "" : "2"));
        int channel = choice->channel;
        if (choice->shared) {
            // The move is only noted here and carried out by RewriteTracks. With the melody on a
            // shared channel 4 and channel 2 the lowest free one, the note is {track, 4, 2}, and 2
            // is what goes into the metadata.
            channel = FreeChannel(*smf, taken);
            if (channel == 0) return fail(Format("part %d: its melody shares channel %d and no channel is free", p + 1, choice->channel));
            moves.push_back({choice->track, choice->channel, channel});
        }
        taken = channel;
        (p == 0 ? meta.melody1 : meta.melody2) = channel;
        // The inner Format makes a temporary string that lives until this whole statement ends, so
        // its c_str() is still valid when the outer Format reads it. A match of 0.93 prints as
        // 93%.
        result.report.push_back(Format("part %d: %s, melody on channel %d%s, %d notes, %.0f%% of syllables on a note", p + 1,
                                       PartKindName(p == 0 ? meta.part1 : meta.part2), channel,
                                       choice->shared ? Format(" (moved from %d)", choice->channel).c_str() : "", choice->notes, 100 * choice->matched));
    }

    meta.title = options.title;
    // The title comes from the options, then the first lyric title, then the name of track 0. A
    // title that does not convert turns into an empty string, so the next source is tried.
    if (meta.title.empty() && !kar.titles.empty()) meta.title = ToUtf8(kar.titles.front(), encoding).value_or("");
    if (meta.title.empty()) meta.title = ToUtf8(TrackZeroName(*smf), encoding).value_or("");
    meta.artist = options.artist;
    meta.tool = "kvpack";
    // Written as type 1 even when the input was type 0, with the resolution unchanged so that
    // event ticks and syllable ticks keep the same meaning.
    std::string midi = WriteSmf(1, smf->ppq, RewriteTracks(*smf, moves));
    result.kvs = WriteSongKvs(meta, midi, parts[0] ? &*parts[0] : nullptr, parts[1] ? &*parts[1] : nullptr);

    Song check;
    // Parses the finished bytes before reporting success. If this fails, kvs is already filled, so
    // callers must go by ok and not by whether kvs is empty.
    int parsed = ParseSong(result.kvs.data(), static_cast<int64_t>(result.kvs.size()), check);
    if (parsed != 0) return fail(Format("the packed song does not parse (%d): the file is over the engine's limits", parsed));
    result.report.push_back(Format("song: \"%s\", %zu lines, %.1f s, %zu bytes", meta.title.c_str(),
                                   (parts[0] ? parts[0]->lines.size() : 0) + (parts[1] ? parts[1]->lines.size() : 0),
                                   check.lastEventMicros / 1e6, result.kvs.size()));
    result.ok = true;
    return result;
}

}  // namespace karvona
