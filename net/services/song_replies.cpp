// The song service's reply handlers: paged and plain row lists, the raw song file,
// acknowledgements and the menu text.
#include "services/song_replies.h"

#include <optional>
#include <string>
#include <vector>

#include "core/network_log.h"
#include "core/packet.h"
#include "core/reply_items.h"
#include "core/result_codes.h"
#include "karvonet/song_records.h"
#include "main/reply_pattern.h"
#include "services/song_net_work.h"
#include "services/song_net_work_commands.h"
#include "services/song_replies_fields.h"

namespace {

// One answer, bundled so that the handlers can pass it on to SongRowReply or SongAckReply. They
// fill it by position, so the member order must match their braces. The body is borrowed from the
// worker's string and is valid until the handler returns; after a refusal it is null with length
// 0.
struct SongReply {
    const char* body;
    int length;
    int result;
    SongNetWork& service;
    int requestNo;
};

// What differs between the row replies, while SongRowReply holds the common steps. The handlers
// fill the first four members by position and leave the rest to the defaults, so a new member
// belongs at the end.
struct RowReplySpec {
    const char* name;          // "RecvSongNetWork::RecvSongList"
    // Passed to the callback with successes and failures alike; it is how the receiver knows which
    // record type the vector holds.
    int event;
    bool paged;                // the 12-byte list prefix comes first
    const char* rowPath;       // "//V_MusicList"
    bool needsRows = true;     // no rows is -5002
    int refusalCount = 0;      // the count of a failure report for a server's code ...
    int badBodyCount = 0;      // ... and for -15003 and -5002
};

// Counts of failure reports: most give 0, some the request number.
RowReplySpec WithFailureCounts(RowReplySpec spec, int refusalCount, int badBodyCount) {
    spec.refusalCount = refusalCount;
    spec.badBodyCount = badBodyCount;
    return spec;
}

// Works for any record with these three members. The words describe the whole list, so each record
// of one answer gets the same values.
template <typename Record>
void SetListWords(Record& record, const ListHeader& header) {
    record.currentPage = header.currentPage;
    record.pageTotal = header.pageTotal;
    record.listValue = header.listValue;
}

// Inflates the answer (behind its list prefix when paged), reads its rows with readRow
// and hands the vector over. A body shorter than the prefix is a bad body, never a
// length that wraps.
template <typename Record, typename ReadRow>
int SongRowReply(const SongReply& reply, const RowReplySpec& spec, ReadRow readRow) {
    // Has to come first: after a refusal the body is null and there is nothing to inflate.
    if (ReportSongRefusal(spec.name, reply.service, reply.result, spec.refusalCount, spec.event)) return -1;
    // With paged set, the 12-byte prefix is split off into the header and the compressed data
    // starts behind it. Without it, the data starts at the first byte.
    std::optional<InflatedReply> inflated = InflateReply(reply.body, reply.length, spec.paged);
    if (!inflated) {
        NetLog().Write(4, "DE_GZIP_FAIL");
        SongCallBack(reply.service, nullptr, spec.badBodyCount, spec.event, kResultBadReplyBody);
        return -1;
    }
    const ReplyItems rows = ReadReplyRows(inflated->text.data(), inflated->text.size(), spec.rowPath);
    // When rows are not required, an empty result falls through and the callback gets an empty
    // vector with result 0.
    if (rows.Empty() && spec.needsRows) {
        NetLog().Write(4, "NO_SONG_RECORD OR Data Overflow");
        SongCallBack(reply.service, nullptr, spec.badBodyCount, spec.event, kResultNoSongRows);
        return -1;
    }
    std::vector<Record> records;
    records.reserve(rows.Rows().size());
    // readRow makes one record per row, in the order of the rows, so the vector has as many
    // entries as the answer had rows.
    for (const XmlNodeList& fields : rows.Rows()) records.push_back(readRow(fields, inflated->header));
    // The count argument is the request number, not the number of records: three rows for request
    // 42 arrive as count 42 and a vector of size 3. The vector is local, so the callback must copy
    // what it wants to keep before it returns.
    SongCallBack(reply.service, &records, reply.requestNo, spec.event, 0);
    KARVO_LOG_LEAVE(spec.name);
    return 0;
}

// Serves both the song list and the single song's information. The ID is a number and is read
// here, because ReadSongTexts covers the text members alone.
SongInfoRecord ReadSongInfoRow(const XmlNodeList& fields, const ListHeader& header) {
    SongInfoRecord record;
    SetListWords(record, header);
    record.ID = XmlFindChildInt(fields, "ID");
    ReadSongTexts(record, fields);
    return record;
}

// An acknowledgement: only the result reaches the caller.
int SongAckReply(const SongReply& reply, const char* name, int event) {
    // A refusal is reported with count 0, while a success carries the request number.
    if (ReportSongRefusal(name, reply.service, reply.result, 0, event)) return -1;
    SongCallBack(reply.service, nullptr, reply.requestNo, event, 0);
    KARVO_LOG_LEAVE(name);
    return 0;
}

}  // namespace

