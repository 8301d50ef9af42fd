// The member's albums: a finished upload announced with its song and scores becomes an
// album entry (and its scores a performance of the rankings), listed page by page and
// deleted with its recording.
#include "handlers/handlers.h"

#include <algorithm>
#include <filesystem>

#include "core/reply_packets.h"
#include "core/service_log.h"
#include "handlers/member_lookup.h"
#include "handlers/result_codes.h"

namespace karvo::service {
namespace {

constexpr uint16_t kCmdAddAlbum = 2548;
constexpr uint16_t kCmdAlbumPage = 2549;
constexpr uint16_t kCmdDeleteAlbum = 2550;
constexpr uint16_t kCmdKpsAddAlbum = 6302;
constexpr uint16_t kCmdKpsDeleteAlbum = 6312;

// Counted in bytes of UTF-8, so about 85 Chinese characters at 3 bytes each.
constexpr size_t kAlbumTextCap = 256;

// Turns an uploaded recording into an album and, if it was scored, into a ranking entry, all
// inside one Write call. The recording must belong to the member and can become an album only
// once; the answer carries the new album's id.
Reply AddAlbum(ServiceContext& context, const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body);
    if (!fields) return Reply::Malformed();
    std::optional<int64_t> member = SessionMember(context, *fields);
    if (!member) return Reply::Packet(ResultPacket(request.command, kResultNotSignedIn));
    std::optional<int64_t> recording = fields->Int("UPID");
    const std::string songCode = fields->Text("SONGCODE");
    const std::string songName = fields->Text("SNAME");
    const std::string songType = fields->Text("STYPE");
    const std::string albumTime = fields->Text("ALBUMTIME");
    if (!recording || songCode.size() > kAlbumTextCap || songName.size() > kAlbumTextCap ||
        songType.size() > kAlbumTextCap || albumTime.size() > kAlbumTextCap)
        return Reply::Packet(ResultPacket(request.command, kResultBadValue));
    // Absent or unreadable numbers become 0 and the rest are held between 0 and 1073741824, so -5
    // is stored as 0.
    auto number = [&](const char* name) { return std::clamp<int64_t>(fields->IntOr(name, 0), 0, 1 << 30); };

