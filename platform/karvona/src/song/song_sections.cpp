// Parsers and encoders of the META and LYRn sections.
#include "song/song_sections.h"

#include <charconv>
#include <string_view>

#include "karvo/text_codec.h"
#include "song/byte_view.h"
#include "song/kvs_format.h"

namespace karvona {
namespace {

// Converts the META and lyric sections between their stored bytes and the structures the engine
// uses. The parsers return nullopt at the first fault, so a caller never gets half a section.
// Lyric parsing runs through one ByteCursor, which refuses reads past the end, and measures each
// text with Utf16LengthOfUtf8. The encoders write the same layouts but check no limits themselves,
// so a section that breaks one is found only when it is parsed.
std::optional<PartKind> ParsePartKind(std::string_view value, bool allowNone) {
    if (value == "male") return PartKind::Male;
    if (value == "female") return PartKind::Female;
    if (value == "chorus") return PartKind::Chorus;
    if (allowNone && value == "none") return PartKind::None;
    return std::nullopt;
}

std::optional<int> ParseChannel(std::string_view value) {
    int channel = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), channel);
    // The whole value must be digits: "5x" stops early and an empty value is an error, so both are
    // refused.
    if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
    // Zero means no melody channel and must be let through before the range test below refuses it.
    if (channel == 0) return 0;
    // Channel 10 is the drum kit: it has no notes to sing.
    if (channel < 1 || channel > 16 || channel == 10) return std::nullopt;
    return channel;
}

void PutLe16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void PutLe32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

// The names match what ParsePartKind accepts, so the two must change together.
const char* PartKindName(PartKind kind) {
    switch (kind) {
        case PartKind::Male: return "male";
        case PartKind::Female: return "female";
        case PartKind::Chorus: return "chorus";
        default: return "none";
    }
}

std::optional<size_t> Utf16LengthOfUtf8(const std::string& text) {
    std::wstring wide = karvo::Utf8ToWide(text);
    // Text the decoder did not take in whole comes back with another size.
    if (karvo::WideToUtf8(wide).size() != text.size()) return std::nullopt;   // stopped early: ill-formed
    size_t units = 0;
    // Works for either width of wchar_t. A character above U+FFFF is two 16-bit units counted as 1
    // each, or one 32-bit unit counted as 2.
    for (wchar_t c : wide) units += static_cast<char32_t>(c) > 0xFFFF ? 2 : 1;
    return units;
}

std::optional<SongMeta> ParseMetaSection(const uint8_t* data, size_t length) {
    if (length > kMetaMaxBytes) return std::nullopt;
    std::string_view text(reinterpret_cast<const char*>(data), length);
    if (!Utf16LengthOfUtf8(std::string(text))) return std::nullopt;
    SongMeta meta;
    while (!text.empty()) {
        size_t lineEnd = text.find('\n');
        std::string_view line = text.substr(0, lineEnd);
        // A last line without a newline is still read; the empty view then ends the loop.
        text = lineEnd == std::string_view::npos ? std::string_view() : text.substr(lineEnd + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        // Only the first equals sign splits, so "title=a=b" gives the title "a=b". A line without
        // one refuses the section, even though unknown keys are skipped. When a key is repeated,
        // the last value wins.
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        std::string_view key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == "title") meta.title = value;
        else if (key == "artist") meta.artist = value;
        else if (key == "tool") meta.tool = value;
        else if (key == "part1" || key == "part2") {
            // Only the second part may be "none"; the first must name a singer.
            auto kind = ParsePartKind(value, key == "part2");
            if (!kind) return std::nullopt;
            (key == "part1" ? meta.part1 : meta.part2) = *kind;
        } else if (key == "melody1" || key == "melody2") {
            auto channel = ParseChannel(value);
            if (!channel) return std::nullopt;
            (key == "melody1" ? meta.melody1 : meta.melody2) = *channel;
        }
    }
    return meta;
}

