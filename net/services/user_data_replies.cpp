// The account figures reply (6305) and the web address reply (2593): the server's rows
// go into the cache, then to the caller.
#include "services/user_data_replies.h"

#include <optional>
#include <vector>

#include "core/network_log.h"
#include "core/reply_items.h"
#include "core/result_codes.h"
#include "main/charge_messages.h"
#include "main/reply_pattern.h"
#include "services/user_data_base.h"
#include "services/user_data_commands.h"

namespace {

// The steps every row reply takes before its rows: the header's result, inflation and
// the "ITEM" rows. Empty when the reply was refused and reported.
std::optional<ReplyItems> OpenUserDataRows(CUserDataBase& service, const char* body, int bodyLength, int result,
                                        int event) {
    if (ReportRefusal(service, event, result)) return std::nullopt;
    std::optional<InflatedReply> inflated = InflateReply(body, bodyLength, false);
    if (!inflated) {
        NetLog().Write(4, "DE_GZIP_FAIL");
        service.Notify(nullptr, 0, event, kResultBadReplyBody);
        return std::nullopt;
    }
    return ReadItemRows(inflated->text.data(), inflated->text.size());
}

void ReportNoRows(CUserDataBase& service, int event) {
    NetLog().Write(4, "NOT_FOUND_FRIEND OR Data Overflow");
    service.Notify(nullptr, 0, event, kResultNoRowsFamily);
}

}  // namespace

bool ReportRefusal(CUserDataBase& service, int event, int result) {
    if (result == 0) return false;
    service.Notify(nullptr, 0, event, result);
    NetLog().Write(4, "CMD = %d, ERRCODE = %d", event, result);
    return true;
}

FourWStringRecord ReadWebAddress(const XmlNodeList& fields) {
    FourWStringRecord address;
    address.text1 = XmlFindChildTextW(fields, "HTTPNO");
    address.text2 = XmlFindChildTextW(fields, "HTTPNAME");
    address.text3 = XmlFindChildTextW(fields, "HTTPURL");
    address.text4 = XmlFindChildTextW(fields, "DEVTYPE");
    return address;
}

namespace RecvUserData {

int RecvGetUserSpecialInfo(const char* body, int bodyLength, int result, UserDataRequest& request, int) {
    CUserDataBase& service = *request.service;
    const char* name = "RecvUserData::RecvGetUserSpecialInfo";
    KARVO_LOG_ENTER(name);
    std::optional<ReplyItems> items = OpenUserDataRows(service, body, bodyLength, result, kCmdKpsUserSpecialInfo);
    if (!items) return -1;
    if (items->Empty()) {
        ReportNoRows(service, kCmdKpsUserSpecialInfo);
        return -1;
    }
    std::vector<UserSpecialInfo> records;
    {
        const std::wstring account = service.AccountText();
        auto cache = service.Cache().Lock();
        xmlNode* section = cache.FindOrAddSection(account, "SPECIALINFO");
        // Every row writes the same section, so the last row's values are the ones kept.
        for (const XmlNodeList& row : items->Rows()) {
            records.push_back(ReadUserSpecialInfo(row, true));
            cache.CopyFields(section, kSpecialInfoFields, row);
        }
        cache.Save();
    }
    service.Notify(&records, 0, kCmdKpsUserSpecialInfo, 0);
    KARVO_LOG_LEAVE(name);
    return 0;
}

int RecvGetEnterNetLinkAddr(const char* body, int bodyLength, int result, UserDataRequest& request, int) {
    CUserDataBase& service = *request.service;
    const char* name = "RecvUserData::RecvGetEnterNetLinkAddr";
    KARVO_LOG_ENTER(name);
    std::optional<ReplyItems> items = OpenUserDataRows(service, body, bodyLength, result, kCmdWebAddresses);
    if (!items) return -1;
    std::vector<FourWStringRecord> records;
    {
        auto cache = service.Cache().Lock();
        // The list exists from here on, even for a reply without rows (saved with the next save).
        xmlNode* list = cache.WebAddressListOrNew();
        if (!items->Empty()) {
            GrowList(list, items->Rows().size(), "ADRRTEAM", kWebAddressFields);
            const XmlNodeList entries = XmlChildElements(list);
            for (size_t i = 0; i < items->Rows().size(); ++i) {
                const XmlNodeList& row = items->Rows()[i];
                records.push_back(ReadWebAddress(row));
                if (i < entries.size()) cache.CopyFields(entries[i], kWebAddressFields, row);
            }
            cache.Save();
        }
    }
    if (items->Empty()) {
        ReportNoRows(service, kCmdWebAddresses);
        return -1;
    }
    service.Notify(&records, 0, kCmdWebAddresses, 0);
    KARVO_LOG_LEAVE(name);
    return 0;
}

}  // namespace RecvUserData
