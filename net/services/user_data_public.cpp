// The record-set reads of the user-data service: visibility flags (6313, pay server) and
// the public channel (friend groups and pages, gold microphone, user information,
// current friends, message counters). Each reports the cached section as a record set
// at once on the caller's thread, then asks the server.
#include <vector>

#include "core/network_log.h"
#include "core/xml_rows.h"
#include "karvo/text_codec.h"
#include "main/parse_packet_impl.h"
#include "services/user_data_base.h"
#include "services/user_data_commands.h"
#include "services/user_data_replies.h"
#include "services/user_data_workers.h"

namespace {

// One reported field: its name in the report and the cache element it comes from.
struct ReportField {
    const char* report;
    const char* element;
};

// The flags report names the first IS_HEIGHT twice, once under a short name, and
// leaves IS_INDUSTRY out.
constexpr ReportField kKoipReport[] = {
    {"IS_NICKNAME", "IS_NICKNAME"}, {"IS_PINYIN", "IS_PINYIN"}, {"IS_QUANPIN", "IS_QUANPIN"},
    {"IS_HEADIMGURL", "IS_HEADIMGURL"}, {"IS_SEX", "IS_SEX"}, {"IS_AGE", "IS_AGE"},
    {"IS_BIRTHDAY", "IS_BIRTHDAY"}, {"IS_PROVINCE", "IS_PROVINCE"}, {"IS_CITY", "IS_CITY"},
    {"IS_AREA", "IS_AREA"}, {"IS_HEIGH", "IS_HEIGHT"}, {"IS_CONSTELLATION", "IS_CONSTELLATION"},
    {"IS_TEL", "IS_TEL"}, {"IS_MOBILE", "IS_MOBILE"}, {"IS_EMAIL", "IS_EMAIL"}, {"IS_QQ", "IS_QQ"},
    {"IS_MSN", "IS_MSN"}, {"IS_DESCR", "IS_DESCR"}, {"IS_MARRY", "IS_MARRY"}, {"IS_UIDENTITY", "IS_UIDENTITY"},
    {"IS_BLOOD", "IS_BLOOD"}, {"IS_SHENGXIAO", "IS_SHENGXIAO"}, {"IS_HEIGHT", "IS_HEIGHT"},
    {"IS_XUELI", "IS_XUELI"}, {"IS_RANK", "IS_RANK"}, {"IS_SIGNNAME", "IS_SIGNNAME"},
    {"IS_TRUENAME", "IS_TRUENAME"}, {"IS_ISCHECK", "IS_ISCHECK"},
};
constexpr ReportField kFriendTeamReport[] = {{"TEAMID", "TYPEID"}, {"TEAMNAME", "TYPENAME"}, {"CREATERID", "UID"}};
constexpr ReportField kFriendPageReport[] = {
    {"FRACC", "FRACC"}, {"TYPEID", "TYPEID"}, {"HEADIMG", "HEADIMG"}, {"NICKNAME", "NICKNAME"},
    {"STATETYPE", "STATETYPE"}, {"SIGNNAME", "SIGNNAME"}, {"KNSIP", "KNSIP"}, {"KNSPORT", "KNSPORT"},
};
constexpr ReportField kCurrentFriendReport[] = {
    {"FRACC", "FRACC"}, {"FRID", "FRID"}, {"TYPEID", "TYPEID"}, {"HEADIMG", "HEADIMG"},
    {"NICKNAME", "NICKNAME"}, {"STATETYPE", "STATETYPE"}, {"SIGNNAME", "SIGNNAME"}, {"KNSIP", "KNSIP"},
    {"KNSPORT", "KNSPORT"},
};
constexpr ReportField kUserInfoReport[] = {{"NICKNAME", "NICKNAME"}, {"SIGNNAME", "SIGNNAME"}};
constexpr ReportField kMessageCountReport[] = {
    {"SPACEC", "SPACEC"}, {"MSGC", "MSGC"}, {"MISSCALLC", "MISSCALLC"}, {"SYSMSGC", "SYSMSGC"}};

enum class Shape { OneRow, RowPerEntry, OwnText };

// The cached rows of a section, texts as stored (UTF-8); nothing when the account has
// no such section.
std::optional<XmlRowSet> CachedRows(CUserDataBase& service, const char* section, Shape shape,
                                    std::span<const ReportField> fields) {
    const std::wstring account = service.AccountText();
    auto cache = service.Cache().Lock();
    xmlNode* found = cache.FindSection(account, section);
    if (!found) return std::nullopt;
    auto rowOf = [&](const XmlNodeList& children) {
        XmlRow row;
        for (const ReportField& field : fields) row[field.report] = XmlFindChildText(children, field.element);
        return row;
    };
    XmlRowSet rows;
    switch (shape) {
        case Shape::OneRow:
            rows.push_back(rowOf(XmlChildElements(found)));
            break;
        case Shape::RowPerEntry:
            for (xmlNode* entry : XmlChildElements(found)) rows.push_back(rowOf(XmlChildElements(entry)));
            break;
        case Shape::OwnText: {
            std::string text = XmlNodeText(found);
            rows.push_back({{section, text.empty() ? "0" : text}});
            break;
        }
    }
    return rows;
}

// Reports cached rows through a record set of the given kind.
void ReportCached(CUserDataBase& service, CParsePacket& records, std::optional<XmlRowSet> rows, int event) {
    if (!rows) return;
    records.SetReceivedRows(std::move(*rows));
    service.Notify(static_cast<ICParsePacket*>(&records), 0, event, 0);
}

std::wstring SessionWide(const CUserDataBase& service) {
    std::wstring session;
    if (!karvo::AnsiToWide(service.SessionText(), session)) session.clear();
    return session;
}

// A public-channel read: the cached report, then the request with the given fields.
int PublicRead(CUserDataBase& service, int command, const char* section, Shape shape,
               std::span<const ReportField> report, const std::vector<std::pair<const char*, std::wstring>>& fields) {
    CParsePacketEx records;
    ReportCached(service, records, CachedRows(service, section, shape, report), command);
    records.SetNodeName("ROOT", "ITEM");
    records.SetCmd(command);
    for (const auto& [name, value] : fields) records.SetValueW(name, value.c_str());
    records.AddRow();
    return service.KisPublicFun(records);
}

}  // namespace

