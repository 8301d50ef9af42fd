/*
 * Keeps the songs and singers tables in line with the song folders and answers the song and singer
 * lists from them. Scan compares the files found with the rows marked present, reads the new or
 * changed ones and marks the missing ones as not present. Songs and Singers turn a kind and a
 * keyword into a Query, which RunPage counts and then reads one page of. Song and SongFile look up
 * a single id. A keyword is checked first and reaches the database as a bound value, while the SQL
 * text itself is put together from constants and numbers.
 */
#include "catalogue/catalogue.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <chrono>
#include <cstdio>
#include <map>

#include "catalogue/song_file_info.h"
#include "catalogue/title_keys.h"
#include "core/service_log.h"
#include "store/accounts.h"

namespace karvo::service {

// ReadCatalogueSong reads these columns by position, so the two must change together. A query
// using them has to name songs s and singers g.
const char* const kCatalogueSongColumns =
    "s.id, s.title, s.initials, s.characters, s.strokes, s.language, s.style, g.id, g.name, g.initials, g.strokes";

// first is the index of s.id in the row, so a query can put columns of its own ahead: with first =
// 2 the singer's strokes come from column 12.
CatalogueSong ReadCatalogueSong(const Statement& row, int first) {
    CatalogueSong song;
    song.id = row.Int(first + 0);
    song.title = row.Text(first + 1);
    song.initials = row.Text(first + 2);
    song.characters = static_cast<int>(row.Int(first + 3));
    song.strokes = static_cast<int>(row.Int(first + 4));
    song.language = static_cast<int>(row.Int(first + 5));
    song.style = static_cast<int>(row.Int(first + 6));
    song.singerId = row.Int(first + 7);
    song.singer = row.Text(first + 8);
    song.singerInitials = row.Text(first + 9);
    song.singerStrokes = static_cast<int>(row.Int(first + 10));
    return song;
}

namespace {

namespace fs = std::filesystem;

bool IsSongFileName(const fs::path& path) {
    std::string extension = path.extension().string();
    // Lower-cased so that "A.KVS" counts too. The lambda takes unsigned char because tolower is
    // undefined for negative values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".kvs";
}

// Counts from the file clock's own epoch, so the result is meant for comparing with other results
// of this function, not as a calendar time.
int64_t ModifiedSeconds(const fs::path& path) {
    std::error_code error;
    const auto time = fs::last_write_time(path, error);
    if (error) return 0;
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

// A difference in either field makes Scan read the song again.
struct FileStamp {
    int64_t size = 0;
    int64_t modified = 0;   // the later of the song's and its settings file's times
};

// Initials from a search page: only letters and digits, upper case; none for anything
// else (so nothing of the text reaches a pattern).
std::optional<std::string> SearchInitials(const std::string& text) {
    // No value here makes the caller answer with an empty list. Accepted text is upper-cased:
    // "ab1" becomes "AB1".
    if (text.empty() || text.size() > 32) return std::nullopt;
    std::string initials;
    for (unsigned char c : text) {
        if (!std::isalnum(c)) return std::nullopt;
        initials.push_back(static_cast<char>(std::toupper(c)));
    }
    return initials;
}

std::optional<int64_t> PositiveId(const std::string& text) {
    // Eighteen digits fit an int64_t, so the sum below cannot overflow. Signs and spaces are
    // refused, "007" gives 7, and "0" gives no value.
    if (text.empty() || text.size() > 18) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value > 0 ? std::optional<int64_t>(value) : std::nullopt;
}

// A condition and the values of its parameters, and the order of the rows.
struct Query {
    // Needs one ? for each entry of numbers, in the same order, and the ? for text after them. It
    // must not be empty, because RunPage puts it straight after WHERE.
    std::string where;
    std::vector<int64_t> numbers;
    std::optional<std::string> text;   // bound after the numbers
    std::string order;
};

// Counts the matching rows first, then reads the one page asked for. A page past the end still
// reports the number of pages, but has no rows; a page below 1 returns before the database is
// asked.
template <typename Row, typename ReadRow>
ListPage<Row> RunPage(Database& database, const std::string& from, const Query& query, int pageSize, int page,
                  const std::string& columns, ReadRow readRow) {
    ListPage<Row> result;
    result.current = static_cast<uint32_t>(page);
    pageSize = std::clamp(pageSize, 1, kPageSizeCap);
    if (page < 1) return result;
    // Returns the next free index, which is where LIMIT and OFFSET go in the second statement.
    auto bind = [&](Statement& statement) {
        int index = 1;
        for (int64_t number : query.numbers) statement.Bind(index++, number);
        if (query.text) statement.Bind(index++, *query.text);
        return index;
    };
    database.Read([&](Connection& db) {
        Statement count = db.Prepare("SELECT COUNT(*) " + from + " WHERE " + query.where);
        bind(count);
        if (!count.Step()) return;
        const int64_t total = count.Int(0);
        // Rounds up: 303 songs at 12 a page give (303 + 11) / 12 = 26 pages. No matches give 0
        // pages, so page 1 already ends at the next check.
        result.pages = static_cast<uint32_t>((total + pageSize - 1) / pageSize);
        if (page > static_cast<int64_t>(result.pages)) return;
        Statement rows = db.Prepare("SELECT " + columns + " " + from + " WHERE " + query.where + " ORDER BY " +
                                    query.order + " LIMIT ? OFFSET ?");
        const int index = bind(rows);
        // Page 3 at 12 a page skips 24 rows.
        rows.Bind(index, pageSize).Bind(index + 1, static_cast<int64_t>(page - 1) * pageSize);
        while (rows.Step()) result.rows.push_back(readRow(rows));
    });
    return result;
}

// Counts the starts of the song in the outer query's s. The id is cast because song_id is compared
// as text, and %s takes a further condition on t.
const char* const kSongStarts = "(SELECT COUNT(*) FROM song_starts t WHERE t.song_id = CAST(s.id AS TEXT)%s)";

std::string StartsCount(const char* extra) {
    char text[256];
    // A %s inside extra is copied as it stands, since extra is an argument and not the format. The
    // result is cut at 255 characters, so extra has to stay short.
    std::snprintf(text, sizeof text, kSongStarts, extra);
    return text;
}

}  // namespace

// "3-5" gives 3 to 5, and "8-" gives low 8 and high 0, which means no upper limit. Since
// PositiveId refuses "0", a high of 0 can come only from an empty upper part. "-5", "5-3" and
// anything above 1000 give no value.
std::optional<CountRange> ParseCountRange(const std::string& text) {
    const size_t dash = text.find('-');
    if (dash == std::string::npos || dash == 0 || text.size() > 12) return std::nullopt;
    std::optional<int64_t> low = PositiveId(text.substr(0, dash));
    const std::string upper = text.substr(dash + 1);
    std::optional<int64_t> high = upper.empty() ? std::optional<int64_t>(0) : PositiveId(upper);
    if (!low || !high || (*high != 0 && *high < *low) || *low > 1000 || *high > 1000) return std::nullopt;
    return CountRange{static_cast<int>(*low), static_cast<int>(*high)};
}

// Works on two maps keyed by path: files holds what is in the folders, known what the database has
// as present. Each song confirmed or stored is taken out of known, so what remains at the end has
// to be marked as gone. Returns the number of songs confirmed or stored.
size_t Catalogue::Scan() {
    std::map<std::string, FileStamp> files;
    for (const std::string& folder : m_folders) {
        // With the error code a folder that cannot be opened gives an empty loop instead of an
        // exception; its songs then count as gone.
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
            std::error_code fileError;
            if (!entry.is_regular_file(fileError) || !IsSongFileName(entry.path())) continue;
            // The absolute path is the song's identity, here and in the path column, so a folder
            // listed twice does not double its songs.
            const fs::path path = fs::absolute(entry.path(), fileError);
            FileStamp stamp;
            stamp.size = static_cast<int64_t>(entry.file_size(fileError));
            fs::path settings = path;
            settings.replace_extension(".ini");
            // The .ini beside the song counts as well, so saving it later gets the song read again
            // though the song file itself is unchanged.
            stamp.modified = std::max(ModifiedSeconds(path), ModifiedSeconds(settings));
            files[path.string()] = stamp;
        }
    }

