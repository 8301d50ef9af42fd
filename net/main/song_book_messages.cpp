// Song book and history messages. The song book requests hand back a request number;
// the two list replies report fixed events whatever command reached them.
#include "main/song_book_messages.h"

#include "core/network_log.h"
#include "core/request_body.h"
#include "core/result_codes.h"
#include "karvonet/song_records.h"
#include "main/main_net_work.h"
#include "main/message_fields.h"
#include "main/reply_pattern.h"
#include "main/request_builder.h"

namespace {

// Song book and history commands.
constexpr int kCmdSongBookAdd = 2502;
constexpr int kCmdSongBookDelete = 2503;
// Also the event that RecvSongInfoFromSongBook reports, so changing this number changes both what
// is asked for and what the player is told.
constexpr int kCmdSongBookPage = 2504;
constexpr int kCmdHistoryAdd = 2505;
constexpr int kCmdHistoryDelete = 2506;
// Serves twice like kCmdSongBookPage: as the command sent and as the fixed event of the history
// list reply.
constexpr int kCmdHistoryPage = 2507;

// The texts of a song, in the order they travel (both directions).
constexpr RecordField<SongInfoRecord> kSongTexts[] = {
    {"SONGID", &SongInfoRecord::SONGID},         {"SONGNAME", &SongInfoRecord::SONGNAME},
    {"SONGPY", &SongInfoRecord::SONGPY},         {"LANGUAGECODE", &SongInfoRecord::LANGUAGECODE},
    {"SONGNUM", &SongInfoRecord::SONGNUM},       {"SONGADDRESS", &SongInfoRecord::SONGADDRESS},
    {"SONGTYPE", &SongInfoRecord::SONGTYPE},     {"SONGBH", &SongInfoRecord::SONGBH},
    {"SONGERYG", &SongInfoRecord::SONGERYG},     {"SINGERNAME", &SongInfoRecord::SINGERNAME},
    {"SINGERPY", &SongInfoRecord::SINGERPY},     {"FLASH1", &SongInfoRecord::FLASH1},
    {"FLASH2", &SongInfoRecord::FLASH2},         {"FLASH3", &SongInfoRecord::FLASH3},
    {"FLASH4", &SongInfoRecord::FLASH4},         {"FLASH5", &SongInfoRecord::FLASH5},
    {"SINGERNO", &SongInfoRecord::SINGERNO},     {"SINGERBH", &SongInfoRecord::SINGERBH},
};

// The session goes first, then the texts in the order of kSongTexts. The record's numeric ID is
// not in that table, so a value set there by the caller is not sent; an added song is described by
// SONGID and the other texts alone.
std::string SongBody(MainNetWork& owner, const SongInfoRecord& song) {
    RequestBody body;
    body.AddText("SESSIONID", owner.SessionIDText());
    AddRecordFields(body, song, kSongTexts);
    return body.Dump();
}

// The ID sent here is the number ReadSongRow takes from a list row's "ID" element. It is not
// SONGID, which is a separate text of the song, so a delete needs the ID from a page fetched
// earlier.
std::string IdBody(MainNetWork& owner, int id) {
    return RequestBody().AddText("SESSIONID", owner.SessionIDText()).AddInt("ID", id).Dump();
}

// The page size and page wanted; both element names end in a blank on the wire.
std::string PageBody(MainNetWork& owner, int pageCount, int currentPage) {
    // Both numbers go out as given, with no range check: a call with 20 and 3 asks for page size
    // 20 and page 3, and a zero or negative value travels just the same.
    return RequestBody()
        .AddText("SESSIONID", owner.SessionIDText())
        .AddInt("PAGECOUNT ", pageCount)
        .AddInt("CURRPAGE ", currentPage)
        .Dump();
}

// Passing these extras makes SendRequest answer with a request number. The history requests leave
// them out, so their callers get no number to match a reply with.
RequestExtras Numbered() {
    RequestExtras extras;
    extras.numbered = true;
    return extras;
}

// Builds one list entry from a row. The header values are copied in first and the row's own fields
// after them, so where both set the same member the row wins. ID is read on its own because it is
// a number and kSongTexts holds only texts.
SongInfoRecord ReadSongRow(const XmlNodeList& fields, const ListHeader& header) {
    SongInfoRecord song;
    header.CopyTo(song);
    song.ID = XmlFindChildInt(fields, "ID");
    ReadRecordFields(fields, song, kSongTexts);
    return song;
}

// Shared by both list replies. The event is fixed by the caller of this helper and does not follow
// args.command, while count is whatever the caller passes: the command for the song book, 0 for
// the history.
int SongListReply(const ReplyArgs& args, const char* name, int event, int count) {
    ReplySpec spec;
    spec.name = name;
    spec.count = count;
    spec.event = event;
    spec.paged = true;
    // A reply without rows is reported with its own code and text, so the receiver can tell an
    // empty page from a filled one.
    spec.noRowsCode = kResultNoRows;
    spec.noRowsText = "RECV_DATA_NULL OR Data Overflow";
    return RowReply<SongInfoRecord>(args, spec, &ReadSongRow);
}

// For replies that carry no rows to read. Unlike SongListReply it leaves the event at the default
// of ReplySpec and sets only name and count.
int SongAck(const ReplyArgs& args, const char* name, int count) {
    ReplySpec spec;
    spec.name = name;
    spec.count = count;
    return AckReply(args, spec);
}

}  // namespace

