// The member's song book and singing history: entries of catalogue songs, added,
// removed and paged. A request's song texts are not kept: the catalogue's are sent back.
#include "handlers/handlers.h"

#include <algorithm>

#include "core/reply_packets.h"
#include "handlers/member_lookup.h"
#include "handlers/result_codes.h"
#include "handlers/song_rows.h"

namespace karvo::service {
namespace {

// Each list has three commands in the order add, delete, page. AddSongBookHandlers pairs each
// number with a handler and a List value, so one handler body works on both tables.
constexpr uint16_t kCmdSongBookAdd = 2502;
constexpr uint16_t kCmdSongBookDelete = 2503;
constexpr uint16_t kCmdSongBookPage = 2504;
constexpr uint16_t kCmdHistoryAdd = 2505;
constexpr uint16_t kCmdHistoryDelete = 2506;
constexpr uint16_t kCmdHistoryPage = 2507;

// A history keeps the member's latest songs.
constexpr int64_t kHistoryCap = 500;

// The two tables share the columns id, member_id and song_id but differ in the time column:
// added_at in the song book, sung_at in the history.
enum class List { SongBook, History };

// The result is one of two fixed literals, which is why it can be joined into SQL text: a table
// name cannot be bound as a parameter.
const char* TableOf(List list) { return list == List::SongBook ? "song_book" : "history"; }

// The body, the session and the song are checked in that order before the write begins, so a
// refused request leaves the tables as they were.
Reply AddEntry(ServiceContext& context, const Request& request, List list) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body);
    if (!fields) return Reply::Malformed();
    std::optional<int64_t> member = SessionMember(context, *fields);
    if (!member) return Reply::Packet(ResultPacket(request.command, kResultNotSignedIn));
    std::optional<int64_t> songId = ParseDecimal(fields->Text("SONGID"));
    if (!songId || !context.catalogue.Song(*songId)) return Reply::Packet(ResultPacket(request.command, kResultBadValue));
    // Set from inside the callback, apart from its return value: a song already in the book is a
    // write that succeeded but has its own answer.
    int16_t result = kResultOk;
    const bool written = context.database.Write([&](Connection& db) {
        if (list == List::SongBook) {
            // OR IGNORE skips a row that would break a uniqueness constraint and reports no error.
            // Run succeeds either way, so the change count below is the only sign that nothing was
            // inserted.
            Statement add = db.Prepare("INSERT OR IGNORE INTO song_book (member_id, song_id, added_at) VALUES (?, ?, ?)");
            if (!add.Bind(1, *member).Bind(2, *songId).Bind(3, NowSeconds()).Run()) return false;
            if (db.Changes() == 0) result = kResultInSongBook;
            return true;
        }
        // A plain insert: a song sung twice gives two history rows, each with its own id and time.
        Statement add = db.Prepare("INSERT INTO history (member_id, song_id, sung_at) VALUES (?, ?, ?)");
        if (!add.Bind(1, *member).Bind(2, *songId).Bind(3, NowSeconds()).Run()) return false;
        // Keeps this member's newest rows and deletes the rest. With 500 rows already stored, the
        // insert makes 501, the inner query picks the 500 latest, and the oldest one goes. The id
        // settles the order of songs sung in the same second. ?1 stands in both conditions, so one
        // bind serves both.
        Statement trim = db.Prepare(
            "DELETE FROM history WHERE member_id = ?1 AND id NOT IN (SELECT id FROM history WHERE member_id = ?1 "
            "ORDER BY sung_at DESC, id DESC LIMIT ?2)");
        return trim.Bind(1, *member).Bind(2, kHistoryCap).Run();
    });
    // The value of result counts only when the write succeeded; a failed insert or trim is
    // answered as a store failure.
    return Reply::Packet(ResultPacket(request.command, written ? result : kResultStoreFailed));
}

