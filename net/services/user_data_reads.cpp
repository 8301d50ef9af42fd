// The item-channel reads of the user-data service: account figures (6305) and web
// addresses (2593). Each reports the cached section at once on the caller's thread, then
// asks the server.
#include <vector>

#include "core/network_log.h"
#include "core/request_body.h"
#include "core/text_convert.h"
#include "main/charge_messages.h"
#include "services/user_data_base.h"
#include "services/user_data_commands.h"
#include "services/user_data_replies.h"
#include "services/user_data_workers.h"

// A caller can hear twice under the same event: first the cached figures, then the server's answer
// through RecvGetUserSpecialInfo. The return value covers only starting the request, so -1 from a
// failed start can follow a cached report already delivered.
int CUserDataBase::GetUserSpecialInfo() {
    if (!HasCallback()) return -1;
    // Filled under the cache lock but declared outside its block, so the callback below runs after
    // the lock is released.
    std::vector<UserSpecialInfo> cached;
    {
        const std::wstring account = AccountText();
        auto cache = Cache().Lock();
        if (xmlNode* section = cache.FindSection(account, "SPECIALINFO")) {
            const XmlNodeList fields = XmlChildElements(section);
            UserSpecialInfo info = ReadUserSpecialInfo(fields, true);
            // Replaces whatever ReadUserSpecialInfo put in SECRETKEY with the text the cache's own
            // reader returns.
            info.SECRETKEY = Utf8ToWideString(cache.ReadSecretKey(fields));
            cached.push_back(std::move(info));
        }
    }
    // Without a SPECIALINFO section the vector stays empty and nothing is reported before the
    // reply.
    if (!cached.empty()) Notify(&cached, 0, kCmdKpsUserSpecialInfo, 0);

    std::string body =
        RequestBody().AddTextW("USERID", UserIdForRequests()).AddTextW("EMAIL", AccountText()).Dump();
    if (StartRequest(MakeUserDataRequest(*this, kCmdKpsUserSpecialInfo, body, &RecvUserData::RecvGetUserSpecialInfo)) !=
        0) {
        NetLog().Write(2, "GetUserSpecialInfo Thread Open Fail,");
        return -1;
    }
    return 0;
}

// devType only goes into the request; the cached reports cover every stored list, whatever its
// device type.
int CUserDataBase::GetEnternetLinkAdrr(int devType) {
    if (!HasCallback()) return -1;
    // One report per cached list, whatever its entries are named; an empty list too.
    std::vector<std::vector<FourWStringRecord>> cached;
    {
        auto cache = Cache().Lock();
        for (xmlNode* list : cache.WebAddressLists()) {
            std::vector<FourWStringRecord> addresses;
            for (xmlNode* entry : XmlChildElements(list)) addresses.push_back(ReadWebAddress(XmlChildElements(entry)));
            cached.push_back(std::move(addresses));
        }
    }
    // Two cached lists with 3 and 0 entries give two calls, with 3 and 0 records. The vectors are
    // local, so a callback must copy what it wants to keep.
    for (std::vector<FourWStringRecord>& addresses : cached) Notify(&addresses, 0, kCmdWebAddresses, 0);

    NetLog().Write(2, "inter GetEnternetLinkAdrr  ,\n");
    std::string body = RequestBody().AddInt("DEVTYPE", devType).Dump();
    if (StartRequest(MakeUserDataRequest(*this, kCmdWebAddresses, body, &RecvUserData::RecvGetEnterNetLinkAddr)) !=
        0) {
        NetLog().Write(2, "GetEnternetLinkAdrr Thread Open Fail,");
        return -1;
    }
    return 0;
}