    // Refusals leave the callback through result with a return of true; false is kept for a
    // statement that failed, which the client sees as kResultStoreFailed.
    int16_t result = kResultOk;
    int64_t albumId = 0;
    const bool written = context.database.Write([&](Connection& db) {
        Statement owned = db.Prepare("SELECT 1 FROM recordings WHERE id = ? AND member_id = ?");
        // The member is part of the query, so another member's recording looks the same as one
        // that does not exist.
        if (!owned.Bind(1, *recording).Bind(2, *member).Step()) {
            result = kResultBadValue;
            return true;
        }
        Statement existing = db.Prepare("SELECT id FROM albums WHERE recording_id = ?");
        if (existing.Bind(1, *recording).Step()) {
            result = kResultAlbumExists;
            return true;
        }
        Statement album = db.Prepare(
            "INSERT INTO albums (member_id, recording_id, song_code, song_name, song_type, play_seconds, size_kb, "
            "album_time, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        album.Bind(1, *member).Bind(2, *recording).Bind(3, songCode).Bind(4, songName).Bind(5, songType);
        album.Bind(6, number("PLAYTIMELENGTH")).Bind(7, number("SIZE")).Bind(8, albumTime).Bind(9, NowSeconds());
        if (!album.Run()) return false;
        // Read before the insert into scores, which would change the last id.
        albumId = db.LastInsertId();
        // A scored recording is a performance of its song's ranking.
        if (number("GENERALSCORE") == 0) return true;
        Statement score = db.Prepare(
            "INSERT INTO scores (member_id, album_id, song_code, song_name, total, feeling, pitch, rhythm, scored_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        score.Bind(1, *member).Bind(2, albumId).Bind(3, songCode).Bind(4, songName).Bind(5, number("GENERALSCORE"));
        score.Bind(6, number("FEELINGSCORE")).Bind(7, number("PITCHSCORE")).Bind(8, number("RHYTHMSCORE"));
        return score.Bind(9, NowSeconds()).Run();
    });
    if (!written) return Reply::Packet(ResultPacket(request.command, kResultStoreFailed));
    if (result != kResultOk) return Reply::Packet(ResultPacket(request.command, result));
    Log().Info("member %lld: album %lld of recording %lld", static_cast<long long>(*member),
               static_cast<long long>(albumId), static_cast<long long>(*recording));
    ReplyRows rows;
    rows.Row().Int("ID", albumId);
    return Reply::Packet(RowsPacket(request.command, rows));
}

// Answers one page, newest albums first, with the number of pages in the list header. A page out
// of range is no error: it gives the header and no rows.
Reply AlbumPage(ServiceContext& context, const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body);
    if (!fields) return Reply::Malformed();
    std::optional<int64_t> member = SessionMember(context, *fields);
    if (!member) return Reply::Packet(ResultPacket(request.command, kResultNotSignedIn));
    // At least 1, since the size is a divisor below.
    const int64_t pageSize = std::clamp<int64_t>(fields->IntOr("PAGECOUNT", 6), 1, kPageSizeCap);
    const int64_t page = fields->IntOr("CURRPAGE", 1);
    ListWords words;
    // Echoes the page asked for, with negative values turned into 0 for the unsigned word.
    words.current = static_cast<uint32_t>(std::max<int64_t>(page, 0));
    ReplyRows rows;
    context.database.Read([&](Connection& db) {
        Statement count = db.Prepare("SELECT COUNT(*) FROM albums WHERE member_id = ?");
        if (!count.Bind(1, *member).Step()) return;
        // Rounds up: 13 albums at 6 a page give (13 + 5) / 6 = 3, and no albums give 0 pages.
        words.pages = static_cast<uint32_t>((count.Int(0) + pageSize - 1) / pageSize);
        if (page < 1 || page > words.pages) return;
        Statement query = db.Prepare(
            "SELECT id, recording_id, song_name, play_seconds, album_time FROM albums WHERE member_id = ? "
            "ORDER BY created_at DESC, id DESC LIMIT ? OFFSET ?");
        // Page 3 at 6 a page skips 12 albums and starts with the 13th. The id in the ordering
        // keeps albums of equal created_at in a fixed order between pages.
        query.Bind(1, *member).Bind(2, pageSize).Bind(3, (page - 1) * pageSize);
        while (query.Step()) {
            // ID and PLAYID both carry the album's id, MICID the recording's.
            rows.Row().Int("ID", query.Int(0)).Int("MICID", query.Int(1)).Text("ALBUMNAME", query.Text(2));
            rows.Int("ALBUMLEN", query.Int(3)).Text("ALBUMTIME", query.Text(4)).Int("PLAYID", query.Int(0));
        }
    });
    return Reply::Packet(PagedRowsPacket(request.command, words, rows));
}

// The album goes with its recording; its scores stay in the rankings.
Reply DeleteAlbum(ServiceContext& context, const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body);
    if (!fields) return Reply::Malformed();
    std::optional<int64_t> member = SessionMember(context, *fields);
    if (!member) return Reply::Packet(ResultPacket(request.command, kResultNotSignedIn));
    std::optional<int64_t> album = fields->Int("ID");
    if (!album) return Reply::Packet(ResultPacket(request.command, kResultBadValue));
    // Stays empty when no album of this member matches, and is tested for that after the write.
    std::string fileName;
    const bool written = context.database.Write([&](Connection& db) {
        Statement find = db.Prepare(
            "SELECT r.id, r.file_name FROM albums a JOIN recordings r ON r.id = a.recording_id WHERE a.id = ? AND "
            "a.member_id = ?");
        if (!find.Bind(1, *album).Bind(2, *member).Step()) return true;
        const int64_t recording = find.Int(0);
        fileName = find.Text(1);
        // The album refers to the recording, so it is deleted first; the second delete runs only
        // if the first succeeded.
        return db.Prepare("DELETE FROM albums WHERE id = ?").Bind(1, *album).Run() &&
               db.Prepare("DELETE FROM recordings WHERE id = ?").Bind(1, recording).Run();
    });
    if (!written) return Reply::Packet(ResultPacket(request.command, kResultStoreFailed));
    if (fileName.empty()) return Reply::Packet(ResultPacket(request.command, kResultBadValue));
    // The file goes last, after the rows, so a failed write leaves it in place. The error is not
    // looked at, so a file that is already missing still gives kResultOk.
    std::error_code error;
    std::filesystem::remove(context.uploads.RecordingFile(fileName), error);
    return Reply::Packet(ResultPacket(request.command, kResultOk));
}

}  // namespace

void AddAlbumHandlers(CommandTable& table, ServiceContext& context) {
    // Both command numbers get the same handler, and the answer carries the one that was asked
    // because the handler builds it from request.command.
    for (uint16_t command : {kCmdAddAlbum, kCmdKpsAddAlbum})
        table.Add(command, [&context](const Request& r) { return AddAlbum(context, r); });
    table.Add(kCmdAlbumPage, [&context](const Request& r) { return AlbumPage(context, r); });
    for (uint16_t command : {kCmdDeleteAlbum, kCmdKpsDeleteAlbum})
        table.Add(command, [&context](const Request& r) { return DeleteAlbum(context, r); });
}

}  // namespace karvo::service
