// Offline and pending messages of the main service. Each stored row carries a room-link
// message as Base64 XML; the parser of its command reports the items it holds.
#include "main/offline_messages.h"

#include <array>
#include <cstdio>

#include "core/base64.h"
#include "core/result_codes.h"
#include "karvo/text_codec.h"
#include "karvonet/offline_records.h"
#include "main/main_net_work.h"
#include "main/message_fields.h"
#include "main/reply_pattern.h"
#include "main/request_builder.h"

namespace {

// Offline-family commands.
constexpr int kCmdGetOfflineMsg = 2528;
constexpr int kCmdDeleteOfflineMsg = 2529;
constexpr int kCmdGetUndoMsg = 2536;
constexpr int kCmdDeleteUndoMsg = 2537;

// Commands of the stored room-link messages.
constexpr int kMsgJoinFriend = 1005;
// These values are matched against a stored row's CMD1, not against the command of the request
// that fetched it.
constexpr int kMsgEchoJoinFriend = 1035;
constexpr int kMsgP2PRequest = 1042;
constexpr int kMsgEchoP2PRequest = 1043;
// A P2P request kept as an offline message is reported under an event of its own.
constexpr int kEventOfflineP2PRequest = 10422;

using Offline = OfflineMsgRecord;
using Undo = UndoMsgRecord;
using JoinFriend = JoinFriendRequestRecord;
using EchoJoinFriend = EchoJoinFriendRequestRecord;
using P2PRequest = P2PRequestRecord;
using EchoP2PRequest = EchoP2PRequestRecord;

// Keep the array size in step with the entries: one too many does not compile, but one too few
// leaves a last entry with a null name and a null member pointer. BODYBYTE is not listed because
// it needs Base64 decoding, which the reply handlers do themselves.
constexpr std::array<RecordField<Offline>, 6> kOfflineFields{{
    {"CMD1", &Offline::CMD1}, {"CMD2", &Offline::CMD2}, {"USERID", &Offline::USERID},
    {"FRIENDID", &Offline::FRIENDID}, {"FNICKNAME", &Offline::FNICKNAME}, {"CREATETIME", &Offline::CREATETIME}}};
constexpr std::array<RecordField<Undo>, 7> kUndoFields{{
    {"ID", &Undo::ID}, {"CMD1", &Undo::CMD1}, {"CMD2", &Undo::CMD2}, {"USERID", &Undo::USERID},
    {"FRIENDID", &Undo::FRIENDID}, {"FNICKNAME", &Undo::FNICKNAME}, {"CREATETIME", &Undo::CREATETIME}}};

// SENDTIME is not read from the message here; ParseOfflineJoinFriend fills it with the row's
// CREATETIME.
constexpr std::array<RecordField<JoinFriend>, 3> kOfflineJoinFriendFields{{
    {"MYID", &JoinFriend::MYID}, {"MYNICKNAME", &JoinFriend::MYNICKNAME}, {"REQCONTEXT", &JoinFriend::REQCONTEXT}}};
// Here the message supplies its own SENDTIME, so the row's time is not used.
constexpr std::array<RecordField<JoinFriend>, 5> kUndoJoinFriendFields{{
    {"MYID", &JoinFriend::MYID}, {"MYNICKNAME", &JoinFriend::MYNICKNAME}, {"REQCONTEXT", &JoinFriend::REQCONTEXT},
    {"SENDTIME", &JoinFriend::SENDTIME}, {"FRGPTYPE", &JoinFriend::FRGPTYPE}}};
// Serves both the offline and the undo parser; each adds CREATETIME from the row.
constexpr std::array<RecordField<EchoJoinFriend>, 4> kEchoJoinFriendFields{{
    {"ISSUCCESS", &EchoJoinFriend::ISSUCCESS}, {"USERID", &EchoJoinFriend::USERID},
    {"MYNICKNAME", &EchoJoinFriend::MYNICKNAME}, {"REASON", &EchoJoinFriend::REASON}}};
constexpr std::array<RecordField<P2PRequest>, 3> kP2PRequestFields{{
    {"OPTTYPE", &P2PRequest::OPTTYPE}, {"MYID", &P2PRequest::MYID}, {"MYNICKNAME", &P2PRequest::MYNICKNAME}}};
constexpr std::array<RecordField<EchoP2PRequest>, 3> kEchoP2PRequestFields{{
    {"OPTTYPE", &EchoP2PRequest::OPTTYPE}, {"USERID", &EchoP2PRequest::USERID},
    {"MYNICKNAME", &EchoP2PRequest::MYNICKNAME}}};

void Notify(MainNetWork& owner, void* data, int event, int result) {
    // The callback is read once into a local, so the pointer tested is the pointer called even if
    // another thread replaces it in between. With no callback set the report is dropped.
    if (NetCallback callback = owner.Callback()) callback(data, 0, event, result);
}

void PrintUnknownType() {
    // The system's own text, in the ANSI code page as its console expects.
    std::printf("%s\n", karvo::WideToAnsi(L"未知离线消息类型").c_str());
}

// The shared steps of the six parsers: the stored result, the items of the stored body,
// one report per item with every item so far. fill(record) adds what the row gives.
template <typename Record, typename Fields, typename Fill>
int ParseEmbedded(MainNetWork& owner, int cmd1, int cmd2, const std::string& body, const Fields& fields,
                  int event, bool logResult, Fill fill) {
    // A non-zero CMD2 is treated as the stored message's error code, and its body is not read.
    // Errors go out under cmd1 even when items use another event: a failed offline P2P request is
    // reported as 1042, its items as 10422.
    if (cmd2 != 0) {
        if (logResult) NetLog().Write(4, "RecvGetOfflineMsg,CMD = %d, ERRCODE = %d", cmd1, cmd2);
        Notify(owner, nullptr, cmd1, cmd2);
        return -1;
    }
    const ReplyItems items = ReadItemRows(body.data(), body.size());
    if (items.Empty()) {
        NetLog().Write(4, "RECV_DATA_NULL OR Data Overflow");
        Notify(owner, nullptr, cmd1, kResultNoRows);
        return -1;
    }
    std::vector<Record> records;
    // Reserving for all items keeps the records at fixed addresses while the vector grows between
    // callbacks.
    records.reserve(items.Rows().size());
    for (const XmlNodeList& item : items.Rows()) {
        Record record;
        ReadRecordFields(item, record, fields);
        // Runs after the table read, so a value taken from the row wins over one from the message.
        fill(record);
        records.push_back(std::move(record));
        // The receiver gets a pointer to this local vector, good only during the call. Three items
        // give three callbacks holding 1, 2 and 3 records, so the new one is always the last;
        // handling the whole vector each time would process 6.
        Notify(owner, &records, event, 0);
    }
    return 0;
}

// The parsers' return values are not used: a row whose message has an error or no items reports
// that through the callback, and the rows after it are still handled. An unknown CMD1 gives a
// console line and no callback.
void ParseOfflineRow(MainNetWork& owner, const Offline& row) {
    switch (row.CMD1) {
        case kMsgJoinFriend: RecvMainNetWork::ParseOfflineJoinFriend(owner, row, row.CREATETIME); break;
        case kMsgEchoJoinFriend: RecvMainNetWork::ParseOfflineEchoJoinFriend(owner, row, row.CREATETIME); break;
        case kMsgP2PRequest: RecvMainNetWork::ParseOfflineP2PRequest(owner, row, row.CREATETIME); break;
        case kMsgEchoP2PRequest: RecvMainNetWork::ParseOfflineEchoP2PRequest(owner, row, row.CREATETIME); break;
        default: PrintUnknownType(); break;
    }
}

// Only the two friend messages are handled for undo rows; a P2P command such as 1042 ends in the
// default branch here, unlike in ParseOfflineRow.
void ParseUndoRow(MainNetWork& owner, const Undo& row) {
    switch (row.CMD1) {
        case kMsgJoinFriend: RecvMainNetWork::ParseUndoJoinFriend(owner, row, row.CREATETIME); break;
        case kMsgEchoJoinFriend: RecvMainNetWork::ParseUndoEchoJoinFriend(owner, row, row.CREATETIME); break;
        default: PrintUnknownType(); break;
    }
}

}  // namespace

