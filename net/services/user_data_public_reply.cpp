// The public reply of the user-data service: dispatched on the reply's command, it
// brings friend lists, flags, counters and user information into the cache, login rows
// and server lists into the owner, and hands the caller the request's record set.
#include <span>

#include "core/config_file.h"
#include "core/network_log.h"
#include "core/reply_items.h"
#include "core/result_codes.h"
#include "core/text_convert.h"
#include "core/xml_rows.h"
#include "main/main_net_work.h"
#include "main/reply_pattern.h"
#include "services/user_data_base.h"
#include "services/user_data_commands.h"
#include "services/user_data_replies.h"

namespace {

constexpr const char* kHandlerName = "RecvUserData::RecvPublicFun";
constexpr const char* kKnsListPath = "zt71_kns.xml";

enum class SectionKind { Flat, List, Grown, Text };

struct CacheSection {
    int command;
    const char* section;
    SectionKind kind;
    const char* entryName;
    FieldNames fields;
};

// SPECIALINFO as the 2551 reply fills it: every field but STARTDATE.
constexpr FieldNames kAccountFigureFields{kSpecialInfoFields, std::size(kSpecialInfoFields) - 1};
// KOIPINFO as the 6313 reply fills it: IS_HEIGHT once (its first element).
constexpr const char* kKoipReplyFields[] = {
    "IS_NICKNAME", "IS_PINYIN", "IS_QUANPIN", "IS_HEADIMGURL", "IS_SEX", "IS_AGE", "IS_BIRTHDAY",
    "IS_PROVINCE", "IS_CITY", "IS_AREA", "IS_HEIGHT", "IS_CONSTELLATION", "IS_TEL", "IS_MOBILE",
    "IS_EMAIL", "IS_QQ", "IS_MSN", "IS_DESCR", "IS_INDUSTRY", "IS_MARRY", "IS_UIDENTITY", "IS_BLOOD",
    "IS_SHENGXIAO", "IS_XUELI", "IS_RANK", "IS_SIGNNAME", "IS_TRUENAME", "IS_ISCHECK",
};
constexpr const char* kGoldMicFields[] = {"ISGOLDMIC"};

const CacheSection kCacheSections[] = {
    {2551, "SPECIALINFO", SectionKind::Flat, nullptr, kAccountFigureFields},
    {kCmdFriendTeams, "FRENDSTEAMS", SectionKind::List, "FRENDSTEAM", kFriendTeamFields},
    {kCmdFriendPage, "FRENDSINFOS", SectionKind::List, "FRENDSINFO", kFriendPageFields},
    {kCmdGoldMic, "ISGOLDMIC", SectionKind::Text, nullptr, kGoldMicFields},
    {kCmdMessageCounts, "NOTDEALMSG", SectionKind::Grown, nullptr, kMessageCountFields},
    {kCmdCurrentFriends, "CURRENTFRENDS", SectionKind::List, "FRENDSINFO", kCurrentFriendFields},
    {kCmdUserInfo, "USERINFO", SectionKind::Grown, nullptr, kUserInfoFields},
    {kCmdKoipInfo, "KOIPINFO", SectionKind::Flat, nullptr, kKoipReplyFields},
};

const CacheSection* SectionOf(int command) {
    for (const CacheSection& section : kCacheSections) {
        if (section.command == command) return &section;
    }
    return nullptr;
}

bool IsAcknowledgement(int command) {
    return command == 504 || command == 505 || command == 506 || command == 2543 || command == 2544;
}

void StoreLoginRows(CUserDataBase& service, const XmlRowSet& rows) {
    MainNetWork* owner = service.Owner();
    if (!owner || rows.empty()) return;
    owner->StoreLoginRow(rows.back());
}

// The server list: KIS, KNS and KPS addresses, and the KIS and KNS rows kept so far.
void ApplyServerList(CUserDataBase& service, const XmlRowSet& rows) {
    MainNetWork* owner = service.Owner();
    if (owner) {
        for (const XmlRow& row : rows) {
            const int type = ConfigInt(XmlRowValue(row, "SERVTYPE"));
            const std::string ip = XmlRowValue(row, "IP");
            const std::string port = XmlRowValue(row, "PORT");
            SockAddr address;
            ResolveSockAddr(ip, &address, static_cast<uint16_t>(ConfigInt(port)));
            const XmlRow serverRow = {{"IP", ip}, {"PORT", port}};
            if (type == 2) {
                owner->SetServerAddress(ServerKind::KIS, address);
                owner->AppendKisRow(serverRow);
            } else if (type == 3) {
                owner->SetServerAddress(ServerKind::KNS, address);
                owner->AppendKnsRow(serverRow);
            } else if (type == 8) {
                owner->SetServerAddress(ServerKind::KPS, address);
            }
        }
        const XmlRowSet knsRows = owner->GetKnsRows();
        XmlRowsToFile(kKnsListPath, static_cast<int>(knsRows.size()), knsRows);
    }
    const bool hasKns = owner && owner->GetServerAddress(ServerKind::KNS);
    service.Notify(nullptr, 0, 2009, hasKns ? 0 : kResultNetworkFailed);
}

// Applies the "ITEM" rows (at least one) to the account's section by its kind. Every row
// of a flat, grown or text section writes the same elements, so the last row's values
// are the ones that stay and only that row is copied; a list takes row i into entry i.
// The section is grown once: a reply of many rows must not rescan it row by row while
// the cache is locked.
void ApplyRows(UserDataCache::Access& cache, xmlNode* section, const CacheSection& spec,
               const std::vector<XmlNodeList>& rows) {
    const XmlNodeList& last = rows.back();
    switch (spec.kind) {
        case SectionKind::Flat:
            cache.CopyFields(section, spec.fields, last);
            break;
        case SectionKind::List: {
            GrowList(section, rows.size(), spec.entryName, spec.fields);
            const XmlNodeList entries = XmlChildElements(section);
            for (size_t i = 0; i < rows.size() && i < entries.size(); ++i)
                cache.CopyFields(entries[i], spec.fields, rows[i]);
            break;
        }
        case SectionKind::Grown:
            GrowFieldSets(section, rows.size(), spec.fields);
            cache.CopyFields(section, spec.fields, last);
            break;
        case SectionKind::Text:
            if (section) XmlSetNodeText(section, XmlFindChildText(last, "ISGOLDMIC"));
            break;
    }
}

int ApplyCacheSection(CUserDataBase& service, CParsePacketEx& records, const CacheSection& spec,
                      const std::string& text) {
    ReplyItems items = ReadItemRows(text.data(), text.size());
    if (items.Empty()) {
        NetLog().Write(4, "NOT_FOUND_FRIEND OR Data Overflow");
        service.Notify(nullptr, 0, spec.command, kResultNoRowsFamily);
        return -1;
    }
    {
        const std::wstring account = service.AccountText();
        auto cache = service.Cache().Lock();
        xmlNode* section = cache.FindOrAddSection(account, spec.section);
        ApplyRows(cache, section, spec, items.Rows());
        cache.Save();
    }
    service.Notify(static_cast<ICParsePacket*>(&records), static_cast<int>(text.size()), spec.command, 0);
    return 0;
}

}  // namespace

