// Friend and group messages of the main service. Every request goes to the KIS server;
// the row replies read their records through the element tables below.
#include "main/friend_messages.h"

#include <array>

#include "core/result_codes.h"
#include "karvonet/friend_records.h"
#include "main/main_net_work.h"
#include "main/message_fields.h"
#include "main/reply_pattern.h"
#include "main/request_builder.h"

namespace {

// Friend-family commands.
constexpr int kCmdFGroopInfo = 501;
constexpr int kCmdFGroopMember = 502;
constexpr int kCmdChangeGroopInfo = 504;
constexpr int kCmdDeleteFriend = 505;
constexpr int kCmdAddFGroop = 506;
constexpr int kCmdUpdateGroopMember = 509;
// Shared by AndFriendWithNote and AndFriend, so RecvAndFriend answers both forms of the request.
constexpr int kCmdAndFriend = 531;
constexpr int kCmdDeleteFromBlacklist = 535;
constexpr int kCmdIsFriend = 2538;
constexpr int kCmdDeleteFGroop = 2543;
constexpr int kCmdChangeFBeizhu = 2544;
constexpr int kCmdDeleteFGroopMember = 2545;

// The is-friend reply carries its answer, a friend state, as the header's result.
constexpr int kLastFriendState = 3;

using Group = FriendGroupRecord;
using Member = FriendMemberRecord;

// The same three members as in kGroupAddedFields, in another order. The list and the add reply
// have a table each, so a change to one reply's elements does not touch the other.
constexpr std::array<RecordField<Group>, 3> kGroupListFields{{
    {"TYPEID", &Group::TYPEID}, {"TYPENAME", &Group::TYPENAME}, {"UID", &Group::UID}}};
constexpr std::array<RecordField<Group>, 3> kGroupAddedFields{{
    {"UID", &Group::UID}, {"TYPEID", &Group::TYPEID}, {"TYPENAME", &Group::TYPENAME}}};
// The move reply names the moved friend "FRIENDID".
constexpr std::array<RecordField<Group>, 3> kMemberMovedFields{{
    {"TYPEID", &Group::TYPEID}, {"NEWTYPEID", &Group::NEWTYPEID}, {"FRIENDID", &Group::UID}}};
// "FUNOTENAME", the remark name, is the same element that ChangeFBeizhu sends. The paging values
// of a member record are not in this table; they come from the list header.
constexpr std::array<RecordField<Member>, 10> kMemberFields{{
    {"USERID", &Member::USERID}, {"NICKNAME", &Member::NICKNAME}, {"SEX", &Member::SEX},
    {"PROVINCE", &Member::PROVINCE}, {"TYPEID", &Member::TYPEID}, {"STATETYPE", &Member::STATETYPE},
    {"LOGINNODEID", &Member::LOGINNODEID}, {"FUNOTENAME", &Member::FUNOTENAME}, {"HEADIMG", &Member::HEADIMG},
    {"SIGNNAME", &Member::SIGNNAME}}};

// Sets only the name in the spec and leaves its other members at their defaults. Handlers that
// need a code or text of their own have to build the spec themselves.
int Ack(const ReplyArgs& args, const char* name) { return AckReply(args, {.name = name}); }

}  // namespace

// ---------------------------------------------------------------- requests

int MainNetWork::FGroopInfo() {
    return SendRequest(*this, kCmdFGroopInfo, FieldBody({SessionField(*this)}), &RecvMainNetWork::RecvFGroopInfo);
}

// All fields are sent whatever their value, so a zero group id or type goes out as a zero and is
// not left out. The reply is opened as paged, in line with the page fields here.
int MainNetWork::FGroopMember(int currentPage, int pageCount, int groupId, int getType) {
    std::string body = FieldBody({SessionField(*this), {"CURRPAGE", currentPage}, {"GETTYPE", getType},
                                  OwnUserField(*this), {"TYPEID", groupId}, {"PAGECOUNT", pageCount}});
    return SendRequest(*this, kCmdFGroopMember, body, &RecvMainNetWork::RecvFGroopMember);
}

// The "USERID" comes from the caller here, whereas the other requests that name the member take it
// from OwnUserField. On success the reply brings a row with the old and the new group, read
// through kMemberMovedFields.
int MainNetWork::UpdateGroopMember(const std::wstring& userId, const std::wstring& friendId, int groupId) {
    std::string body =
        FieldBody({SessionField(*this), {"TYPEID", groupId}, {"USERID", userId}, {"FRIENDID", friendId}});
    return SendRequest(*this, kCmdUpdateGroopMember, body, &RecvMainNetWork::RecvUpdateGroopMember);
}