// ---------------------------------------------------------------- requests

int MainNetWork::GetOfflineMsg(int pageCount, int currentPage) {
    // Both parameters are ints, so a swapped call still compiles. GetOfflineMsg(20, 1) sends
    // CURRPAGE 1 and PAGECOUNT 20.
    std::string body = FieldBody({SessionField(*this), {"CURRPAGE", currentPage}, {"PAGECOUNT", pageCount}});
    return SendRequest(*this, kCmdGetOfflineMsg, body, &RecvMainNetWork::RecvGetOfflineMsg);
}

int MainNetWork::DeleteOfflineMsg() {
    // The body names the session and no message, whereas DeleteUndoMsg picks one by its ID.
    return SendRequest(*this, kCmdDeleteOfflineMsg, FieldBody({SessionField(*this)}),
                       &RecvMainNetWork::RecvDeleteOfflineMsg);
}

int MainNetWork::GetUndoMsg(const UndoMsgPageRequest& request) {
    std::string body =
        FieldBody({SessionField(*this), {"CURRPAGE", request.CURRPAGE}, {"PAGECOUNT", request.PAGECOUNT}});
    return SendRequest(*this, kCmdGetUndoMsg, body, &RecvMainNetWork::RecvGetUndoMsg);
}

int MainNetWork::DeleteUndoMsg(const std::wstring& id) {
    // ID is not marked omitWhenEmpty, so an empty id still goes out as an element.
    return SendRequest(*this, kCmdDeleteUndoMsg, FieldBody({SessionField(*this), {"ID", id}}),
                       &RecvMainNetWork::RecvDeleteUndoMsg);
}

