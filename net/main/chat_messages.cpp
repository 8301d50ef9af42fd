// Chat record messages of the main service. Every request goes to the KIS server. The
// chat history rows carry their text messages as Base64 XML bodies of their own.
#include "main/chat_messages.h"

#include <array>
#include <map>

#include "core/base64.h"
#include "core/result_codes.h"
#include "karvonet/chat_records.h"
#include "karvonet/friend_records.h"
#include "main/main_net_work.h"
#include "main/message_fields.h"
#include "main/reply_pattern.h"
#include "main/request_builder.h"

namespace {

// Chat-family commands.
constexpr int kCmdSearchChatInfo = 2524;
constexpr int kCmdAddFriendChat = 2525;
constexpr int kCmdSearchHistoryChat = 2542;
constexpr int kCmdDeleteHistoryChatInfo = 2560;
constexpr int kCmdGetChatFriendInfo = 2561;
constexpr int kCmdGetLoginLogoutTime = 2562;
constexpr int kCmdGetOfflineChatFriendIDList = 2563;
// The unicast text message whose bodies the history rows carry: the event of their report.
constexpr int kEventUnicastTextMsg = 1006;

using ChatInfo = ChatInfoRecord;
using History = HistoryChatRecord;
using TextMsg = UnicastTextMsgRecord;
using OfflineFriend = OfflineChatFriendRecord;

// Each entry pairs a child element's name with the member it fills. Keep the array size in step
// with the entries: one that is too small does not compile, while one that is too large compiles
// and leaves empty entries at the end.
constexpr std::array<RecordField<ChatInfo>, 9> kChatInfoFields{{
    {"MYUID", &ChatInfo::MYUID}, {"FROMUID", &ChatInfo::FROMUID}, {"ROOMID", &ChatInfo::ROOMID},
    {"MYNICKNAME", &ChatInfo::MYNICKNAME}, {"FRONICKNAME", &ChatInfo::FRONICKNAME},
    {"MESSAGETYPE", &ChatInfo::MESSAGETYPE}, {"MSGCONTENT", &ChatInfo::MSGCONTENT},
    {"CREATETIME", &ChatInfo::CREATETIME}, {"ENDTIME", &ChatInfo::ENDTIME}}};

// "CREATETIEM" is the spelling looked up in the reply, so correcting it here would lose the value.
// "BODYBYTE" is not in the table because its text has to be decoded first; RecvSearchHistoryChat
// reads it on its own.
constexpr std::array<RecordField<History>, 5> kHistoryFields{{
    {"ID", &History::ID}, {"USERID", &History::USERID}, {"FRIENDID", &History::FRIENDID},
    {"FNICKNAME", &History::FNICKNAME}, {"CREATETIEM", &History::CREATETIEM}}};

// An embedded message names its sender "FNICKNAME"; its "UNICKNAME" is not read.
constexpr std::array<RecordField<TextMsg>, 7> kTextMsgFields{{
    {"FNICKNAME", &TextMsg::UNICKNAME}, {"FONT", &TextMsg::FONT}, {"FONTSIZE", &TextMsg::FONTSIZE},
    {"FONTCOLOR", &TextMsg::FONTCOLOR}, {"FONTSTYLE", &TextMsg::FONTSTYLE}, {"TEXT", &TextMsg::TEXT},
    {"SENDTIME", &TextMsg::SENDTIME}}};

// The two texts are crossed against the element order: the login time lands in text2 and the
// logout time in text1. Whoever receives the record has to read them that way round.
constexpr std::array<RecordField<TwoWStringRecord>, 2> kLoginTimeFields{{
    {"LOGINDT", &TwoWStringRecord::text2}, {"LOGOUTDT", &TwoWStringRecord::text1}}};

constexpr std::array<RecordField<OfflineFriend>, 3> kOfflineFriendFields{{
    {"FRIENDID", &OfflineFriend::FRIENDID}, {"MCOUNT", &OfflineFriend::MCOUNT},
    {"NICKNAME", &OfflineFriend::NICKNAME}}};

// The chat partner of a row: the row's user unless that is the member, then the friend.
constexpr std::array<RecordField<FourWStringRecord>, 3> kUserPartnerFields{{
    {"UNICKNAME", &FourWStringRecord::text2}, {"UNOTENAME", &FourWStringRecord::text4},
    {"UHEADIMGURL", &FourWStringRecord::text3}}};
// Unlike the user table, this one has an entry for text1: by the time it is used text1 holds the
// member's own id, and "FRIENDID" has to replace it.
constexpr std::array<RecordField<FourWStringRecord>, 4> kFriendPartnerFields{{
    {"FRIENDID", &FourWStringRecord::text1}, {"FNICKNAME", &FourWStringRecord::text2},
    {"FNOTENAME", &FourWStringRecord::text4}, {"FHEADIMGURL", &FourWStringRecord::text3}}};

// The partners are handed over ordered as the service's UTF-16 ids compare.
std::u16string Utf16Units(const std::wstring& text) {
    // Where wchar_t is 32 bits wide, comparing wide strings orders them by code point, which
    // differs from UTF-16 order above U+FFFF. For example U+1F600 becomes D83D DE00 and so sorts
    // before U+FF01, although its code point is larger.
    std::u16string units;
    // One unit per character is only the lower bound; each surrogate pair adds one more and the
    // string grows if it has to.
    units.reserve(text.size());
    for (wchar_t c : text) {
        auto point = static_cast<uint32_t>(c);
        if (point >= 0x10000) {
            // The offset leaves 20 bits, split into two halves of ten. For U+1F600 it leaves
            // 0xF600: the upper bits 0x3D give 0xD83D and the lower bits 0x200 give 0xDE00.
            point -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
        } else {
            // Values below 0x10000 fit one unit and pass unchanged, a lone surrogate included, so
            // two different ids never fold into one key.
            units.push_back(static_cast<char16_t>(point));
        }
    }
    return units;
}

}  // namespace

