// The handlers of a charge: the order number (with its repeats) and the charge's answer.
#include <string>

#include "handler_support.h"
#include "karvonet/charge_records.h"
#include "karvonet/getter_interfaces.h"
#include "lobby/getter_classes.h"
#include "lobby/lobby_messages.h"
#include "lobby/lobby_state.h"
#include "lobby/net_results.h"

namespace lobby {

using detail::Context;

int OnNetChargeOrderNo(const void* data, int, int result) {
    LobbyNetContext* context = Context();
    if (context == nullptr) return 0;
    const auto* orderNo = static_cast<const ChargeOrderNo*>(data);
    if (result == 0 && orderNo != nullptr) {
        {
            LockedLobby lobby = LockLobby();
            lobby->session.orderRetries = 0;
        }
        // Sent, not posted: the answer is only valid during this call.
        context->windows->SendToMain(UM_LOBBY_CHARGE_ORDER, reinterpret_cast<WPARAM>(orderNo), 0);
        return 0;
    }
    bool giveUp;
    {
        LockedLobby lobby = LockLobby();
        giveUp = lobby->session.orderRetries == kOrderRetries;
        lobby->session.orderRetries = giveUp ? 0 : lobby->session.orderRetries + 1;
    }
    if (!giveUp) {
        context->net->AskChargeOrderNo();
        return 0;
    }
    detail::SendChargeResult(*context->windows, result, detail::TakePendingOrderText());
    // The request no number came for leaves the queue, so the next number pays for the
    // song it was asked for and not for this older one.
    context->windows->SendToMain(UM_LOBBY_CHARGE_ORDER, 0, 0);
    return 0;
}

int OnNetChargeResult(const void* data, int, int result) {
    LobbyNetContext* context = Context();
    if (context == nullptr) return 0;
    if (result != 0) {
        auto* failed = static_cast<IChargeFeeinParam*>(const_cast<void*>(data));
        if (failed != nullptr && failed->GetOptType() == kChargeRecording) {
            detail::SendChargeResult(*context->windows, result, detail::TakePendingOrderText());
        }
        context->net->AskAccount();
        return 0;
    }
    auto* answer = static_cast<IChargeFeeBack*>(const_cast<void*>(data));
    if (answer == nullptr || answer->GetNoticeCode() == nullptr || std::wstring(answer->GetNoticeCode()) != L"1") {
        return 0;
    }
    if (answer->GetOptType() == kChargeRecording) {
        detail::SendChargeResult(*context->windows, 0, detail::TakePendingOrderText());
    }
    std::wstring balance;
    int freeSongs;
    int freeRecordings;
    {
        LockedLobby lobby = LockLobby();
        freeSongs = lobby->account.freeSongsLeft;
        freeRecordings = lobby->account.freeRecordingsLeft;
        balance = lobby->account.balance;
    }
    LocalFeeData figures(freeSongs, freeRecordings, std::move(balance));
    context->net->StoreLocalCounts(figures);
    context->net->AskAccount();
    return 1;
}

}  // namespace lobby