// The parser ends a value at the newline, so no value may contain one. An empty tool is left out
// and parses back as empty.
std::string EncodeMetaSection(const SongMeta& meta) {
    std::string out;
    auto line = [&](const char* key, const std::string& value) { out += std::string(key) + "=" + value + "\n"; };
    line("title", meta.title);
    line("artist", meta.artist);
    line("part1", PartKindName(meta.part1));
    line("part2", PartKindName(meta.part2));
    line("melody1", std::to_string(meta.melody1));
    line("melody2", std::to_string(meta.melody2));
    if (!meta.tool.empty()) line("tool", meta.tool);
    return out;
}

std::optional<LyricPartSource> ParseLyricSection(const uint8_t* data, size_t length) {
    ByteCursor cursor(data, length);
    uint32_t lineCount = 0;
    // The count is capped before it sizes the reserve. Zero lines is a valid, empty part.
    if (!cursor.Le32(lineCount) || lineCount > kLyricMaxLines) return std::nullopt;
    LyricPartSource part;
    part.lines.reserve(lineCount);
    uint32_t previousStart = 0;   // syllables come in time order: the tables and their readers rely on it
    for (uint32_t i = 0; i < lineCount; ++i) {
        uint8_t row = 0, flags = 0;
        uint16_t syllableCount = 0;
        if (!cursor.U8(row) || !cursor.U8(flags) || !cursor.Le16(syllableCount)) return std::nullopt;
        if (row > 2 || syllableCount < 1 || syllableCount > kLyricMaxSyllablesPerLine) return std::nullopt;
        LyricLineSource line;
        line.row = row;
        line.chorus = (flags & 1) != 0;
        line.syllables.reserve(syllableCount);
        size_t lineUnits = 0;
        for (uint16_t s = 0; s < syllableCount; ++s) {
            LyricSyllableSource syllable;
            uint16_t textLength = 0;
            const uint8_t* text = nullptr;
            if (!cursor.Le32(syllable.startTick) || !cursor.Le32(syllable.endTick) || !cursor.Le16(textLength))
                return std::nullopt;
            if (textLength < 1 || textLength > kLyricMaxSyllableBytes || !cursor.Bytes(textLength, text))
                return std::nullopt;
            if (syllable.endTick != 0 && syllable.endTick <= syllable.startTick) return std::nullopt;
            // previousStart carries over from line to line, so the order holds across the whole
            // part. Equal starts are allowed.
            if (syllable.startTick < previousStart) return std::nullopt;
            previousStart = syllable.startTick;
            syllable.text.assign(reinterpret_cast<const char*>(text), textLength);
            auto units = Utf16LengthOfUtf8(syllable.text);
            // The byte limit alone is not enough: 32 ASCII letters fit in 96 bytes but exceed 31
            // units.
            if (!units || *units == 0 || *units > kSyllableTextMaxUnits) return std::nullopt;
            lineUnits += *units;
            line.syllables.push_back(std::move(syllable));
        }
        // Four syllables of 31 units make 124 and pass; a fifth makes 155 and the line is refused.
        if (lineUnits > kLineTextMaxUnits) return std::nullopt;
        part.lines.push_back(std::move(line));
    }
    // The writer's alignment padding lies outside the section length, so it does not count as
    // trailing bytes here.
    if (!cursor.AtEnd()) return std::nullopt;
    return part;
}

// One line holding the single syllable "la" takes 20 bytes: 4 for the line count, 4 for the line's
// fields, 10 for ticks and text length, 2 for the text.
std::string EncodeLyricSection(const LyricPartSource& part) {
    std::string out;
    PutLe32(out, static_cast<uint32_t>(part.lines.size()));
    for (const LyricLineSource& line : part.lines) {
        out.push_back(static_cast<char>(line.row));
        out.push_back(static_cast<char>(line.chorus ? 1 : 0));
        PutLe16(out, static_cast<uint16_t>(line.syllables.size()));
        for (const LyricSyllableSource& syllable : line.syllables) {
            PutLe32(out, syllable.startTick);
            PutLe32(out, syllable.endTick);
            PutLe16(out, static_cast<uint16_t>(syllable.text.size()));
            out += syllable.text;
        }
    }
    return out;
}

}  // namespace karvona