int CUserDataBase::KisPublicFun(CParsePacketEx& records) {
    NetLog().Write(1, "KisPublicFun inter success");
    records.SetRowCount(1);
    auto request = MakeUserDataRequest(*this, records.Command(), records.RowsBodyW(), &RecvUserData::RecvPublicFun,
                                       UserDataRequest::Channel::Public);
    request->records = std::make_unique<CParsePacketEx>(records);
    // The reply fills the copy; the rows of the cached report are not part of it.
    request->records->SetReceivedRows({});
    if (StartRequest(std::move(request)) != 0) return -1;
    NetLog().Write(1, "KisPublicFun MThread Open Success");
    return 0;
}

int CUserDataBase::GetKoipInfo() {
    if (!HasCallback()) return -1;
    CParsePacket cached;
    ReportCached(*this, cached, CachedRows(*this, "KOIPINFO", Shape::OneRow, kKoipReport), kCmdKoipInfo);

    const XmlRowSet rows = {{{"USERID", UserIdAnsi()}}};
    auto request = MakeUserDataRequest(*this, kCmdKoipInfo, XmlRowsToText(rows, 1, "ROOT", "ITEM"),
                                       &RecvUserData::RecvPublicFun, UserDataRequest::Channel::Kps);
    request->records = std::make_unique<CParsePacketEx>();
    return StartRequest(std::move(request)) == 0 ? 0 : -1;
}

int CUserDataBase::GetFrendsTeams() {
    PublicRead(*this, kCmdFriendTeams, "FRENDSTEAMS", Shape::RowPerEntry, kFriendTeamReport,
               {{"SESSIONID", SessionWide(*this)}});
    return 0;
}

int CUserDataBase::GetFrendsInfos(const FriendPageRequest* page) {
    const FriendPageRequest empty;
    const FriendPageRequest& request = page ? *page : empty;
    PublicRead(*this, kCmdFriendPage, "FRENDSINFOS", Shape::RowPerEntry, kFriendPageReport,
               {{"CURRPAGE", request.text1},
                {"GETTYPE", request.text2},
                {"TYPEID", request.text3},
                {"PAGECOUNT", request.text4},
                {"SESSIONID", SessionWide(*this)},
                {"USERID", LoginUserId()}});
    return 0;
}

// The gold microphone request names the member by the user id in its SESSIONID field.
int CUserDataBase::GetIsGoldMic() {
    PublicRead(*this, kCmdGoldMic, "ISGOLDMIC", Shape::OwnText, {}, {{"SESSIONID", LoginUserId()}});
    return 0;
}

int CUserDataBase::GetUserInfo() {
    PublicRead(*this, kCmdUserInfo, "USERINFO", Shape::OneRow, kUserInfoReport, {{"SESSIONID", SessionWide(*this)}});
    return 0;
}

int CUserDataBase::GetCurrentFrends() {
    PublicRead(*this, kCmdCurrentFriends, "CURRENTFRENDS", Shape::RowPerEntry, kCurrentFriendReport,
               {{"SESSIONID", SessionWide(*this)}});
    return 0;
}

int CUserDataBase::GetUserCounts() {
    return PublicRead(*this, kCmdMessageCounts, "NOTDEALMSG", Shape::OneRow, kMessageCountReport,
                      {{"SESSIONID", SessionWide(*this)}});
}
