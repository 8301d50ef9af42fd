// Profile, search and random match messages of the main service. The profile travels
// under its field names in both directions, so one element table serves the change
// request and the read reply.
#include "main/profile_messages.h"

#include <array>

#include "core/result_codes.h"
#include "karvonet/friend_records.h"
#include "karvonet/profile_records.h"
#include "main/main_net_work.h"
#include "main/message_fields.h"
#include "main/reply_pattern.h"
#include "main/request_builder.h"

namespace {

// Profile-family commands; the device type 6 uses the pay service's numbers.
constexpr int kCmdFInfo = 530;
// Profile reading and changing have two numbers each, 530 or 6310 and 503 or 6311, picked per call
// by UsesKpsCommands. Search and random match have one number for either case.
constexpr int kCmdKpsFInfo = 6310;
constexpr int kCmdChangeUInfo = 503;
constexpr int kCmdKpsChangeUInfo = 6311;
constexpr int kCmdSearchFriend = 1004;
constexpr int kCmdRandomMatch = 1033;

// The visibility flags the service knows; any other value leaves the flag out.
constexpr int kFirstFlagValue = 1;
// Both bounds are inclusive and apply to sending only; RecvFInfo stores a flag as it arrives.
constexpr int kLastFlagValue = 3;

using Profile = UserProfileRecord;
using Found = FriendSearchRecord;
using Member = FriendMemberRecord;

// NICKNAME comes first: the change request keeps it as the pending nickname.
constexpr std::array<RecordField<Profile>, 27> kProfileTexts{{
    {"NICKNAME", &Profile::NICKNAME}, {"PINYIN", &Profile::PINYIN}, {"QUANPIN", &Profile::QUANPIN},
    {"HEADIMGURL", &Profile::HEADIMGURL}, {"SEX", &Profile::SEX}, {"AGE", &Profile::AGE},
    {"BIRTHDAY", &Profile::BIRTHDAY}, {"PROVINCE", &Profile::PROVINCE}, {"CITY", &Profile::CITY},
    {"AREA", &Profile::AREA}, {"CONSTELLATION", &Profile::CONSTELLATION}, {"TEL", &Profile::TEL},
    {"MOBILE", &Profile::MOBILE}, {"EMAIL", &Profile::EMAIL}, {"QQ", &Profile::QQ}, {"MSN", &Profile::MSN},
    {"DESCR", &Profile::DESCR}, {"INDUSTRY", &Profile::INDUSTRY}, {"MARRY", &Profile::MARRY},
    {"UIDENTITY", &Profile::UIDENTITY}, {"BLOOD", &Profile::BLOOD}, {"SHENGXIAO", &Profile::SHENGXIAO},
    {"HEIGHT", &Profile::HEIGHT}, {"XUELI", &Profile::XUELI}, {"RANK", &Profile::RANK},
    {"SIGNNAME", &Profile::SIGNNAME}, {"TRUENAME", &Profile::TRUENAME}}};

// Ties an element name to the int member that holds it, so that ChangeUInfo and RecvFInfo can walk
// the same table, one writing and the other reading.
struct ProfileFlag {
    const char* element;
    int Profile::*member;
};
// The first 24 entries belong to the first 24 texts above, in the same order; RANK, SIGNNAME and
// TRUENAME have no flag, and ISCHECK has no text. The array size must match the entries: a larger
// size compiles, but leaves entries with a null element name for the loops to trip over.
constexpr std::array<ProfileFlag, 25> kProfileFlags{{
    {"IS_NICKNAME", &Profile::IS_NICKNAME}, {"IS_PINYIN", &Profile::IS_PINYIN},
    {"IS_QUANPIN", &Profile::IS_QUANPIN}, {"IS_HEADIMGURL", &Profile::IS_HEADIMGURL},
    {"IS_SEX", &Profile::IS_SEX}, {"IS_AGE", &Profile::IS_AGE}, {"IS_BIRTHDAY", &Profile::IS_BIRTHDAY},
    {"IS_PROVINCE", &Profile::IS_PROVINCE}, {"IS_CITY", &Profile::IS_CITY}, {"IS_AREA", &Profile::IS_AREA},
    {"IS_CONSTELLATION", &Profile::IS_CONSTELLATION}, {"IS_TEL", &Profile::IS_TEL},
    {"IS_MOBILE", &Profile::IS_MOBILE}, {"IS_EMAIL", &Profile::IS_EMAIL}, {"IS_QQ", &Profile::IS_QQ},
    {"IS_MSN", &Profile::IS_MSN}, {"IS_DESCR", &Profile::IS_DESCR}, {"IS_INDUSTRY", &Profile::IS_INDUSTRY},
    {"IS_MARRY", &Profile::IS_MARRY}, {"IS_UIDENTITY", &Profile::IS_UIDENTITY}, {"IS_BLOOD", &Profile::IS_BLOOD},
    {"IS_SHENGXIAO", &Profile::IS_SHENGXIAO}, {"IS_HEIGHT", &Profile::IS_HEIGHT},
    {"IS_XUELI", &Profile::IS_XUELI}, {"ISCHECK", &Profile::ISCHECK}}};

// Holds what comes from a row itself. The page numbers of a FriendSearchRecord come from the list
// header and are set in RecvSearchFriend.
constexpr std::array<RecordField<Found>, 13> kFoundFields{{
    {"USERID", &Found::USERID}, {"NICKNAME", &Found::NICKNAME}, {"SEX", &Found::SEX}, {"AGE", &Found::AGE},
    {"MOBILE", &Found::MOBILE}, {"PROVINCE", &Found::PROVINCE}, {"LOGINNODEID", &Found::LOGINNODEID},
    {"EMAIL", &Found::EMAIL}, {"HEADIMGURL", &Found::HEADIMGURL}, {"CITY", &Found::CITY},
    {"AREA", &Found::AREA}, {"ISLEVEL", &Found::ISLEVEL}, {"ISCHECK", &Found::ISCHECK}}};

// A match fills a FriendMemberRecord from these five elements; no other member of the record is
// read from the reply.
constexpr std::array<RecordField<Member>, 5> kMatchFields{{
    {"USERID", &Member::USERID}, {"NICKNAME", &Member::NICKNAME}, {"SEX", &Member::SEX},
    {"PROVINCE", &Member::PROVINCE}, {"LOGINNODEID", &Member::LOGINNODEID}}};

}  // namespace

