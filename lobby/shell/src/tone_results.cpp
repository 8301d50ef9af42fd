// The handlers of the voice tone and of the song rights the player asks for.
#include <cstdint>
#include <vector>

#include "handler_support.h"
#include "karvonet/getter_interfaces.h"
#include "karvonet/user_state_records.h"
#include "lobby/lobby_messages.h"
#include "lobby/lobby_state.h"
#include "lobby/net_results.h"
#include "lobby/text_numbers.h"

namespace lobby {

using detail::Context;

namespace {

constexpr int kNoToneStored = -119;

}  // namespace

int OnNetUserTone(const void* data, int, int result) {
    LobbyNetContext* context = Context();
    if (context == nullptr) return 0;
    const auto* rows = static_cast<const std::vector<UserToneInfo>*>(data);
    // Every failure posts a 0 to the main window, but only kNoToneStored clears the known flag;
    // after another error an earlier tone stays in place.
    if (result != 0 || rows == nullptr || rows->empty()) {
        if (result == kNoToneStored) {
            LockedLobby lobby = LockLobby();
            lobby->tone.known = 0;
        }
        context->windows->PostToMain(UM_LOBBY_TONE_STATE, 0, 0);
        return 0;
    }
    const UserToneInfo& row = rows->front();
    {
        LockedLobby lobby = LockLobby();
        ToneState& tone = lobby->tone;
        tone.hertz = NarrowToInt(row.HERTZ);
        tone.sex = NarrowToInt(row.SEX);
        // The service counts the levels from the top; the lobby from the bottom, 0 to 5.
        const std::int64_t fromTop = 6 - std::int64_t(NarrowToInt(row.TONE));
        // TONE 1 gives 5, 5 gives 1 and 6 gives 0. The absolute value and the remainder keep odd
        // input within 0 to 5, and the 64-bit subtraction cannot overflow even when NarrowToInt
        // returns INT_MIN.
        tone.level = static_cast<int>((fromTop < 0 ? -fromTop : fromTop) % 6);
        tone.treble = NarrowToInt(row.TREBLE);
        tone.known = 1;
    }
    context->windows->PostToMain(UM_LOBBY_TONE_STATE, 1, 0);
    return 0;
}

// The saved values are not taken over here; the tone is asked for again, and the answer updates
// the state in OnNetUserTone.
int OnNetToneSaved(const void*, int, int result) {
    LobbyNetContext* context = Context();
    if (context != nullptr && result == 0) context->net->AskUserTone();
    return 0;
}

// Passes the rights on to the player, or asks again after a failure. rightsRetries counts the
// repeated requests: with a limit of 3, the first three failures ask again and the fourth shows
// the box and sets the count back to 0 for the next round.
int OnNetUserRight(const void* data, int, int result) {
    LobbyNetContext* context = Context();
    if (context == nullptr) return 0;
    auto* rights = static_cast<IUserRightList*>(const_cast<void*>(data));
    if (result == 0 && rights != nullptr) {
        {
            LockedLobby lobby = LockLobby();
            lobby->session.rightsRetries = 0;
        }
        // Without a main window the answer is dropped, though the retry count has already been
        // reset.
        if (!context->windows->MainWindowExists()) return 0;
        karvo::copydata::StateFlagsRecord flags{rights->GetVod(), rights->GetUpload(), rights->GetVodCoins(),
                                                rights->GetUploadCoins()};
        const COPYDATASTRUCT message{karvo::copydata::COPYDATA_STATE_FLAGS, sizeof flags, &flags};
        context->windows->SendToPlayer(message);
        return 0;
    }
    // Decided under the lock and acted on after it, so neither the box nor the new request holds
    // up threads that need the lobby.
    bool giveUp;
    {
        LockedLobby lobby = LockLobby();
        giveUp = lobby->session.rightsRetries == kRightsRetries;
        lobby->session.rightsRetries = giveUp ? 0 : lobby->session.rightsRetries + 1;
    }
    if (giveUp) {
        context->windows->ShowBox(kRightsFailedText);
    } else {
        context->net->AskRights();
    }
    return 0;
}

}  // namespace lobby
