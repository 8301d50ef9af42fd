// What the catalogue learns from one song container and the optional settings file
// beside it ("NAME.ini" for "NAME.kvs"): title and singer from the song's META section,
// the class, language and singer's category from the settings file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace karvo::service {

// The song list's kinds of style and language, and the singer list's categories, as the
// player's pages ask for them.
enum StyleKind : int { kStyleNone = 0, kStyleLove = 3, kStyleFolk = 4, kStyleOld = 5, kStyleDance = 6, kStyleRap = 7, kStyleCampus = 8 };
enum LanguageKind : int { kLanguageMandarin = 12, kLanguageHokkien = 13, kLanguageCantonese = 14, kLanguageOther = 18 };
enum SingerCategory : int { kSingerOthers = 6 };

// Songs are a few hundred kilobytes; a larger file is not read (the engine's own cap).
inline constexpr int64_t kSongFileCap = 64 * 1024 * 1024;
// The name under which a song without an artist is listed.
inline constexpr const char* kUnknownSinger = "佚名";

struct SongFileInfo {
    std::string title;    // UTF-8; the file's name when the song has no title
    std::string singer;   // UTF-8
    int style = kStyleNone;
    int language = kLanguageOther;
    int singerCategory = kSingerOthers;
};

// The bytes of a song file that passes the engine's checks; none otherwise.
std::optional<std::string> ReadSongFile(const std::string& path);

// The song's catalogue entry; none when the file is not an intact song.
std::optional<SongFileInfo> ReadSongFileInfo(const std::string& path);

// The style, language and category a settings file value names ("民歌", "国语",
// "团体组合", or the kind's number); none for another text.
std::optional<int> StyleByName(const std::string& text);
std::optional<int> LanguageByName(const std::string& text);
std::optional<int> SingerCategoryByName(const std::string& text);

}  // namespace karvo::service