// ID here is the entry's own id, which ListEntries sends in each row, and not the song's id.
Reply DeleteEntry(ServiceContext& context, const Request& request, List list) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body);
    if (!fields) return Reply::Malformed();
    std::optional<int64_t> member = SessionMember(context, *fields);
    if (!member) return Reply::Packet(ResultPacket(request.command, kResultNotSignedIn));
    std::optional<int64_t> entry = fields->Int("ID");
    if (!entry) return Reply::Packet(ResultPacket(request.command, kResultBadValue));
    int changed = 0;
    const bool written = context.database.Write([&](Connection& db) {
        // The member_id condition keeps a member from deleting another member's entry by its
        // number: such a request matches no row.
        Statement remove = db.Prepare(std::string("DELETE FROM ") + TableOf(list) + " WHERE id = ? AND member_id = ?");
        if (!remove.Bind(1, *entry).Bind(2, *member).Run()) return false;
        changed = db.Changes();
        return true;
    });
    if (!written) return Reply::Packet(ResultPacket(request.command, kResultStoreFailed));
    // An id that is unknown, already deleted or another member's changes no row and gets the same
    // bad-value answer.
    return Reply::Packet(ResultPacket(request.command, changed == 1 ? kResultOk : kResultBadValue));
}

Reply ListEntries(ServiceContext& context, const Request& request, List list) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body);
    if (!fields) return Reply::Malformed();
    std::optional<int64_t> member = SessionMember(context, *fields);
    if (!member) return Reply::Packet(ResultPacket(request.command, kResultNotSignedIn));
    // PAGECOUNT is the number of rows on a page. The lower bound of 1 also keeps the division
    // below from dividing by zero.
    const int64_t pageSize = std::clamp<int64_t>(fields->IntOr("PAGECOUNT", 12), 1, kPageSizeCap);
    const int64_t page = fields->IntOr("CURRPAGE", 1);
    ListWords words;
    // The reply carries the requested page number back, even when that page does not exist.
    // Negative numbers become 0 first, since the unsigned cast would turn -1 into 4294967295.
    words.current = static_cast<uint32_t>(std::max<int64_t>(page, 0));
    ReplyRows rows;
    const std::string table = TableOf(list);
    // The id makes the order complete. With the time alone, entries of the same second could
    // change places between two requests and show up on two pages or on none.
    const std::string order = list == List::SongBook ? "e.added_at DESC, e.id DESC" : "e.sung_at DESC, e.id DESC";
    context.database.Read([&](Connection& db) {
        Statement count = db.Prepare("SELECT COUNT(*) FROM " + table + " WHERE member_id = ?");
        if (!count.Bind(1, *member).Step()) return;
        // Rounds up: 25 entries at 12 a page give (25 + 11) / 12 = 3 pages, and no entries give 11
        // / 12 = 0.
        words.pages = static_cast<uint32_t>((count.Int(0) + pageSize - 1) / pageSize);
        // A page out of range ends here with no rows but with the page total already set. It also
        // keeps the offset below from going negative.
        if (page < 1 || page > words.pages) return;
        Statement query = db.Prepare("SELECT e.id, " + std::string(kCatalogueSongColumns) + " FROM " + table +
                                     " e JOIN songs s ON s.id = e.song_id JOIN singers g ON g.id = s.singer_id "
                                     "WHERE e.member_id = ? ORDER BY " + order + " LIMIT ? OFFSET ?");
        // Pages count from 1: page 3 at 12 a page skips 24 rows.
        query.Bind(1, *member).Bind(2, pageSize).Bind(3, (page - 1) * pageSize);
        while (query.Step()) {
            rows.Row().Int("ID", query.Int(0));
            // Column 0 is the entry's id, so the song's columns are read from 1 on.
            AddSongFields(rows, ReadCatalogueSong(query, 1), SongNames::MainService);
        }
    });
    return Reply::Packet(PagedRowsPacket(request.command, words, rows));
}

}  // namespace

// The lambdas hold context by reference, so it must outlive every call made through the table.
void AddSongBookHandlers(CommandTable& table, ServiceContext& context) {
    table.Add(kCmdSongBookAdd, [&context](const Request& r) { return AddEntry(context, r, List::SongBook); });
    table.Add(kCmdSongBookDelete, [&context](const Request& r) { return DeleteEntry(context, r, List::SongBook); });
    table.Add(kCmdSongBookPage, [&context](const Request& r) { return ListEntries(context, r, List::SongBook); });
    table.Add(kCmdHistoryAdd, [&context](const Request& r) { return AddEntry(context, r, List::History); });
    table.Add(kCmdHistoryDelete, [&context](const Request& r) { return DeleteEntry(context, r, List::History); });
    table.Add(kCmdHistoryPage, [&context](const Request& r) { return ListEntries(context, r, List::History); });
}

}  // namespace karvo::service