namespace RecvUserData {

int RecvPublicFun(const char* body, int bodyLength, int result, UserDataRequest& request, int command) {
    CUserDataBase& service = *request.service;
    KARVO_LOG_ENTER(kHandlerName);
    CParsePacketEx* records = request.records.get();
    if (ReportRefusal(service, command, result)) return -1;
    if (bodyLength <= 0 || !body) {
        if (command == 1001) {
            service.Notify(nullptr, 0, command, kResultNoLoginBody);
            return -1;
        }
        service.Notify(static_cast<ICParsePacket*>(records), 0, command, 0);
        KARVO_LOG_LEAVE(kHandlerName);
        return 0;
    }
    const bool paged = command == 2549 || command == kCmdFriendPage;
    std::optional<InflatedReply> inflated = InflateReply(body, bodyLength, paged);
    if (!inflated) {
        NetLog().Write(4, "PublicRecvFun,DE_GZIP_FAIL");
        service.Notify(nullptr, 0, command, kResultBadReplyBody);
        return -1;
    }
    CParsePacketEx empty;
    if (!records) records = &empty;
    if (paged) {
        records->SetListHeaderWords(inflated->header.pageTotal, inflated->header.currentPage,
                                    inflated->header.listValue);
    }
    const std::string& text = inflated->text;
    records->SetRowsFromText(text.data(), text.size());

    if (command == 1001 || command == 2576) {
        StoreLoginRows(service, records->ReceivedRows());
    } else if (command == 2009) {
        ApplyServerList(service, records->ReceivedRows());
        return 0;
    } else if (IsAcknowledgement(command)) {
        service.Notify(nullptr, 0, command, 0);
    } else if (command == 6311) {
        service.Notify(static_cast<ICParsePacket*>(records), static_cast<int>(text.size()), command, 0);
    } else if (const CacheSection* spec = SectionOf(command)) {
        if (ApplyCacheSection(service, *records, *spec, text) != 0) return -1;
    }
    KARVO_LOG_LEAVE(kHandlerName);
    return 0;
}

}  // namespace RecvUserData