void SongCallBack(SongNetWork& service, void* data, int count, int event, int result) {
    // The callback is fetched once into a local, so the pointer that was tested is the one called
    // even if the service's callback is replaced in between.
    if (NetCallback callback = service.Callback()) callback(data, count, event, result);
}

// Result 0 reports nothing and lets the handler go on. With result 7, count 0 and event E, the
// callback gets a null pointer, 0, E and 7, and the true return tells the handler to stop, so the
// answer is not reported twice.
bool ReportSongRefusal(const char* name, SongNetWork& service, int result, int count, int event) {
    KARVO_LOG_ENTER(name);
    if (result == 0) return false;
    SongCallBack(service, nullptr, count, event, result);
    NetLog().Write(4, "CMD = %d, ERRCODE = %d", event, result);
    return true;
}

// Both failure counts keep their default 0, so a failed list cannot be matched to its request by
// number; a success can.
int RecvSongNetWork::RecvSongList(const char* body, int length, int result, SongNetWork& service, int requestNo) {
    return SongRowReply<SongInfoRecord>({body, length, result, service, requestNo},
                                        {"RecvSongNetWork::RecvSongList", kEventSongList, true, "//V_MusicList"},
                                        ReadSongInfoRow);
}

int RecvSongNetWork::RecvMIDIInfo(const char* body, int length, int result, SongNetWork& service, int requestNo) {
    // No list prefix: the list words stay 0.
    return SongRowReply<SongInfoRecord>({body, length, result, service, requestNo},
                                        {"RecvSongNetWork::RecvMIDIInfo", kEventSongInfo, false, "//T_MusicList"},
                                        ReadSongInfoRow);
}

// The rows have the same path as those of the single song's information, but two elements are read
// from each, so the receiver gets the smaller SingerInfoRecord.
int RecvSongNetWork::RecvSingerList(const char* body, int length, int result, SongNetWork& service, int requestNo) {
    return SongRowReply<SingerInfoRecord>(
        {body, length, result, service, requestNo},
        {"RecvSongNetWork::RecvSingerList", kEventSingerList, true, "//T_MusicList"},
        [](const XmlNodeList& fields, const ListHeader& header) {
            SingerInfoRecord record;
            SetListWords(record, header);
            record.SINGERNAME = XmlFindChildTextW(fields, "singerName");
            record.SINGERNO = XmlFindChildTextW(fields, "singerNo");
            return record;
        });
}

