// The lyric file: the document written as TinyXML prints it, and read back with every
// byte from outside checked before TinyXML parses it.

#include <climits>
#include <cstdio>
#include <memory>
#include <tinyxml.h>

#include "karvo/lyric/lyrics_data.h"
#include "karvo/outside_file.h"
#include "karvo/replace_file.h"
#include "karvo/text_codec.h"
#include "lyric_xml.h"
#include "xml_shape.h"

namespace {

constexpr const char* kDeclaration = "<?xml version='1.0' encoding='UTF-8'?>";

// ---- reading values ----

// Decimal as the format has always been read: leading blanks and a sign, digits up to
// the first other character, 0 without digits; out of range saturates.
int ReadDecimal(const char* text) {
    if (!text) return 0;
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) return static_cast<int>(-value < INT_MIN ? INT_MIN : -value);
    return static_cast<int>(value > INT_MAX ? INT_MAX : value);
}

// Unsigned hexadecimal with an optional "0x" (either case); out of range saturates.
LyricArgb ReadHex(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
    uint64_t value = 0;
    for (;; ++text) {
        int digit;
        if (*text >= '0' && *text <= '9') digit = *text - '0';
        else if (*text >= 'a' && *text <= 'f') digit = *text - 'a' + 10;
        else if (*text >= 'A' && *text <= 'F') digit = *text - 'A' + 10;
        else break;
        value = value * 16 + static_cast<uint64_t>(digit);
        if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;
    }
    return static_cast<LyricArgb>(value);
}

std::wstring ReadText(const TiXmlElement& element, const char* name) {
    const char* value = element.Attribute(name);
    return value ? karvo::Utf8ToWide(value) : std::wstring();
}

int ReadNumber(const TiXmlElement& element, const char* name) { return ReadDecimal(element.Attribute(name)); }

void ReadColorAttribute(const TiXmlElement& element, const char* name, LyricArgb& color) {
    if (const char* value = element.Attribute(name)) color = ReadHex(value);
}

bool Named(const TiXmlElement& element, const char* name) { return element.ValueStr() == name; }

template <class Visit>
void ForEachChild(const TiXmlElement& parent, const char* name, Visit visit) {
    for (const TiXmlElement* child = parent.FirstChildElement(); child; child = child->NextSiblingElement())
        if (Named(*child, name)) visit(*child);
}

LYRIC_COLOR ReadColor(const TiXmlElement& element) {
    LYRIC_COLOR color;
    color.Name = ReadText(element, "Name");
    ReadColorAttribute(element, "ClrsingIn", color.ClrsingIn);
    ReadColorAttribute(element, "ClrsingBor", color.ClrsingBor);
    ReadColorAttribute(element, "ClrsangIn", color.ClrsangIn);
    ReadColorAttribute(element, "ClrsangBor", color.ClrsangBor);
    return color;
}

CLyricTrack ReadLine(const TiXmlElement& element) {
    CLyricTrack line;
    line.Txt = ReadText(element, "Txt");
    line.ColorType = ReadText(element, "ColorType");
    line.TmBegin = ReadNumber(element, "TmBegin");
    line.TmEnd = ReadNumber(element, "TmEnd");
    ForEachChild(element, "LyricsScanTrack", [&](const TiXmlElement& syllable) {
        line.ScanTracks.emplace_back(ReadNumber(syllable, "TmBegin"), ReadNumber(syllable, "TmEnd"),
                                     ReadText(syllable, "Txt"));
    });
    return line;
}

CLyrics ReadPart(const TiXmlElement& element) {
    CLyrics part;
    part.ColorType = ReadText(element, "ColorType");
    // Channels go where they stand; their Index attribute is not trusted.
    ForEachChild(element, "Channel", [&](const TiXmlElement& channelElement) {
        LyricsChannel channel;
        ForEachChild(channelElement, "LyricsTracks", [&](const TiXmlElement& line) { channel.Tracks.push_back(ReadLine(line)); });
        part.Channels.push_back(std::move(channel));
    });
    ForEachChild(element, "PlayCount", [&](const TiXmlElement& beat) {
        part.PlayCounts.emplace_back(0, ReadNumber(beat, "TmEnd"), ReadNumber(beat, "BeatCount"));
    });
    return part;
}

// What reading a file in text mode made of its line ends, which TinyXML's own file
// reading also does: CR LF and lone CR become LF.
std::string NormalizeLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// ---- writing values ----

std::string Utf8(const std::wstring& text) { return karvo::WideToUtf8(text); }

std::string Hex(LyricArgb value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%x", value);
    return buffer;
}

std::unique_ptr<TiXmlElement> ColorElement(const LYRIC_COLOR& color) {
    auto element = std::make_unique<TiXmlElement>("LyricsColor");
    element->SetAttribute("Name", Utf8(color.Name));
    element->SetAttribute("ClrsingBor", Hex(color.ClrsingBor));
    element->SetAttribute("ClrsingIn", Hex(color.ClrsingIn));
    element->SetAttribute("ClrsangBor", Hex(color.ClrsangBor));
    element->SetAttribute("ClrsangIn", Hex(color.ClrsangIn));
    return element;
}

