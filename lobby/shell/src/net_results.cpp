// The callback of every KarvoNet service of the lobby and its table of handlers.
#include "lobby/net_results.h"

#include <cstdio>

#include "handler_support.h"
#include "lobby/lobby_state.h"

namespace lobby {

namespace {

// The room link's keep-alive count, which comes every 40 seconds and says nothing.
constexpr int kKeepAliveEvent = 1018;

}  // namespace

// Built once, on the first call. A handler casts data to the type it expects, so an event paired
// with the wrong handler would read foreign memory as its record. IgnoreNetEvent returns 0, the
// same as an event without an entry.
const std::map<int, LobbyNetHandler>& LobbyNetHandlerMap() {
    static const std::map<int, LobbyNetHandler> handlers = {
        {3, &OnNetRegistToKns},
        {503, &OnNetUserRefresh},
        {2009, &IgnoreNetEvent},
        {2011, &OnNetPauseMsg},
        {2530, &OnNetUploadHeadImage},
        {2531, &OnNetHeadImage},
        {2532, &OnNetChangeHeadImage},
        {2554, &IgnoreNetEvent},
        {2593, &OnNetLinkAddresses},
        {3520, &OnNetLoginElsewhere},
        {3523, &OnNetOpenKtvInfo},
        {3526, &OnNetRefreshSpecialInfo},
        {3527, &IgnoreNetEvent},
        {3528, &IgnoreNetEvent},
        {6305, &OnNetUserSpecialInfo},
        {6307, &OnNetChargeResult},
        {6309, &OnNetLoginCheck},
        {6313, &OnNetKoipInfo},
        {6314, &OnNetRefreshSpecialInfo},
        {6315, &OnNetPersonalInfoSaved},
        {6316, &OnNetToneSaved},
        {6317, &IgnoreNetEvent},
        {6318, &OnNetUserTone},
        {6319, &OnNetUserRight},
        {6320, &OnNetChargeOrderNo},
        {10001, &OnNetConnectionLost},
    };
    return handlers;
}

// The handler's return value goes back to the service. The event number is used for the lookup and
// the log but not passed on, so OnNetRefreshSpecialInfo cannot tell 3526 from 6314.
int LobbyNetResultCallback(void* data, int count, int event, int result) {
    if (event != kKeepAliveEvent) {
        std::printf("CmdType:%d error:%d\n", event, result);
        std::fflush(stdout);
    }
    const auto& handlers = LobbyNetHandlerMap();
    const auto entry = handlers.find(event);
    if (entry == handlers.end()) return 0;
    return entry->second(data, count, result);
}

int IgnoreNetEvent(const void*, int, int) { return 0; }

namespace detail {

// The message points at the local record, so SendToPlayer has to be done with it before it
// returns; a posted message would outlive it.
void SendChargeResult(LobbyWindowLink& windows, int code, const std::wstring& order) {
    karvo::copydata::ChargeResultRecord record{};
    record.code = code;
    karvo::copydata::PutTextField(record.order, std::size(record.order), order);
    const COPYDATASTRUCT data{karvo::copydata::COPYDATA_CHARGE_RESULT, sizeof record, &record};
    windows.SendToPlayer(data);
}

void SendNetLost(LobbyWindowLink& windows) {
    // No payload: the message number alone tells the player.
    const COPYDATASTRUCT data{karvo::copydata::COPYDATA_NET_LOST, 0, nullptr};
    windows.SendToPlayer(data);
}

std::wstring TakePendingOrderText() {
    LockedLobby lobby = LockLobby();
    std::wstring order = std::move(lobby->pendingOrderText);
    // A moved-from string has an unspecified value; clearing it makes sure that a second call gets
    // an empty text and not the same order again.
    lobby->pendingOrderText.clear();
    return order;
}

}  // namespace detail

}  // namespace lobby