int RecvSongNetWork::RecvMenuList(const char* body, int length, int result, SongNetWork& service, int requestNo) {
    RowReplySpec spec{"RecvSongNetWork::RecvMenuList", kEventMenuList, false, "//T_Menum"};
    // Set by name after the positional part, since an empty menu is a valid answer and must not
    // turn into -5002.
    spec.needsRows = false;
    return SongRowReply<MenuInfoRecord>({body, length, result, service, requestNo}, spec,
                                        [](const XmlNodeList& fields, const ListHeader&) {
                                            // Filled by position: the menu's number first, then
                                            // its name. There is no list prefix, so the header
                                            // goes unused.
                                            return MenuInfoRecord{XmlFindChildTextW(fields, "MenumID"),
                                                                  XmlFindChildTextW(fields, "MenumName")};
                                        });
}

namespace {

// Shared by the surname and first-word replies, whose rows have the same shape. The event number
// is what tells the receiver which of the two lists it got.
ClassItemRecord ReadClassItemRow(const XmlNodeList& fields, const ListHeader& header) {
    ClassItemRecord record;
    SetListWords(record, header);
    record.ID = XmlFindChildInt(fields, "ID");
    record.NUM = XmlFindChildTextW(fields, "NUM");
    record.NAME = XmlFindChildTextW(fields, "NAME");
    return record;
}

}  // namespace

// Paged, so an answer shorter than the prefix ends as a bad body with count 0.
int RecvSongNetWork::RecvGetBaiJiaXing(const char* body, int length, int result, SongNetWork& service,
                                       int requestNo) {
    return SongRowReply<ClassItemRecord>(
        {body, length, result, service, requestNo},
        {"RecvSongNetWork::RecvGetBaiJiaXing", kCmdSingerSurnames, true, "//ITEM"}, ReadClassItemRow);
}

int RecvSongNetWork::RecvGetFirstWordOfSing(const char* body, int length, int result, SongNetWork& service,
                                            int requestNo) {
    return SongRowReply<ClassItemRecord>(
        {body, length, result, service, requestNo},
        {"RecvSongNetWork::RecvGetFirstWordOfSing", kCmdSongFirstWords, true, "//ITEM"}, ReadClassItemRow);
}

// The two failure counts differ here. For request 42, a server's refusal arrives with count 0, but
// an unreadable body or an answer without rows arrives with count 42, as a success does.
int RecvSongNetWork::RecvGetKod2SongList(const char* body, int length, int result, SongNetWork& service,
                                         int requestNo) {
    return SongRowReply<SongRowRecord>(
        {body, length, result, service, requestNo},
        WithFailureCounts({"RecvSongNetWork::RecvGetKod2SongList", kCmdSongQuery, true, "//V_MusicList"}, 0,
                          requestNo),
        [](const XmlNodeList& fields, const ListHeader& header) {
            // Filled like SongInfoRecord but a type of its own. The receiver casts the untyped
            // pointer back by event, so the two record types must not be exchanged.
            SongRowRecord record;
            SetListWords(record, header);
            record.ID = XmlFindChildInt(fields, "ID");
            ReadSongTexts(record, fields);
            return record;
        });
}

// The request number goes out with every outcome, refusals included, unlike in
// RecvGetKod2SongList.
int RecvSongNetWork::RecvGetKod2Singer(const char* body, int length, int result, SongNetWork& service,
                                       int requestNo) {
    return SongRowReply<SingerRowRecord>(
        {body, length, result, service, requestNo},
        WithFailureCounts({"RecvSongNetWork::RecvGetKod2Singer", kCmdSingerQuery, true, "//T_MusicList"}, requestNo,
                          requestNo),
        [](const XmlNodeList& fields, const ListHeader& header) {
            SingerRowRecord record;
            SetListWords(record, header);
            record.SINGERNAME = XmlFindChildTextW(fields, "singerName");
            record.SINGERNO = XmlFindChildTextW(fields, "singerNo");
            return record;
        });
}