// ---------------------------------------------------------------- requests

int MainNetWork::AndSongInfoToSongBook(const SongInfoRecord* song) {
    KARVO_LOG_ENTER("MainNetWork::AndSongInfoToSongBook");
    if (!song) return -1;
    // A started request yields a number here, so callers must test for -1 and not for a nonzero
    // value. The same -1 comes back for a null song, which never reaches SendRequest.
    int requestNo = SendRequest(*this, kCmdSongBookAdd, SongBody(*this, *song),
                                &RecvMainNetWork::RecvAndSongInfoToSongBook, Numbered());
    if (requestNo == -1) KARVO_LOG_LEAVE("MainNetWork::AndSongInfoToSongBook");
    return requestNo;
}

int MainNetWork::DeleteSongInfoFromSongBook(int id) {
    return SendRequest(*this, kCmdSongBookDelete, IdBody(*this, id), &RecvMainNetWork::RecvDeleteSongInfoFromSongBook,
                       Numbered());
}

int MainNetWork::SongInfoFromSongBook(int pageCount, int currentPage) {
    return SendRequest(*this, kCmdSongBookPage, PageBody(*this, pageCount, currentPage),
                       &RecvMainNetWork::RecvSongInfoFromSongBook, Numbered());
}

// Sends the same body as the song book add; only the command, the reply handler and the missing
// request number differ.
int MainNetWork::AndSongInfoToHistorySongList(const SongInfoRecord* song) {
    if (!song) return -1;
    return SendRequest(*this, kCmdHistoryAdd, SongBody(*this, *song), &RecvMainNetWork::RecvAndSongInfoToHistorySongList);
}

int MainNetWork::DeleteSongInfoFromHistorySongList(int id) {
    return SendRequest(*this, kCmdHistoryDelete, IdBody(*this, id),
                       &RecvMainNetWork::RecvDeleteSongInfoFromHistorySongList);
}

int MainNetWork::SongInfoFromHistorySongList(int pageCount, int currentPage) {
    return SendRequest(*this, kCmdHistoryPage, PageBody(*this, pageCount, currentPage),
                       &RecvMainNetWork::RecvSongInfoFromHistorySongList);
}

// ---------------------------------------------------------------- replies

namespace RecvMainNetWork {

// The song book replies pass the command that reached them as count too; the player
// reads only the event.
int RecvAndSongInfoToSongBook(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    // With the usual command 2502 the player receives 2502 as count as well.
    return SongAck({body, bodyLength, result, request, command}, "RecvMainNetWork::RecvAndSongInfoToSongBook", command);
}

int RecvDeleteSongInfoFromSongBook(const char* body, int bodyLength, int result, RequestThreadParam& request,
                                   int command) {
    return SongAck({body, bodyLength, result, request, command}, "RecvMainNetWork::RecvDeleteSongInfoFromSongBook",
                   command);
}

int RecvSongInfoFromSongBook(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    // The event stays 2504 even if another command led here; only count follows the command.
    return SongListReply({body, bodyLength, result, request, command}, "RecvMainNetWork::RecvSongInfoFromSongBook",
                         kCmdSongBookPage, command);
}

int RecvAndSongInfoToHistorySongList(const char* body, int bodyLength, int result, RequestThreadParam& request,
                                     int command) {
    return SongAck({body, bodyLength, result, request, command}, "RecvMainNetWork::RecvAndSongInfoToHistorySongList", 0);
}

int RecvDeleteSongInfoFromHistorySongList(const char* body, int bodyLength, int result, RequestThreadParam& request,
                                          int command) {
    return SongAck({body, bodyLength, result, request, command},
                   "RecvMainNetWork::RecvDeleteSongInfoFromHistorySongList", 0);
}

int RecvSongInfoFromHistorySongList(const char* body, int bodyLength, int result, RequestThreadParam& request,
                                    int command) {
    // Event 2507 and count 0, both independent of the command that arrived.
    return SongListReply({body, bodyLength, result, request, command},
                         "RecvMainNetWork::RecvSongInfoFromHistorySongList", kCmdHistoryPage, 0);
}

}  // namespace RecvMainNetWork