// ---------------------------------------------------------------- requests

int MainNetWork::FInfo(const std::wstring& userId) {
    // The number is chosen on each call, and the body and handler are the same for both numbers.
    const int command = UsesKpsCommands(*this) ? kCmdKpsFInfo : kCmdFInfo;
    return SendRequest(*this, command, FieldBody({SessionField(*this), {"USERID", userId}}),
                       &RecvMainNetWork::RecvFInfo);
}

// Sends the whole profile for the member's own user id. The nickname takes a detour: it is parked
// as pending here, and RecvChangeUInfo makes it current once the service accepts. Parking has to
// come before SendRequest, because the handler reads the pending value when the reply arrives.
int MainNetWork::ChangeUInfo(const UserProfileRecord& profile) {
    // Kept whether or not the request goes out; only an accepted change applies it.
    SetPendingNickName(profile.NICKNAME);
    RequestBody body;
    AddBodyField(body, SessionField(*this));
    AddBodyField(body, OwnUserField(*this));
    AddRecordFields(body, profile, kProfileTexts);
    for (const ProfileFlag& flag : kProfileFlags) {
        const int value = profile.*flag.member;
        // A flag of 0 or 4 adds no element, while 1, 2 and 3 are written as they are. Leaving a
        // flag at 0 therefore says nothing about it to the service; it does not send a zero.
        if (value >= kFirstFlagValue && value <= kLastFlagValue) body.AddInt(flag.element, value);
    }
    const int command = UsesKpsCommands(*this) ? kCmdKpsChangeUInfo : kCmdChangeUInfo;
    return SendRequest(*this, command, body.Dump(), &RecvMainNetWork::RecvChangeUInfo);
}

// CURRPAGE and FINDTYPE lack the omit mark because they steer the search itself. The criteria
// carry it, so that a blank one is not sent as a condition to match. With just NICKNAME filled in,
// the body holds SESSIONID, CURRPAGE, FINDTYPE and NICKNAME.
int MainNetWork::SearchFriend(const FriendSearchRequest& search) {
    std::string body = FieldBody({SessionField(*this),
                                  {"CURRPAGE", search.CURRPAGE},
                                  {"FINDTYPE", search.FINDTYPE},
                                  {"USERID", search.USERID, kOmitWhenEmpty},
                                  {"NICKNAME", search.NICKNAME, kOmitWhenEmpty},
                                  {"MOBILE", search.MOBILE, kOmitWhenEmpty},
                                  {"SEX", search.SEX, kOmitWhenEmpty},
                                  {"PROVINCE", search.PROVINCE, kOmitWhenEmpty},
                                  {"CITY", search.CITY, kOmitWhenEmpty},
                                  {"AREA", search.AREA, kOmitWhenEmpty},
                                  {"PAGECOUNT", search.PAGECOUNT, kOmitWhenEmpty},
                                  {"AGE", search.AGE, kOmitWhenEmpty},
                                  {"EMAIL", search.EMAIL, kOmitWhenEmpty}});
    return SendRequest(*this, kCmdSearchFriend, body, &RecvMainNetWork::RecvSearchFriend);
}