int MainNetWork::DeleteFriend(const std::wstring& friendId) {
    std::string body = FieldBody({SessionField(*this), OwnUserField(*this), {"FRIENDID", friendId}});
    return SendRequest(*this, kCmdDeleteFriend, body, &RecvMainNetWork::RecvDeleteFriend);
}

// The record's group and remark name travel with the friend's id in one request, so no separate
// ChangeFBeizhu call is needed to send the remark.
int MainNetWork::AndFriendWithNote(const FriendNoteRecord& friendNote) {
    std::string body = FieldBody({SessionField(*this), OwnUserField(*this, "MYID"), {"FRIENDID", friendNote.FRIENDID},
                                  {"TYPEID", friendNote.TYPEID}, {"FRMARKNAME", friendNote.FRMARKNAME}});
    return SendRequest(*this, kCmdAndFriend, body, &RecvMainNetWork::RecvAndFriend);
}

// The short form under the same command: "FRMARKNAME" is missing altogether rather than sent
// empty.
int MainNetWork::AndFriend(const std::wstring& friendId, int groupId) {
    std::string body =
        FieldBody({SessionField(*this), OwnUserField(*this, "MYID"), {"FRIENDID", friendId}, {"TYPEID", groupId}});
    return SendRequest(*this, kCmdAndFriend, body, &RecvMainNetWork::RecvAndFriend);
}

// The user to take off the list goes as "STOPID", and the member's own id is sent beside it.
int MainNetWork::DeleteFromBlacklist(const std::wstring& userId) {
    std::string body = FieldBody({SessionField(*this), OwnUserField(*this), {"STOPID", userId}});
    return SendRequest(*this, kCmdDeleteFromBlacklist, body, &RecvMainNetWork::RecvDeleteFromBlacklist);
}

// The answer does not come back as a row: RecvIsFriend takes it from the result number of the
// reply.
int MainNetWork::IsFriend(const std::wstring& friendId) {
    std::string body = FieldBody({SessionField(*this), OwnUserField(*this), {"FRIENDID", friendId}});
    return SendRequest(*this, kCmdIsFriend, body, &RecvMainNetWork::RecvIsFriend);
}

int MainNetWork::ChangeGroopInfo(int groupId, const std::wstring& groupName) {
    std::string body = FieldBody({SessionField(*this), {"TYPEID", groupId}, {"TYPENAME", groupName}});
    return SendRequest(*this, kCmdChangeGroopInfo, body, &RecvMainNetWork::RecvChangeGroopInfo);
}

// Only the name is sent. The new group's id comes back as "TYPEID" in the reply, which is why this
// request has a row reply while renaming and deleting a group are merely acknowledged.
int MainNetWork::AddFGroop(const std::wstring& groupName) {
    return SendRequest(*this, kCmdAddFGroop, FieldBody({SessionField(*this), {"TYPENAME", groupName}}),
                       &RecvMainNetWork::RecvAddFGroop);
}

// The body is identical to that of DeleteFGroopMember, so the command alone tells the server which
// of the two is meant. Take care not to swap them.
int MainNetWork::DeleteFGroop(int groupId) {
    return SendRequest(*this, kCmdDeleteFGroop, FieldBody({SessionField(*this), {"TYPEID", groupId}}),
                       &RecvMainNetWork::RecvDeleteFGroop);
}

// The friend's id is named "FID" in this request, not "FRIENDID" as in the others.
int MainNetWork::ChangeFBeizhu(const std::wstring& friendId, const std::wstring& remarkName) {
    std::string body = FieldBody({SessionField(*this), {"FID", friendId}, {"FUNOTENAME", remarkName}});
    return SendRequest(*this, kCmdChangeFBeizhu, body, &RecvMainNetWork::RecvChangeFBeizhu);
}

// Takes a group id and no friend id, so it cannot single out one member.
int MainNetWork::DeleteFGroopMember(int groupId) {
    return SendRequest(*this, kCmdDeleteFGroopMember, FieldBody({SessionField(*this), {"TYPEID", groupId}}),
                       &RecvMainNetWork::RecvDeleteFGroopMember);
}

