#include "lobby/lobby_state.h"

namespace lobby {
namespace {

struct LobbyStateHolder {
    std::mutex lock;
    LobbyData data;   // guarded by lock
};

LobbyStateHolder& Holder() {
    // Never destroyed: KarvoNet's threads may still report while the process ends.
    static LobbyStateHolder* holder = new LobbyStateHolder;
    return *holder;
}

}  // namespace

LockedLobby LockLobby() { return LockedLobby(Holder().lock, Holder().data); }

void ResetSessionData(LobbyData& data) {
    LobbySession& session = data.session;
    session.lastMessageText.clear();
    session.joinedAddresses.clear();
    session.signedIn = 0;
    session.signedInAccount.clear();
    session.userId.clear();
    session.sessionId.clear();
    session.logOffFlag = -1;
    data.tone = ToneState{};
    data.stateRecord = karvo::copydata::AccountStateRecord{};
}

}  // namespace lobby
