// What the network handlers share: their context and the few messages several send.
#pragma once

#include <string>

#include "lobby/net_context.h"

namespace lobby::detail {

// The handlers' context; null before the application set it up (nothing is done then).
inline LobbyNetContext* Context() { return GetLobbyNetContext(); }

// COPYDATA_CHARGE_RESULT: the code and the order text, cut to 13 units.
void SendChargeResult(LobbyWindowLink& windows, int code, const std::wstring& order);
// COPYDATA_NET_LOST, without data.
void SendNetLost(LobbyWindowLink& windows);
// Takes the pending order text out (it is reported once).
std::wstring TakePendingOrderText();

}  // namespace lobby::detail