std::unique_ptr<TiXmlElement> LineElement(const CLyricTrack& line) {
    auto element = std::make_unique<TiXmlElement>("LyricsTracks");
    element->SetAttribute("Txt", Utf8(line.Txt));
    element->SetAttribute("TmBegin", line.TmBegin);
    element->SetAttribute("TmEnd", line.TmEnd);
    for (const CLyricsScanTrack& syllable : line.ScanTracks) {
        auto child = std::make_unique<TiXmlElement>("LyricsScanTrack");
        child->SetAttribute("Txt", Utf8(syllable.Txt));
        child->SetAttribute("TmBegin", syllable.TmBegin);
        child->SetAttribute("TmEnd", syllable.TmEnd);
        element->LinkEndChild(child.release());
    }
    // The line's colour set is written after its syllables, as the format always had it.
    element->SetAttribute("ColorType", Utf8(line.ColorType));
    return element;
}

std::unique_ptr<TiXmlElement> PartElement(const CLyrics& part) {
    auto element = std::make_unique<TiXmlElement>("Lyrics");
    element->SetAttribute("ColorType", Utf8(part.ColorType));
    int index = 0;
    for (const LyricsChannel& channel : part.Channels) {
        auto channelElement = std::make_unique<TiXmlElement>("Channel");
        channelElement->SetAttribute("Index", index++);
        for (const CLyricTrack& line : channel.Tracks) channelElement->LinkEndChild(LineElement(line).release());
        element->LinkEndChild(channelElement.release());
    }
    for (const CPlayCount& beat : part.PlayCounts) {
        auto beatElement = std::make_unique<TiXmlElement>("PlayCount");
        beatElement->SetAttribute("BeatCount", beat.BeatCount);
        beatElement->SetAttribute("TmEnd", beat.TmEnd);
        element->LinkEndChild(beatElement.release());
    }
    return element;
}

}  // namespace

std::string LyricXmlText(const CLyricsData& document) {
    TiXmlDocument xml;
    xml.Parse(kDeclaration);
    auto root = std::make_unique<TiXmlElement>("LyricsData");
    root->SetAttribute("SongName", Utf8(document.SongName));
    root->SetAttribute("SingerName", Utf8(document.SingerName));
    for (const auto& entry : document.Colors) root->LinkEndChild(ColorElement(entry.second).release());
    for (const CLyrics& part : document.Parts) root->LinkEndChild(PartElement(part).release());
    xml.LinkEndChild(root.release());

    // TinyXML prints to a stream with LF line ends; the file has always had CR LF.
    char* printed = nullptr;
    size_t printedSize = 0;
    FILE* stream = ::open_memstream(&printed, &printedSize);
    if (!stream) return {};
    xml.Print(stream, 0);
    std::fclose(stream);
    std::string text;
    text.reserve(printedSize + printedSize / 16);
    for (size_t i = 0; i < printedSize; ++i) {
        if (printed[i] == '\n') text.push_back('\r');
        text.push_back(printed[i]);
    }
    std::free(printed);
    return text;
}

bool ReadLyricXml(std::string_view text, CLyricsData& document) {
    // The format nests five deep and has a handful of attributes an element; a song has a
    // few thousand elements.
    if (text.size() > kLyricFileCap || !IsPlainXml(text, XmlShapeLimits{})) return false;
    const std::string normalized = NormalizeLineEnds(text);
    TiXmlDocument xml;
    // Every byte was checked to be UTF-8, whatever the declaration names.
    xml.Parse(normalized.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (xml.Error()) return false;
    const TiXmlElement* root = xml.FirstChildElement();
    if (!root) return false;

    ForEachChild(*root, "LyricsColor", [&](const TiXmlElement& element) {
        LYRIC_COLOR color = ReadColor(element);
        document.Colors.insert_or_assign(color.Name, color);
    });
    ForEachChild(*root, "Lyrics", [&](const TiXmlElement& element) { document.Parts.push_back(ReadPart(element)); });
    document.SongName = ReadText(*root, "SongName");
    document.SingerName = ReadText(*root, "SingerName");
    return true;
}

bool CLyricsData::SaveFile(const std::wstring& path) const {
    const std::string target = karvo::WideToUtf8(path);
    if (target.empty()) return false;
    const std::string text = LyricXmlText(*this);
    if (text.empty()) return false;
    // Whole or not at all, so a failed write leaves the old file.
    return karvo::ReplaceFileWhole(target, text, karvo::FileFlush::Cached);
}

bool CLyricsData::LoadFile(const std::wstring& path) {
    // Only a regular file within the cap, and a pipe never holds the reader.
    const std::optional<std::string> bytes = karvo::ReadOutsideFile(karvo::WideToUtf8(path), kLyricFileCap);
    return bytes && ReadLyricXml(*bytes, *this);
}
