// Account figures, areas, operation permission and charge messages. A failed charge
// hands the caller back its own charge, so the lobby can tell which one failed.
#include "main/charge_messages.h"

#include "core/network_log.h"
#include "core/request_body.h"
#include "karvonet/charge_records.h"
#include "karvonet/getter_interfaces.h"
#include "main/main_net_work.h"
#include "main/reply_pattern.h"
#include "main/request_builder.h"

namespace {

// Commands of this family; the 63xx numbers go to the pay server.
constexpr int kCmdUserSpecialInfo = 2551;
// Has no 63xx partner here, so GetAreaInfo sends it whatever UsesKpsCommands says.
constexpr int kCmdAreaInfo = 2552;
constexpr int kCmdOperatePermission = 2553;
constexpr int kCmdKpsOperatePermission = 6306;
constexpr int kCmdKtvOperateUpload = 2554;
constexpr int kCmdKpsKtvOperateUpload = 6301;
constexpr int kCmdChargeOperateUpload = 2555;
// Sent by KPSChargeOperateUpload alone. ChargeOperateUpload stays with 2555, so here the caller's
// choice of method, not UsesKpsCommands, picks the server's command.
constexpr int kCmdKpsChargeOperateUpload = 6307;
constexpr int kCmdKpsChargeOrderNo = 6320;

// The fixed counts of the two charge replies.
constexpr int kChargeSuccessCount = 64;
// Passed as the count in place of a number of records, so a receiver can tell a returned charge
// from a charge result, which comes with 64. It must not be used as a loop bound.
constexpr int kChargeFailureCount = 96;

// Builds the spec of both charge replies. It needs the request because the data handed back on
// failure lives there, and that pointer is good for as long as the request keeps its inputRecord.
ReplySpec ChargeSpec(const char* name, RequestThreadParam& request) {
    ReplySpec spec = FamilyRowSpec(name);
    spec.count = kChargeSuccessCount;
    spec.failureCount = kChargeFailureCount;
    // The charge the request kept, seen through the interface the caller knows.
    if (auto* charge = dynamic_cast<ChargeFeeinParam*>(request.inputRecord.get()))
        spec.failureData = static_cast<IChargeFeeinParam*>(charge);
    return spec;
}


}  // namespace

// ---------------------------------------------------------------- requests

int MainNetWork::GetUserSpecialInfo() {
    // The session alone identifies the member for both command numbers. The reply also updates the
    // account text, so requests that send EMAIL are affected by whether this one has completed.
    std::string body = RequestBody().AddText("SESSIONID", SessionIDText()).Dump();
    const int command = UsesKpsCommands(*this) ? kCmdKpsUserSpecialInfo : kCmdUserSpecialInfo;
    return SendRequest(*this, command, body, &RecvMainNetWork::RecvGetUserSpecialInfo);
}

// typeId goes out unchanged as TYPEID; the areas come back as pairs of ID and NAME.
int MainNetWork::GetAreaInfo(int typeId) {
    std::string body = RequestBody().AddText("SESSIONID", SessionIDText()).AddInt("TYPEID", typeId).Dump();
    return SendRequest(*this, kCmdAreaInfo, body, &RecvMainNetWork::RecvGetAreaInfo);
}

// The pay server knows the member by user id and account, the older server by session.
int MainNetWork::GetOperatePermission(int option) {
    RequestBody body;
    // The flag is read once and used for both the body and the command, so the two cannot
    // disagree. With option 3 the pay server gets USERID, EMAIL and OPTTYPE 3 under 6306; the
    // older server gets SESSIONID and OPTTYPE 3 under 2553.
    const bool kps = UsesKpsCommands(*this);
    if (kps) body.AddTextW("USERID", UserIDText()).AddTextW("EMAIL", GetAccount());
    else body.AddText("SESSIONID", SessionIDText());
    body.AddInt("OPTTYPE", option);
    return SendRequest(*this, kps ? kCmdKpsOperatePermission : kCmdOperatePermission, body.Dump(),
                       &RecvMainNetWork::RecvGetOperatePermission);
}

// The option comes last here but first in ChargeOperateUpload, both in the arguments and, there,
// ahead of the song in the body. The two bodies are not interchangeable.
int MainNetWork::KtvOperateUpload(const std::wstring& songId, const std::wstring& songName, int option) {
    std::string body = RequestBody()
                           .AddText("SESSIONID", SessionIDText())
                           .AddTextW("USERID", L"")   // the server takes the member from the session
                           .AddTextW("SONGID", songId)
                           .AddTextW("SONGNAME", songName)
                           .AddInt("OPTTYPE", option)
                           .Dump();
    const int command = UsesKpsCommands(*this) ? kCmdKpsKtvOperateUpload : kCmdKtvOperateUpload;
    return SendRequest(*this, command, body, &RecvMainNetWork::RecvKtvOperateUpload);
}