    std::map<std::string, FileStamp> known;   // present songs as the database has them
    // A song marked gone earlier is not loaded here, so when its file returns it is treated as new
    // and the insert below revives its old row.
    m_database.Read([&](Connection& db) {
        Statement rows = db.Prepare("SELECT path, size, mtime FROM songs WHERE present = 1");
        while (rows.Step()) known[rows.Text(0)] = FileStamp{rows.Int(1), rows.Int(2)};
    });

    size_t present = 0;
    for (const auto& file : files) {
        const std::string& path = file.first;
        const FileStamp& stamp = file.second;
        auto found = known.find(path);
        // Unchanged songs end here, without opening the file or writing to the database, which
        // keeps repeated scans cheap.
        if (found != known.end() && found->second.size == stamp.size && found->second.modified == stamp.modified) {
            known.erase(found);
            ++present;
            continue;
        }
        std::optional<SongFileInfo> info = ReadSongFileInfo(path);
        if (!info) {
            Log().Info("catalogue: %s is not an intact song, left out", path.c_str());
            // A song that was known stays in known, so it is marked as gone below. The file is
            // tried again at the next scan.
            continue;
        }
        const TitleKeys title = ComputeTitleKeys(info->title);
        const TitleKeys singer = ComputeTitleKeys(info->singer);
        const bool stored = m_database.Write([&](Connection& db) {
            // The singer goes first because the song's insert looks up singer_id by name. For a
            // known singer only the category is renewed: initials and strokes come from the name,
            // which is the same.
            Statement addSinger = db.Prepare(
                "INSERT INTO singers (name, category, initials, strokes) VALUES (?, ?, ?, ?) "
                "ON CONFLICT(name) DO UPDATE SET category = excluded.category");
            addSinger.Bind(1, info->singer).Bind(2, info->singerCategory).Bind(3, singer.initials);
            if (!addSinger.Bind(4, singer.firstStrokes).Run()) return false;
            // A known path keeps its row and id and gets the new values. added_at is left out of
            // the update, so a changed or returning song does not move up in the list of new
            // songs.
            Statement song = db.Prepare(
                "INSERT INTO songs (path, size, mtime, present, title, singer_id, language, style, initials, "
                "characters, strokes, added_at) VALUES (?, ?, ?, 1, ?, (SELECT id FROM singers WHERE name = ?), ?, ?, "
                "?, ?, ?, ?) ON CONFLICT(path) DO UPDATE SET size = excluded.size, mtime = excluded.mtime, "
                "present = 1, title = excluded.title, singer_id = excluded.singer_id, language = excluded.language, "
                "style = excluded.style, initials = excluded.initials, characters = excluded.characters, "
                "strokes = excluded.strokes");
            song.Bind(1, path).Bind(2, stamp.size).Bind(3, stamp.modified).Bind(4, info->title).Bind(5, info->singer);
            song.Bind(6, info->language).Bind(7, info->style).Bind(8, title.initials).Bind(9, title.characters);
            return song.Bind(10, title.firstStrokes).Bind(11, NowSeconds()).Run();
        });
        if (stored) {
            Log().Info("catalogue: %s by %s (%s)", info->title.c_str(), info->singer.c_str(), title.initials.c_str());
            known.erase(path);
            ++present;
        }
    }
    // What is left of the known songs is gone from the folders (or no longer intact).
    if (!known.empty()) {
        // Rows are marked, not deleted, so a song's id still leads to its title and singer through
        // Song.
        m_database.Write([&](Connection& db) {
            for (const auto& entry : known) {
                if (!db.Prepare("UPDATE songs SET present = 0 WHERE path = ?").Bind(1, entry.first).Run()) return false;
                Log().Info("catalogue: %s is gone", entry.first.c_str());
            }
            return true;
        });
    }
    return present;
}

// Each case adds its condition and, where needed, its own order to the query for present songs. An
// unknown kind or a keyword that does not parse returns an empty list without asking the database.
ListPage<CatalogueSong> Catalogue::Songs(int kind, const std::string& keyword, int pageSize, int page) {
    Query query;
    query.where = "s.present = 1";
    // The id settles equal titles. Without a full order, a song could show up on two pages or on
    // none.
    query.order = "s.title, s.id";
    switch (kind) {
        case kSongsGoldenChart:
            // Songs without any start count 0 and come last, whereas the list for this month
            // leaves them out.
            query.order = StartsCount("") + " DESC, s.title, s.id";
            break;
        case kSongsNew:
            query.order = "s.added_at DESC, s.id DESC";
            break;
        case kSongsThisMonth: {
            // strftime returns text, hence the cast to a number. The month begins at midnight UTC.
            const std::string thisMonth = " AND t.started_at >= CAST(strftime('%s', 'now', 'start of month') AS INTEGER)";
            query.where += " AND " + StartsCount(thisMonth.c_str()) + " > 0";
            query.order = StartsCount(thisMonth.c_str()) + " DESC, s.title, s.id";
            break;
        }
        case kStyleLove: case kStyleFolk: case kStyleOld: case kStyleDance: case kStyleRap: case kStyleCampus:
            query.where += " AND s.style = ?";
            // The kind is itself the value stored in the style column, as it is for language
            // below, so these constants cannot be renumbered freely.
            query.numbers.push_back(kind);
            break;
        case kLanguageMandarin: case kLanguageHokkien: case kLanguageCantonese: case kLanguageOther:
            query.where += " AND s.language = ?";
            query.numbers.push_back(kind);
            break;
        case kSongsByCharacters: {
            std::optional<CountRange> range = ParseCountRange(keyword);
            if (!range) return {};
            query.where += " AND s.characters >= ? AND (? = 0 OR s.characters <= ?)";
            // high is bound twice: "3-5" binds 3, 5, 5, while "8-" binds 8, 0, 0 and the test for
            // 0 switches the upper limit off.
            query.numbers = {range->low, range->high, range->high};
            break;
        }
        case kSongsByInitials: {
            std::optional<std::string> initials = SearchInitials(keyword);
            if (!initials) return {};
            // Matches the beginning: for "AB" the first 2 letters must equal "AB". Only the
            // length, 1 to 32, goes into the SQL text.
            query.where += " AND substr(s.initials, 1, " + std::to_string(initials->size()) + ") = ?";
            query.text = *initials;
            break;
        }
        case kSongsBySinger: {
            // The keyword here is the singer's id in digits, not a name.
            std::optional<int64_t> singer = PositiveId(keyword);
            if (!singer) return {};
            query.where += " AND s.singer_id = ?";
            query.numbers.push_back(*singer);
            break;
        }
        default:
            return {};
    }
    return RunPage<CatalogueSong>(m_database, "FROM songs s JOIN singers g ON g.id = s.singer_id", query, pageSize,
                                  page, kCatalogueSongColumns, [](const Statement& row) { return ReadCatalogueSong(row); });
}

ListPage<CatalogueSinger> Catalogue::Singers(int kind, const std::string& keyword, int pageSize, int page) {
    Query query;
    // Singers whose songs are all gone keep their row but are not listed. Names are unique, so the
    // order below is a full one.
    query.where = "EXISTS (SELECT 1 FROM songs s WHERE s.singer_id = g.id AND s.present = 1)";
    query.order = "g.initials, g.name";
    // A kind in this range is the category number itself; the kinds after it search by keyword.
    if (kind >= 1 && kind <= kSingerOthers) {
        query.where += " AND g.category = ?";
        query.numbers.push_back(kind);
    } else if (kind == kSingersByInitials) {
        std::optional<std::string> initials = SearchInitials(keyword);
        if (!initials) return {};
        query.where += " AND substr(g.initials, 1, " + std::to_string(initials->size()) + ") = ?";
        query.text = *initials;
    } else if (kind == kSingersByStrokes) {
        std::optional<CountRange> range = ParseCountRange(keyword);
        if (!range) return {};
        query.where += " AND g.strokes >= ? AND (? = 0 OR g.strokes <= ?)";
        query.numbers = {range->low, range->high, range->high};
    } else {
        return {};
    }
    return RunPage<CatalogueSinger>(m_database, "FROM singers g", query, pageSize, page, "g.id, g.name",
                                    [](const Statement& row) { return CatalogueSinger{row.Int(0), row.Text(1)}; });
}

// Finds a song whether or not it is present, unlike SongFile, so a song that is gone can still be
// described.
std::optional<CatalogueSong> Catalogue::Song(int64_t id) {
    std::optional<CatalogueSong> song;
    m_database.Read([&](Connection& db) {
        Statement query = db.Prepare(std::string("SELECT ") + kCatalogueSongColumns +
                                     " FROM songs s JOIN singers g ON g.id = s.singer_id WHERE s.id = ?");
        query.Bind(1, id);
        if (query.Step()) song = ReadCatalogueSong(query);
    });
    return song;
}

std::optional<std::string> Catalogue::SongFile(int64_t id) {
    std::string path;
    m_database.Read([&](Connection& db) {
        Statement query = db.Prepare("SELECT path FROM songs WHERE id = ? AND present = 1");
        query.Bind(1, id);
        if (query.Step()) path = query.Text(0);
    });
    // Still empty when the id is unknown or its song is marked as gone.
    if (path.empty()) return std::nullopt;
    return ReadSongFile(path);
}

}  // namespace karvo::service