// ---------------------------------------------------------------- requests

int MainNetWork::SearchChatInfo(const ChatSearchRequest& request) {
    // Two names end in a blank on the wire; the reply's "MESSAGETYPE" has none.
    std::string body = FieldBody({SessionField(*this), {"CURRPAGE", request.CURRPAGE},
                                  {"MESSAGETYPE ", request.MESSAGETYPE}, {"DAY", request.DAY},
                                  {"PAGECOUNT ", request.PAGECOUNT}});
    // The command and its handler are paired here. The handler opens its reply as paged, in
    // keeping with the page fields sent above.
    return SendRequest(*this, kCmdSearchChatInfo, body, &RecvMainNetWork::RecvSearchChatInfo);
}

// Sends the same fields as AndFriendWithNote, the member's own id as "MYID" among them, but under
// a command of its own whose reply is a plain acknowledgement.
int MainNetWork::AddFriendChat(const FriendNoteRecord& friendNote) {
    std::string body = FieldBody({SessionField(*this), OwnUserField(*this, "MYID"), {"FRIENDID", friendNote.FRIENDID},
                                  {"TYPEID", friendNote.TYPEID}, {"FRMARKNAME", friendNote.FRMARKNAME}});
    return SendRequest(*this, kCmdAddFriendChat, body, &RecvMainNetWork::RecvAddFriendChat);
}

// The page fields are sent every time, while the times and the friend id are filters marked to be
// left out when empty. A search by friend alone therefore carries "FRIENDID" but neither
// "SDATETIME" nor "EDATETIME".
int MainNetWork::SearchHistoryChat(int currentPage, int pageCount, const std::wstring& friendId,
                                   const std::wstring& startTime, const std::wstring& endTime) {
    std::string body = FieldBody({SessionField(*this), {"CURRPAGE", currentPage}, {"PAGECOUNT", pageCount},
                                  {"SDATETIME", startTime, kOmitWhenEmpty}, {"EDATETIME", endTime, kOmitWhenEmpty},
                                  {"FRIENDID", friendId, kOmitWhenEmpty}});
    return SendRequest(*this, kCmdSearchHistoryChat, body, &RecvMainNetWork::RecvSearchHistoryChat);
}

// All four selectors are optional and combine in one body. With all of them empty only the session
// field remains, and what is deleted then is for the server to decide, so callers should choose
// their arguments with care.
int MainNetWork::DeleteHistoryChatInfo(const std::wstring& id, const std::wstring& startTime,
                                       const std::wstring& endTime, const std::wstring& friendId) {
    std::string body = FieldBody({SessionField(*this), {"ID", id, kOmitWhenEmpty},
                                  {"SDATETIME", startTime, kOmitWhenEmpty}, {"EDATETIME", endTime, kOmitWhenEmpty},
                                  {"FRIENDID", friendId, kOmitWhenEmpty}});
    return SendRequest(*this, kCmdDeleteHistoryChatInfo, body, &RecvMainNetWork::RecvDeleteHistoryChatInfo);
}

