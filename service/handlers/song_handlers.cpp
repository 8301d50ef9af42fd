// The song-data service: song and singer list pages, one song's information and its
// file. The player's song requests carry no session, so the catalogue is open to all.
#include "handlers/handlers.h"

#include "core/base64.h"
#include "core/request_fields.h"
#include "core/service_log.h"
#include "handlers/result_codes.h"
#include "handlers/song_rows.h"
#include "karvo/text_codec.h"

namespace karvo::service {
namespace {

constexpr uint16_t kCmdSongList = 510;
constexpr uint16_t kCmdSingerList = 528;
constexpr uint16_t kCmdSongInfo = 1025;
constexpr uint16_t kCmdSongFile = 1026;

// Passed to Parse by all four handlers below, to say where in the request body the fields are
// found.
constexpr const char* kSongRequestRows = "//T_MusicList";

// The key word of a list request: Base64 of the text in the ANSI code page.
std::string KeyWord(const RequestFields& fields) {
    // Decoding runs in three steps: Base64 to bytes, bytes to wide text, wide text to UTF-8. Bytes
    // that do not convert give an empty key word, and the list request goes on with that instead
    // of being refused.
    const std::string bytes = Base64Decode(fields.Text("KeyWord"));
    std::wstring wide;
    if (!karvo::AnsiToWide(bytes, wide)) return {};
    return karvo::WideToUtf8(wide);
}

// A key word as the log shows it: its letters and digits only, so a member's text cannot
// forge a line of its own.
std::string LoggedKeyWord(const std::string& keyWord) {
    std::string shown;
    // The cut to 32 counts bytes and comes before the filter. It may split a UTF-8 character,
    // which does no harm, as bytes outside ASCII are dropped anyway: "ab", a line break and "12"
    // are logged as ab12, and a key word wholly in Chinese as nothing.
    for (const char c : keyWord.substr(0, 32)) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) shown += c;
    }
    return shown;
}

Reply SongList(ServiceContext& context, const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body, kSongRequestRows);
    if (!fields) return Reply::Malformed();
    const int kind = static_cast<int>(fields->IntOr("TYPE", 0));
    const std::string keyWord = KeyWord(*fields);
    // A missing field falls back to kind 0, 12 records and page 1. The page number and total in
    // the reply are taken from the catalogue's result, not from the request.
    const ListPage<CatalogueSong> page = context.catalogue.Songs(kind, keyWord, static_cast<int>(fields->IntOr("RecordCount", 12)),
                                                            static_cast<int>(fields->IntOr("CurrPage", 1)));
    Log().Info("song list of kind %d, key word \"%s\": %zu songs", kind, LoggedKeyWord(keyWord).c_str(), page.rows.size());
    ReplyRows rows("NewDataSet");
    for (const CatalogueSong& song : page.rows) {
        // The row has to be begun before AddSongFields, which adds to whichever row is current.
        // List rows are named V_MusicList, while SongInfo names its single row T_MusicList.
        rows.Row("V_MusicList").Int("ID", song.id);
        AddSongFields(rows, song, SongNames::SongService);
    }
    return Reply::Packet(PagedRowsPacket(request.command, {page.pages, page.current, 0}, rows));
}

Reply SingerList(ServiceContext& context, const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body, kSongRequestRows);
    if (!fields) return Reply::Malformed();
    // Reads the same four request fields as SongList, with the same defaults, but searches
    // singers.
    const ListPage<CatalogueSinger> page = context.catalogue.Singers(
        static_cast<int>(fields->IntOr("TYPE", 0)), KeyWord(*fields), static_cast<int>(fields->IntOr("RecordCount", 12)),
        static_cast<int>(fields->IntOr("CurrPage", 1)));
    ReplyRows rows("NewDataSet");
    // A singer's row has only a name and a number, so AddSongFields is not used here.
    for (const CatalogueSinger& singer : page.rows) rows.Row("T_MusicList").Text("singerName", singer.name).Int("singerNo", singer.id);
    return Reply::Packet(PagedRowsPacket(request.command, {page.pages, page.current, 0}, rows));
}

// Text that is not a number, zero and negative numbers all give no id. SongInfo and SongFile then
// skip the catalogue lookup.
std::optional<int64_t> SongId(const RequestFields& fields) {
    std::optional<int64_t> id = ParseDecimal(fields.Text("SongID"));
    return id && *id > 0 ? id : std::nullopt;
}

Reply SongInfo(ServiceContext& context, const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body, kSongRequestRows);
    if (!fields) return Reply::Malformed();
    std::optional<int64_t> id = SongId(*fields);
    // A bad id and an id without a song both end as an empty song, so the client gets one and the
    // same answer for either.
    std::optional<CatalogueSong> song = id ? context.catalogue.Song(*id) : std::nullopt;
    if (!song) return Reply::Packet(ResultPacket(request.command, kResultNoSongRows));
    ReplyRows rows("NewDataSet");
    rows.Row("T_MusicList").Int("ID", song->id);
    AddSongFields(rows, *song, SongNames::SongService);
    return Reply::Packet(RowsPacket(request.command, rows));
}

// The file goes out behind one 32-bit word, its length.
Reply SongFile(ServiceContext& context, const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body, kSongRequestRows);
    if (!fields) return Reply::Malformed();
    std::optional<int64_t> id = SongId(*fields);
    std::optional<std::string> file = id ? context.catalogue.SongFile(*id) : std::nullopt;
    // As in SongInfo, a bad id and a file the catalogue does not return share one answer.
    if (!file) return Reply::Packet(ResultPacket(request.command, kResultNoSongRows));
    std::string body;
    // Four bytes for the length word, then the file: 1,000 bytes of song make a body of 1,004.
    // Reserving the sum first avoids a second allocation and copy of a large file.
    body.reserve(4 + file->size());
    AppendU32(body, static_cast<uint32_t>(file->size()));
    body += *file;
    return Reply::Packet(RawPacket(request.command, body));
}

}  // namespace

void AddSongHandlers(CommandTable& table, ServiceContext& context) {
    // The same code that SongInfo and SongFile send when they find nothing.
    table.SetNotServedResult(kResultNoSongRows);
    // These lambdas keep a reference to context, so the table must not be called once context is
    // gone.
    table.Add(kCmdSongList, [&context](const Request& r) { return SongList(context, r); });
    table.Add(kCmdSingerList, [&context](const Request& r) { return SingerList(context, r); });
    table.Add(kCmdSongInfo, [&context](const Request& r) { return SongInfo(context, r); });
    table.Add(kCmdSongFile, [&context](const Request& r) { return SongFile(context, r); });
}

}  // namespace karvo::service
