// The song catalogue: every intact song container of the song folders, kept in the
// database with its singer, class, language and search keys, and the pages the song
// and singer lists ask for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace karvo::service {

// One song as the lists hand it out.
struct CatalogueSong {
    int64_t id = 0;
    std::string title;
    std::string initials;
    int characters = 0;
    int strokes = 0;
    int language = 0;
    int style = 0;
    int64_t singerId = 0;
    std::string singer;
    std::string singerInitials;
    int singerStrokes = 0;
};

struct CatalogueSinger {
    int64_t id = 0;
    std::string name;
};

template <typename Row>
struct ListPage {
    std::vector<Row> rows;
    uint32_t pages = 0;     // of the whole list at this page size
    uint32_t current = 0;   // the page asked for, from 1
};

// The song list's query kinds that are not a class or a language.
enum SongQueryKind : int { kSongsGoldenChart = 1, kSongsNew = 9, kSongsThisMonth = 10, kSongsByCharacters = 30,
                           kSongsByInitials = 31, kSongsBySinger = 32 };
enum SingerQueryKind : int { kSingersByInitials = 7, kSingersByStrokes = 8 };

// The largest page a client may ask for.
inline constexpr int kPageSizeCap = 100;

// "a-b" or "a-" (a range of counts); none for any other text.
struct CountRange {
    int low = 0;
    int high = 0;   // 0: no upper end
};
std::optional<CountRange> ParseCountRange(const std::string& text);

class Catalogue {
public:
    Catalogue(Database& database, std::vector<std::string> folders)
        : m_database(database), m_folders(std::move(folders)) {}

    // Brings the database in line with the folders: new and changed files are read,
    // missing ones marked absent (their rows stay, for song books and histories).
    // Returns the number of songs present.
    size_t Scan();

    ListPage<CatalogueSong> Songs(int kind, const std::string& keyword, int pageSize, int page);
    ListPage<CatalogueSinger> Singers(int kind, const std::string& keyword, int pageSize, int page);
    std::optional<CatalogueSong> Song(int64_t id);
    // The song's file bytes, when it is present and intact.
    std::optional<std::string> SongFile(int64_t id);

    const std::vector<std::string>& Folders() const { return m_folders; }

private:
    Database& m_database;
    const std::vector<std::string> m_folders;
};

// The columns every song query selects, in CatalogueSong order, and their reader.
extern const char* const kCatalogueSongColumns;
CatalogueSong ReadCatalogueSong(const Statement& row, int firstColumn = 0);

}  // namespace karvo::service