// Both times are sent even when empty, unlike in SearchHistoryChat, where an empty time is left
// out.
int MainNetWork::GetChatFriendInfo(const std::wstring& startTime, const std::wstring& endTime) {
    std::string body = FieldBody({SessionField(*this), {"SDATETIME", startTime}, {"EDATETIME", endTime}});
    // This is the one request among the chat messages that passes extras. They are moved into the
    // call, so set them before it and do not use them after it.
    RequestExtras extras;
    extras.numbered = true;
    return SendRequest(*this, kCmdGetChatFriendInfo, body, &RecvMainNetWork::RecvGetChatFriendInfo, std::move(extras));
}

int MainNetWork::GetLoginLogoutTime() {
    return SendRequest(*this, kCmdGetLoginLogoutTime, FieldBody({SessionField(*this)}),
                       &RecvMainNetWork::RecvGetLoginLogoutTime);
}

// The body is the same as that of GetChatFriendInfo; the command, the handler and the missing
// extras set the two apart.
int MainNetWork::GetOfflineChatFriendIDList(const std::wstring& startTime, const std::wstring& endTime) {
    std::string body = FieldBody({SessionField(*this), {"SDATETIME", startTime}, {"EDATETIME", endTime}});
    return SendRequest(*this, kCmdGetOfflineChatFriendIDList, body, &RecvMainNetWork::RecvGetOfflineChatFriendIDList);
}

// ---------------------------------------------------------------- replies

namespace RecvMainNetWork {

int RecvSearchChatInfo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    const ReplySpec spec{.name = "RecvMainNetWork::RecvSearchChatInfo",
                         .logPrefix = "RecvSearchChatInfo,",
                         .paged = true,
                         .noRowsCode = kResultNoUserRows,
                         .noRowsText = "NO ROWS",
                         .successText = "RecvSearchChatInfo Success"};
    return RowReply<ChatInfo>({body, bodyLength, result, request, command}, spec,
                              [](const XmlNodeList& row, const ListHeader& header) {
                                  ChatInfo record;
                                  // The header's values go in before the row's elements, so if
                                  // both fill a member, the row's value stands.
                                  header.CopyTo(record);
                                  ReadRecordFields(row, record, kChatInfoFields);
                                  return record;
                              });
}

// The rows are walked by hand instead of through RowReply because one reply leads to two reports.
// Each row is a conversation whose decoded body is itself a list of messages; the messages of all
// rows are gathered into one vector and the conversations into another. Both are reported only
// after the last row has been read, so a failure halfway leaves nothing delivered.
int RecvSearchHistoryChat(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    const ReplySpec spec{.name = "RecvMainNetWork::RecvSearchHistoryChat",
                         .paged = true,
                         .noRowsCode = kResultNoUserRows,
                         .noRowsText = nullptr};
    const ReplyArgs args{body, bodyLength, result, request, command};
    // An empty optional means the reply gave no list to work on, and the handler ends with -1. A
    // list that opened but holds no rows is a separate case, reported with the code and text from
    // spec.
    std::optional<ReplyRows> rows = OpenRowReply(args, spec);
    if (!rows) return -1;
    if (rows->items.Empty()) return ReportNoRows(args, spec);
    std::vector<History> histories;
    std::vector<TextMsg> messages;
    histories.reserve(rows->items.Rows().size());
    for (const XmlNodeList& row : rows->items.Rows()) {
        History history;
        rows->header.CopyTo(history);
        ReadRecordFields(row, history, kHistoryFields);
        // The record keeps the decoded XML, not the Base64 text, so those who receive the
        // conversations get the body in readable form. It must be in place before the items are
        // read from it below.
        history.body = Base64Decode(XmlFindChildText(row, "BODYBYTE"));
        // This is a copy and must not become a move: the body and the ids of the local history are
        // still read below.
        histories.push_back(history);

        const ReplyItems items = ReadItemRows(history.body.data(), history.body.size());
        // One conversation without messages spoils the page: nothing of it is delivered.
        if (items.Empty()) {
            NetLog().Write(4, "RECV_DATA_NULL OR Data Overflow");
            // The report carries the page's own command, not the event of the messages, and the
            // code is kResultNoRows rather than the kResultNoUserRows that spec sets for a page
            // without rows.
            CallBack(request, nullptr, 0, command, kResultNoRows);
            return -1;
        }
        for (const XmlNodeList& item : items.Rows()) {
            TextMsg message;
            // These four values come from the conversation, as the table for the items does not
            // fill them. FNICKNAME here is the friend's name from the row, while the item's
            // element of the same name goes to UNICKNAME.
            message.FNICKNAME = history.FNICKNAME;
            message.USERID = history.USERID;
            message.ID = history.ID;
            message.FRIENDID = history.FRIENDID;
            rows->header.CopyTo(message);
            ReadRecordFields(item, message, kTextMsgFields);
            messages.push_back(std::move(message));
        }
    }
    // The messages go out before the conversations they belong to. Three conversations with 2, 5
    // and 1 messages give one report of 8 messages in row order, then one of 3 conversations. Both
    // vectors are locals, so the addresses handed over are good only until this handler returns.
    CallBack(request, &messages, 0, kEventUnicastTextMsg, 0);
    CallBack(request, &histories, 0, command, 0);
    LogLeave(spec);
    return 0;
}

