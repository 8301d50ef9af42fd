/*
 * Turns a song container into a catalogue entry or into its checked bytes. Both readers load the
 * whole file and give up unless the engine's check finds it intact. For an entry, the META section
 * then supplies title and artist, defaults fill the rest, and the settings file beside the song is
 * applied on top, so its values win. Names in that file are looked up in three fixed tables. No
 * state is kept between calls, and failure shows as an empty optional.
 */
#include "catalogue/song_file_info.h"

#include <cstring>
#include <filesystem>
#include <sstream>

#include "catalogue/title_keys.h"
#include "core/local_file.h"
#include "song/kvs_checksum.h"
#include "song/kvs_format.h"
#include "song/song_sections.h"

namespace karvo::service {
namespace {

// A settings file beside a song is a few lines; a larger one is not ours.
constexpr size_t kSettingsFileCap = 4096;

struct NamedKind {
    const char* name;
    int kind;
};

constexpr NamedKind kStyles[] = {{"情歌", kStyleLove}, {"民歌", kStyleFolk}, {"怀旧", kStyleOld},
                                 {"舞曲", kStyleDance}, {"RAP", kStyleRap}, {"校园", kStyleCampus}};
// Two names may share one kind: "闽南语" and "台语" both give kLanguageHokkien, so either spelling
// lands in the same list.
constexpr NamedKind kLanguages[] = {{"国语", kLanguageMandarin}, {"闽南语", kLanguageHokkien},
                                    {"台语", kLanguageHokkien},   {"粤语", kLanguageCantonese},
                                    {"其他", kLanguageOther}};
constexpr NamedKind kSingerCategories[] = {{"大陆男歌手", 1}, {"大陆女歌手", 2}, {"港台男歌手", 3},
                                           {"港台女歌手", 4}, {"团体组合", 5},   {"组合", 5},
                                           {"其他", kSingerOthers}};

template <size_t N>
std::optional<int> KindByName(const NamedKind (&table)[N], const std::string& text) {
    // The number is compared as text, not parsed: for Mandarin "国语" and "12" match, while "012" or
    // "12 " do not. Callers therefore pass trimmed values.
    for (const NamedKind& entry : table) {
        if (text == entry.name || text == std::to_string(entry.kind)) return entry.kind;
    }
    return std::nullopt;
}

std::string Trimmed(std::string text) {
    const char* blanks = " \t\r";
    text.erase(0, text.find_first_not_of(blanks));
    // For text of blanks alone the line above has already erased everything; here npos + 1 wraps
    // to 0, and erasing from 0 is valid on an empty string.
    text.erase(text.find_last_not_of(blanks) + 1);
    return text;
}

// "key=value" lines; '#' starts a comment line.
void ApplySettingsFile(const std::string& path, SongFileInfo& info) {
    std::optional<std::string> text = ReadWholeFile(path, kSettingsFileCap);
    if (!text) return;
    std::istringstream lines(*text);
    for (std::string line; std::getline(lines, line);) {
        // The first '=' splits the line, so "artist = A=B" gives the key "artist" and the value
        // "A=B".
        const size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
        const std::string key = Trimmed(line.substr(0, equals));
        const std::string value = Trimmed(line.substr(equals + 1));
        // An empty artist keeps the singer from META, and an unknown class, language or category
        // name keeps the value already in info. When a key is repeated, the last usable line wins.
        if (key == "artist" && !value.empty()) info.singer = value;
        else if (key == "class") info.style = StyleByName(value).value_or(info.style);
        else if (key == "language") info.language = LanguageByName(value).value_or(info.language);
        else if (key == "singer-class") info.singerCategory = SingerCategoryByName(value).value_or(info.singerCategory);
    }
}

}  // namespace

std::optional<int> StyleByName(const std::string& text) { return KindByName(kStyles, text); }
std::optional<int> LanguageByName(const std::string& text) { return KindByName(kLanguages, text); }
std::optional<int> SingerCategoryByName(const std::string& text) { return KindByName(kSingerCategories, text); }

std::optional<std::string> ReadSongFile(const std::string& path) {
    std::optional<std::string> bytes = ReadWholeFile(path, static_cast<size_t>(kSongFileCap));
    if (!bytes || karvona::CheckSongBuffer(bytes->data(), static_cast<int64_t>(bytes->size())) != karvona::kSongIntact)
        return std::nullopt;
    return bytes;
}

std::optional<SongFileInfo> ReadSongFileInfo(const std::string& path) {
    std::optional<std::string> bytes = ReadWholeFile(path, static_cast<size_t>(kSongFileCap));
    if (!bytes) return std::nullopt;
    karvona::SectionLayout layout;
    // The check has to come before the parse, because it is handed the layout whose offset and
    // length locate the META section.
    if (karvona::CheckSongBuffer(bytes->data(), static_cast<int64_t>(bytes->size()), &layout) != karvona::kSongIntact ||
        !layout.meta.present)
        return std::nullopt;
    std::optional<karvona::SongMeta> meta = karvona::ParseMetaSection(
        reinterpret_cast<const uint8_t*>(bytes->data()) + layout.meta.offset, layout.meta.length);
    if (!meta) return std::nullopt;

    const std::filesystem::path file(path);
    SongFileInfo info;
    // The stem drops just the last extension: "a.b.kvs" is listed as "a.b".
    info.title = meta->title.empty() ? file.stem().string() : meta->title;
    info.singer = meta->artist;
    // Without a settings file a title in Chinese is taken for Mandarin.
    info.language = HasChineseCharacter(info.title) ? kLanguageMandarin : kLanguageOther;
    std::filesystem::path settings = file;
    settings.replace_extension(".ini");
    ApplySettingsFile(settings.string(), info);
    // Tested after the settings file, which may have named the singer that META lacks.
    if (info.singer.empty()) info.singer = kUnknownSinger;
    return info;
}

}  // namespace karvo::service