// The session form of a charge. It keeps no copy of its input in the request, so its failure reply
// has no charge to hand back, unlike KPSChargeOperateUpload.
int MainNetWork::ChargeOperateUpload(int option, const std::wstring& songId, const std::wstring& songName) {
    std::string body = RequestBody()
                           .AddText("SESSIONID", SessionIDText())
                           .AddInt("OPTTYPE", option)
                           .AddTextW("SONGID", songId)
                           .AddTextW("SONGNAME", songName)
                           .Dump();
    return SendRequest(*this, kCmdChargeOperateUpload, body, &RecvMainNetWork::RecvChargeOperateUpload);
}

// Identifies the member by user id and account instead of the session. A null charge returns -1,
// after the entry has been logged.
int MainNetWork::KPSChargeOperateUpload(IChargeFeeinParam* charge) {
    KARVO_LOG_ENTER("MainNetWork::KPSChargeOperateUpload");
    if (!charge) return -1;
    // The request keeps its own copy: the caller may drop its object once we return.
    auto copy = std::make_unique<ChargeFeeinParam>(*charge);
    // The body is read from the copy, so what is sent and what a failure hands back are the same
    // values. The names "OPTTYPE " and "ORDERNO " end in a blank that is sent as part of the name.
    std::string body = RequestBody()
                           .AddTextW("USERID", UserIDText())
                           .AddTextW("EMAIL", GetAccount())
                           .AddInt("OPTTYPE ", copy->m_optType)
                           .AddTextW("SONGID", copy->m_songId)
                           .AddTextW("SONGNAME", copy->m_songName)
                           .AddTextW("ORDERNO ", copy->m_orderNo)
                           .Dump();
    RequestExtras extras;
    // Ownership passes to the request here, which leaves copy null. The body therefore has to be
    // built before this line, as it reads through copy.
    extras.inputRecord = std::move(copy);
    return SendRequest(*this, kCmdKpsChargeOperateUpload, body, &RecvMainNetWork::RecvKPSChargeOperateUpload,
                       std::move(extras));
}

// Asks for an order number, which a caller can then put into the charge it gives to
// KPSChargeOperateUpload as ORDERNO. Nothing is stored here between the two calls.
int MainNetWork::KPSGetChargeOrderNo() {
    KARVO_LOG_ENTER("MainNetWork::KPSGetChargeOrderNo");
    std::string body = RequestBody().AddTextW("USERID", UserIDText()).AddTextW("EMAIL", GetAccount()).Dump();
    return SendRequest(*this, kCmdKpsChargeOrderNo, body, &RecvMainNetWork::RecvKPSGetChargeOrderNo);
}

// ---------------------------------------------------------------- replies

namespace RecvMainNetWork {

// Each row's "EMAIL" becomes the account text later requests send, so the last row wins.
int RecvGetUserSpecialInfo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    // The lambda captures this reference and uses it for each row, so the owner must outlive the
    // handling of the reply.
    MainNetWork& owner = *request.owner;
    return RowReply<UserSpecialInfo>({body, bodyLength, result, request, command},
                                     FamilyRowSpec("RecvMainNetWork::RecvGetUserSpecialInfo"),
                                     [&owner](const XmlNodeList& fields, const ListHeader&) {
                                         // STARTDATE is not requested, so it keeps its default
                                         // value in the records this reply produces.
                                         UserSpecialInfo info = ReadUserSpecialInfo(fields, false);
                                         owner.SetAccount(info.EMAIL);
                                         return info;
                                     });
}

// Uses the general two-text record: text1 is the area's ID and text2 its NAME, and the receiver
// has to know that order.
int RecvGetAreaInfo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return RowReply<TwoWStringRecord>({body, bodyLength, result, request, command},
                                      FamilyRowSpec("RecvMainNetWork::RecvGetAreaInfo"),
                                      [](const XmlNodeList& fields, const ListHeader&) {
                                          TwoWStringRecord area;
                                          area.text1 = XmlFindChildTextW(fields, "ID");
                                          area.text2 = XmlFindChildTextW(fields, "NAME");
                                          return area;
                                      });
}

// Reads the answer of either server with the same four fields, whichever body GetOperatePermission
// sent. The two counts are read as integers, the others as text.
int RecvGetOperatePermission(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return RowReply<OperatePermissionInfo>({body, bodyLength, result, request, command},
                                           FamilyRowSpec("RecvMainNetWork::RecvGetOperatePermission"),
                                           [](const XmlNodeList& fields, const ListHeader&) {
                                               OperatePermissionInfo permission;
                                               permission.FAILDES = XmlFindChildTextW(fields, "FAILDES");
                                               permission.ISCURRENCY = XmlFindChildTextW(fields, "ISCURRENCY");
                                               permission.CURRMSC = XmlFindChildInt(fields, "CURRMSC");
                                               permission.CURRMUC = XmlFindChildInt(fields, "CURRMUC");
                                               return permission;
                                           });
}

int RecvKtvOperateUpload(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckReply({body, bodyLength, result, request, command}, {.name = "RecvMainNetWork::RecvKtvOperateUpload"});
}