// ---------------------------------------------------------------- replies

namespace RecvMainNetWork {

int RecvGetOfflineMsg(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    const ReplySpec spec{.name = "RecvMainNetWork::RecvGetOfflineMsg",
                         .logPrefix = "RecvGetOfflineMsg,",
                         .paged = true,
                         .noRowsCode = kResultNoUserRows,
                         .noRowsText = "NO user list OR Data Overflow",
                         .successText = "RecvGetOfflineMsg Success"};
    MainNetWork& owner = *request.owner;
    // Each row's stored message is reported as the row is read, before the page itself.
    return RowReply<Offline>({body, bodyLength, result, request, command}, spec,
                             [&](const XmlNodeList& row, const ListHeader& header) {
                                 Offline record;
                                 header.CopyTo(record);
                                 ReadRecordFields(row, record, kOfflineFields);
                                 // The body must be decoded before ParseOfflineRow, which reads
                                 // the items from record.body. An error in the embedded message
                                 // does not remove the row, which is still returned for the page.
                                 record.body = Base64Decode(XmlFindChildText(row, "BODYBYTE"));
                                 ParseOfflineRow(owner, record);
                                 return record;
                             });
}

// Walks the rows itself because each one is reported separately. Two rows with one valid friend
// message each give four callbacks: one record, the first row's item, two records, the second
// row's item.
int RecvGetUndoMsg(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    const ReplySpec spec{.name = "RecvMainNetWork::RecvGetUndoMsg",
                         .paged = true,
                         .noRowsCode = kResultNoUserRows,
                         .noRowsText = nullptr};
    const ReplyArgs args{body, bodyLength, result, request, command};
    std::optional<ReplyRows> rows = OpenRowReply(args, spec);
    if (!rows) return -1;
    if (rows->items.Empty()) return ReportNoRows(args, spec);
    // Every row is reported with the rows so far, then its stored message; nothing follows
    // the last row.
    std::vector<Undo> records;
    records.reserve(rows->items.Rows().size());
    for (const XmlNodeList& row : rows->items.Rows()) {
        Undo record;
        rows->header.CopyTo(record);
        ReadRecordFields(row, record, kUndoFields);
        record.body = Base64Decode(XmlFindChildText(row, "BODYBYTE"));
        // Copied, not moved, because ParseUndoRow still needs the record's command, time and body
        // below.
        records.push_back(record);
        // As in ParseEmbedded, the vector is a local that grows by one per call, so a receiver
        // that keeps rows must copy them before returning.
        CallBack(request, &records, 0, command, 0);
        ParseUndoRow(*request.owner, record);
    }
    LogLeave(spec);
    return 0;
}

int RecvDeleteOfflineMsg(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckReply({body, bodyLength, result, request, command}, {.name = "RecvMainNetWork::RecvDeleteOfflineMsg"});
}

int RecvDeleteUndoMsg(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckReply({body, bodyLength, result, request, command}, {.name = "RecvMainNetWork::RecvDeleteUndoMsg"});
}

int ParseOfflineJoinFriend(MainNetWork& owner, const OfflineMsgRecord& row, std::string rowTime) {
    // The lambda may capture rowTime by reference because ParseEmbedded runs it before returning
    // and does not keep it.
    return ParseEmbedded<JoinFriend>(owner, row.CMD1, row.CMD2, row.body, kOfflineJoinFriendFields, row.CMD1, true,
                                     [&](JoinFriend& record) { record.SENDTIME = rowTime; });
}

int ParseOfflineEchoJoinFriend(MainNetWork& owner, const OfflineMsgRecord& row, std::string rowTime) {
    return ParseEmbedded<EchoJoinFriend>(owner, row.CMD1, row.CMD2, row.body, kEchoJoinFriendFields, row.CMD1, true,
                                         [&](EchoJoinFriend& record) { record.CREATETIME = rowTime; });
}

int ParseOfflineP2PRequest(MainNetWork& owner, const OfflineMsgRecord& row, std::string rowTime) {
    // The event differs from CMD1 only here, which lets the receiver tell a stored P2P request
    // from the room-link command 1042.
    return ParseEmbedded<P2PRequest>(owner, row.CMD1, row.CMD2, row.body, kP2PRequestFields, kEventOfflineP2PRequest,
                                     true, [&](P2PRequest& record) { record.CREATETIME = rowTime; });
}

// The row's time is accepted but unused, so the echo record gets no time from the row; the unnamed
// parameter keeps the call in ParseOfflineRow the same as its neighbours.
int ParseOfflineEchoP2PRequest(MainNetWork& owner, const OfflineMsgRecord& row, std::string) {
    return ParseEmbedded<EchoP2PRequest>(owner, row.CMD1, row.CMD2, row.body, kEchoP2PRequestFields, row.CMD1, true,
                                         [](EchoP2PRequest&) {});
}

int ParseUndoJoinFriend(MainNetWork& owner, const UndoMsgRecord& row, std::string) {
    // Passing false for logResult means an error code in an undo row reaches the callback without
    // a log line. The empty fill leaves the message's own SENDTIME in place.
    return ParseEmbedded<JoinFriend>(owner, row.CMD1, row.CMD2, row.body, kUndoJoinFriendFields, row.CMD1, false,
                                     [](JoinFriend&) {});
}

int ParseUndoEchoJoinFriend(MainNetWork& owner, const UndoMsgRecord& row, std::string rowTime) {
    return ParseEmbedded<EchoJoinFriend>(owner, row.CMD1, row.CMD2, row.body, kEchoJoinFriendFields, row.CMD1, false,
                                         [&](EchoJoinFriend& record) { record.CREATETIME = rowTime; });
}

}  // namespace RecvMainNetWork