// ---------------------------------------------------------------- replies

namespace RecvMainNetWork {

// The list is not paged, and a reply without groups has its own code and text, so it is reported
// differently from an empty member list.
int RecvFGroopInfo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return FieldRowReply<Group>({body, bodyLength, result, request, command},
                                {.name = "RecvMainNetWork::RecvFGroopInfo",
                                 .logPrefix = "RecvFGroopInfo,",
                                 .noRowsCode = kResultNoFriendGroups,
                                 .noRowsText = "NO_FGOOP_INFO OR Data Overflow"},
                                kGroupListFields);
}

int RecvFGroopMember(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    const ReplySpec spec{.name = "RecvMainNetWork::RecvFGroopMember",
                         .logPrefix = "RecvFGroopMember,",
                         .paged = true,
                         .noRowsCode = kResultNoGroupMembers,
                         .noRowsText = "NO_MEMBER OR Data Overflow"};
    return RowReply<Member>({body, bodyLength, result, request, command}, spec,
                            [](const XmlNodeList& row, const ListHeader& header) {
                                // A fresh record is made for each row, so an element missing from
                                // one row cannot take over the value of the row before. The header
                                // is copied first and the row's own elements follow.
                                Member record;
                                header.CopyTo(record);
                                ReadRecordFields(row, record, kMemberFields);
                                return record;
                            });
}

// The moved friend's id ends up in UID, because the table maps "FRIENDID" there. The receiver gets
// a group record, not a member record.
int RecvUpdateGroopMember(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return FieldRowReply<Group>({body, bodyLength, result, request, command},
                                FamilyRowSpec("RecvMainNetWork::RecvUpdateGroopMember"), kMemberMovedFields);
}

int RecvAddFGroop(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return FieldRowReply<Group>({body, bodyLength, result, request, command},
                                FamilyRowSpec("RecvMainNetWork::RecvAddFGroop"), kGroupAddedFields);
}

// Here the result number is the answer itself and not just a status, so the handler checks its
// range instead of going through the acknowledgement path, and it never reads the body for the
// state.
int RecvIsFriend(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    const ReplySpec spec{.name = "RecvMainNetWork::RecvIsFriend"};
    const ReplyArgs args{body, bodyLength, result, request, command};
    // The values 0 to 3 are states and anything else is a server result. A result of 2 is reported
    // as state 2, while -1 or 4 goes to ReportServerResult and the handler returns -1. A new state
    // above 3 would need kLastFriendState raised, or it would be taken for a failure.
    if (result < 0 || result > kLastFriendState) {
        ReportServerResult(args, spec);
        return -1;
    }
    // The state is handed over by address, so the receiver must read it before this handler
    // returns.
    int friendState = result;
    KARVO_LOG_ENTER(spec.name);
    // The state travels as data and the result passed on is 0, so a state such as 3 is not
    // mistaken for an error code.
    CallBack(request, &friendState, 0, command, 0);
    LogLeave(spec);
    return 0;
}

// Serves both ways of adding a friend, with or without a remark name; the acknowledgement does not
// say which one was sent.
int RecvAndFriend(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return Ack({body, bodyLength, result, request, command}, "RecvMainNetWork::RecvAndFriend");
}

int RecvDeleteFriend(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return Ack({body, bodyLength, result, request, command}, "RecvMainNetWork::RecvDeleteFriend");
}

int RecvDeleteFromBlacklist(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return Ack({body, bodyLength, result, request, command}, "RecvMainNetWork::RecvDeleteFromBlacklist");
}

// The new name is not returned as a record, so a caller that shows it has to keep what it sent or
// ask for the list again with FGroopInfo.
int RecvChangeGroopInfo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return Ack({body, bodyLength, result, request, command}, "RecvMainNetWork::RecvChangeGroopInfo");
}

int RecvDeleteFGroop(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return Ack({body, bodyLength, result, request, command}, "RecvMainNetWork::RecvDeleteFGroop");
}

int RecvChangeFBeizhu(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return Ack({body, bodyLength, result, request, command}, "RecvMainNetWork::RecvChangeFBeizhu");
}

// Like the other acknowledgements it passes its own full name, the only thing in the spec that
// sets these handlers apart.
int RecvDeleteFGroopMember(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return Ack({body, bodyLength, result, request, command}, "RecvMainNetWork::RecvDeleteFGroopMember");
}

}  // namespace RecvMainNetWork