// Reads no fields: the caller learns whether the upload was accepted, while the pay server's reply
// below also carries a notice code.
int RecvChargeOperateUpload(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckReply({body, bodyLength, result, request, command}, {.name = "RecvMainNetWork::RecvChargeOperateUpload"});
}

int RecvKPSChargeOperateUpload(const char* body, int bodyLength, int result, RequestThreadParam& request,
                               int command) {
    // The record is a local object that the lambda fills, so the pointer given to OneRecordReply
    // is good only until this function returns. It is passed as IChargeFeeBack because the
    // receiver knows that interface and not the concrete class.
    ChargeFeeBack back;
    return OneRecordReply({body, bodyLength, result, request, command},
                          ChargeSpec("RecvMainNetWork::RecvKPSChargeOperateUpload", request),
                          static_cast<IChargeFeeBack*>(&back), [&back](const XmlNodeList& fields) {
                              back.m_userId = XmlFindChildTextW(fields, "USERID");
                              back.m_noticeCode = XmlFindChildTextW(fields, "NOTICECODE");
                              back.m_optType = XmlFindChildInt(fields, "OPTTYPE");
                          });
}

int RecvKPSGetChargeOrderNo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    // Also a local, so a receiver must copy the number to keep it. ChargeSpec finds no kept charge
    // for this request, so a failure has the count 96 but no charge with it.
    ChargeOrderNo orderNo;
    return OneRecordReply({body, bodyLength, result, request, command},
                          ChargeSpec("RecvMainNetWork::RecvKPSGetChargeOrderNo", request), &orderNo,
                          [&orderNo](const XmlNodeList& fields) { orderNo = XmlFindChildTextW(fields, "ORDERNO"); });
}

}  // namespace RecvMainNetWork

// Maps one row to a record by element name, so the order of elements in the reply does not matter.
// Counts, SEX and MARRIAGE are integers, while LEVEL, EXPER and the dates stay text as received.
UserSpecialInfo ReadUserSpecialInfo(const XmlNodeList& fields, bool withStartDate) {
    UserSpecialInfo info;
    info.GOLDMIC = XmlFindChildInt(fields, "GOLDMIC");
    info.ISCURRENCY = XmlFindChildTextW(fields, "ISCURRENCY");
    info.LEVEL = XmlFindChildTextW(fields, "LEVEL");
    info.EXPER = XmlFindChildTextW(fields, "EXPER");
    info.IPERCENT = XmlFindChildInt(fields, "IPERCENT");
    info.SINGC = XmlFindChildInt(fields, "SINGC");
    info.ALBUMC = XmlFindChildInt(fields, "ALBUMC");
    info.UPLOADC = XmlFindChildInt(fields, "UPLOADC");
    info.LEFTSINGC = XmlFindChildInt(fields, "LEFTSINGC");
    info.LEFTALBUMC = XmlFindChildInt(fields, "LEFTALBUMC");
    info.LEFTUPLOADC = XmlFindChildInt(fields, "LEFTUPLOADC");
    info.REVIEWSC = XmlFindChildInt(fields, "REVIEWSC");
    info.PAYTYPE = XmlFindChildTextW(fields, "PAYTYPE");
    info.DUEDATE = XmlFindChildTextW(fields, "DUEDATE");
    info.VOTECOUNT = XmlFindChildInt(fields, "VOTECOUNT");
    info.UPLOADVIDEOCOUNT = XmlFindChildInt(fields, "UPLOADVIDEOCOUNT");
    info.SECRETKEY = XmlFindChildTextW(fields, "SECRETKEY");
    info.EMAIL = XmlFindChildTextW(fields, "EMAIL");
    info.NICKNAME = XmlFindChildTextW(fields, "NICKNAME");
    info.HEADIMGURL = XmlFindChildTextW(fields, "HEADIMGURL");
    info.HEART = XmlFindChildTextW(fields, "HEART");
    info.SEX = XmlFindChildInt(fields, "SEX");
    info.BIRTHDAY = XmlFindChildTextW(fields, "BIRTHDAY");
    info.MARRIAGE = XmlFindChildInt(fields, "MARRIAGE");
    info.ADDRESS = XmlFindChildTextW(fields, "ADDRESS");
    info.CONSTELLATION = XmlFindChildTextW(fields, "CONSTELLATION");
    info.BLOOD = XmlFindChildTextW(fields, "BLOOD");
    info.JOBPROVINCE = XmlFindChildTextW(fields, "JOBPROVINCE");
    info.JOBCITY = XmlFindChildTextW(fields, "JOBCITY");
    info.JOBAREA = XmlFindChildTextW(fields, "JOBAREA");
    info.TONENAME = XmlFindChildTextW(fields, "TONENAME");
    // Read on request only; with false the field keeps its default, so an unset STARTDATE does not
    // show that the reply lacked one.
    if (withStartDate) info.STARTDATE = XmlFindChildTextW(fields, "STARTDATE");
    return info;
}