// Unlike the SEX criterion of SearchFriend, this one is not marked for omission when empty.
int MainNetWork::RandomMatch(const std::wstring& sex) {
    return SendRequest(*this, kCmdRandomMatch, FieldBody({SessionField(*this), {"SEX", sex}}),
                       &RecvMainNetWork::RecvRandomMatch);
}

// ---------------------------------------------------------------- replies

namespace RecvMainNetWork {

int RecvFInfo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    const ReplySpec spec{.name = "RecvMainNetWork::RecvFInfo",
                         .logPrefix = "RecvFInfo,",
                         .noRowsCode = kResultNoProfileRows,
                         .noRowsText = "RECV_DATA_NULL OR Data Overflow"};
    MainNetWork& owner = *request.owner;
    // Read once before the rows, so each row is compared with the same id. The row reader captures
    // this and owner by reference and must not be kept beyond this call.
    const std::wstring ownUserId = owner.UserIDText();
    return RowReply<Profile>({body, bodyLength, result, request, command}, spec,
                             [&](const XmlNodeList& row, const ListHeader&) {
                                 Profile record;
                                 // USERID is read on its own because kProfileTexts leaves it out:
                                 // the change request sends the member's id through OwnUserField
                                 // instead.
                                 record.USERID = XmlFindChildTextW(row, "USERID");
                                 // Has to run before the nickname check below, which uses the
                                 // NICKNAME filled in here.
                                 ReadRecordFields(row, record, kProfileTexts);
                                 // A row of the member's own profile brings the nickname the
                                 // service holds; the last such row wins.
                                 if (record.USERID == ownUserId) owner.SetNickName(record.NICKNAME);
                                 // No range check here: a 7 from the service reaches the record,
                                 // and ChangeUInfo would drop it if the same record were sent
                                 // back.
                                 for (const ProfileFlag& flag : kProfileFlags)
                                     record.*flag.member = XmlFindChildInt(row, flag.element);
                                 return record;
                             });
}

// Does the steps of an acknowledgement by hand, because the nickname must change between the
// result check and the callback.
int RecvChangeUInfo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    const ReplySpec spec{.name = "RecvMainNetWork::RecvChangeUInfo"};
    // A true result means the failure has been dealt with, so the handler leaves with -1 and the
    // current nickname stays as it was.
    if (ReportServerResult({body, bodyLength, result, request, command}, spec)) return -1;
    MainNetWork& owner = *request.owner;
    // Set ahead of the callback, so that a receiver asking for the nickname there already gets the
    // new one.
    owner.SetNickName(owner.GetPendingNickName());
    // Success carries no record, hence the null pointer and zero length.
    CallBack(request, nullptr, 0, command, 0);
    LogLeave(spec);
    return 0;
}

int RecvSearchFriend(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    // A search without hits ends with kResultNoRowsFamily and the text below. The paged setting
    // goes with the page numbers that the row reader takes from the list header.
    const ReplySpec spec{.name = "RecvMainNetWork::RecvSearchFriend",
                         .logPrefix = "RecvSearchFriend,",
                         .paged = true,
                         .noRowsCode = kResultNoRowsFamily,
                         .noRowsText = "NO_FRIEND OR Data Overflow",
                         .successText = "RecvSearchFriend,Success"};
    return RowReply<Found>({body, bodyLength, result, request, command}, spec,
                           [](const XmlNodeList& row, const ListHeader& header) {
                               Found record;
                               // The header's numbers are copied into each record, so a receiver
                               // can tell the page from any row. Three rows on page 2 of 5 give
                               // three records, each with pageTotal 5 and currentPage 2.
                               record.pageTotal = header.pageTotal;
                               record.currentPage = header.currentPage;
                               ReadRecordFields(row, record, kFoundFields);
                               return record;
                           });
}

int RecvRandomMatch(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    // The table alone describes the row here, so no row reader is written; RecvSearchFriend needs
    // one for its page numbers.
    return FieldRowReply<Member>({body, bodyLength, result, request, command},
                                 FamilyRowSpec("RecvMainNetWork::RecvRandomMatch"), kMatchFields);
}

}  // namespace RecvMainNetWork