// Delivers a vector of plain strings, one per ITEM row, not records. A row without a VERSION
// element still adds an empty string.
int RecvSongNetWork::RecvGetNetSongMenuVersion(const char* body, int length, int result, SongNetWork& service,
                                               int requestNo) {
    return SongRowReply<std::wstring>(
        {body, length, result, service, requestNo},
        WithFailureCounts({"RecvSongNetWork::RecvGetNetSongMenuVersion", kCmdMenuVersion, false, "//ITEM"},
                          requestNo, requestNo),
        [](const XmlNodeList& fields, const ListHeader&) { return XmlFindChildTextW(fields, "VERSION"); });
}

// Departs from the row replies: the body is passed on as it came, and the request number is
// ignored because the count carries a length.
int RecvSongNetWork::RecvMIDIFile(const char* body, int length, int result, SongNetWork& service, int) {
    static constexpr const char* kName = "RecvSongNetWork::RecvMIDIFile";
    if (ReportSongRefusal(kName, service, result, 0, kEventSongFile)) return -1;
    // The lead word and the data length need four bytes; a shorter body carries no file.
    if (!body || length < kSongFileLead) {
        NetLog().Write(4, "CMD = %d, ERRCODE = %d", kEventSongFile, kResultBadReplyBody);
        SongCallBack(service, nullptr, 0, kEventSongFile, kResultBadReplyBody);
        return -1;
    }
    MidiFileBlock block;
    block.headValue = ReadLittleU32(body);
    // Points into the received body without copying, so the file bytes must be used or copied
    // before the callback returns.
    block.data = body + kSongFileLead;
    block.dataLength = length - kSongFileLead;
    // The count is the length of the whole body, lead word included: a body of 100 bytes gives
    // count 100 and dataLength 96. A body of exactly four bytes succeeds with dataLength 0.
    SongCallBack(service, &block, length, kEventSongFile, 0);
    KARVO_LOG_LEAVE(kName);
    return 0;
}

// The body and its length are passed along but SongAckReply does not look at them, so a login
// answer with a body is treated like one without.
int RecvSongNetWork::RecvUserLogin(const char* body, int length, int result, SongNetWork& service, int requestNo) {
    return SongAckReply({body, length, result, service, requestNo}, "RecvSongNetWork::RecvUserLogin", kCmdSongLogin);
}

int RecvSongNetWork::RecvUserLogout(const char* body, int length, int result, SongNetWork& service, int requestNo) {
    return SongAckReply({body, length, result, service, requestNo}, "RecvSongNetWork::RecvUserLogout", kCmdSongLogout);
}

// Follows the steps of SongRowReply up to the inflating, then hands over the text itself and
// leaves its parsing to the receiver. Each failure report carries the request number.
int RecvSongNetWork::RecvGetNetSongMenuList(const char* body, int length, int result, SongNetWork& service,
                                            int requestNo) {
    static constexpr const char* kName = "RecvSongNetWork::RecvGetNetSongMenuList";
    if (ReportSongRefusal(kName, service, result, requestNo, kCmdMenuByVersion)) return -1;
    std::optional<InflatedReply> inflated = InflateReply(body, length, false);
    if (!inflated) {
        NetLog().Write(4, "DE_GZIP_FAIL");
        SongCallBack(service, nullptr, requestNo, kCmdMenuByVersion, kResultBadReplyBody);
        return -1;
    }
    // The caller gets one zero-terminated text, with spare zeros behind it.
    std::vector<char> text(inflated->text.size() + 4, '\0');
    // string::copy writes no terminator; the zeros already in the buffer supply it. A text of 10
    // characters fills bytes 0 to 9 of 14 and leaves four zeros.
    inflated->text.copy(text.data(), inflated->text.size());
    // The receiver gets a vector with a single pointer into text. Both are locals, so neither the
    // vector nor the characters outlive the callback.
    std::vector<char*> texts{text.data()};
    SongCallBack(service, &texts, requestNo, kCmdMenuByVersion, 0);
    KARVO_LOG_LEAVE(kName);
    return 0;
}