// Reduces the rows to a list of the people the member has chatted with. For each row it picks the
// side that is not the member, keeps one entry per id in an ordered map, and reports the map's
// values as a vector.
int RecvGetChatFriendInfo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    // This reply passes its command as the count of every report, failures included.
    const ReplySpec spec{.name = "RecvMainNetWork::RecvGetChatFriendInfo",
                         .count = command,
                         .noRowsCode = kResultNoRowsFamily,
                         .noRowsText = kNoFamilyRowsText};
    const ReplyArgs args{body, bodyLength, result, request, command};
    std::optional<ReplyRows> rows = OpenRowReply(args, spec);
    if (!rows) return -1;
    if (rows->items.Empty()) return ReportNoRows(args, spec);
    const std::wstring ownUserId = request.owner->UserIDText();
    // One entry per partner: a later row of the same partner replaces the earlier one.
    std::map<std::u16string, FourWStringRecord> partners;
    for (const XmlNodeList& row : rows->items.Rows()) {
        FourWStringRecord partner;
        partner.text1 = XmlFindChildTextW(row, "USERID");
        // With member 100, a row from user 300 keeps 300 as the partner's id, while a row from
        // user 100 to friend 200 takes 200 from "FRIENDID". Rows in either direction between 100
        // and 200 thus end up under the same partner.
        if (partner.text1 != ownUserId) ReadRecordFields(row, partner, kUserPartnerFields);
        else ReadRecordFields(row, partner, kFriendPartnerFields);
        // The key is built only now because the friend table may have replaced text1. Taken
        // earlier, it would file all rows sent by the member under the member's own id.
        partners[Utf16Units(partner.text1)] = partner;
    }
    std::vector<FourWStringRecord> records;
    records.reserve(partners.size());
    // Walking the map yields the ids in ascending order as texts, not as numbers, so "10" comes
    // before "9". The records can be moved out because the map is not used again.
    for (auto& entry : partners) records.push_back(std::move(entry.second));
    // The command is passed twice on purpose, first as the count and then as the event, so the
    // count says nothing about how many partners there are.
    CallBack(request, &records, command, command, 0);
    LogLeave(spec);
    return 0;
}

// The row is read wholly through kLoginTimeFields, so the crossed order of text1 and text2 set
// there is what the receiver sees.
int RecvGetLoginLogoutTime(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return FieldRowReply<TwoWStringRecord>({body, bodyLength, result, request, command},
                                           FamilyRowSpec("RecvMainNetWork::RecvGetLoginLogoutTime"), kLoginTimeFields);
}

int RecvGetOfflineChatFriendIDList(const char* body, int bodyLength, int result, RequestThreadParam& request,
                                   int command) {
    return FieldRowReply<OfflineFriend>({body, bodyLength, result, request, command},
                                        FamilyRowSpec("RecvMainNetWork::RecvGetOfflineChatFriendIDList"),
                                        kOfflineFriendFields);
}

// No record is read from the body; the caller learns only how the request went.
int RecvAddFriendChat(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckReply({body, bodyLength, result, request, command}, {.name = "RecvMainNetWork::RecvAddFriendChat"});
}

int RecvDeleteHistoryChatInfo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckReply({body, bodyLength, result, request, command},
                    {.name = "RecvMainNetWork::RecvDeleteHistoryChatInfo"});
}

}  // namespace RecvMainNetWork
