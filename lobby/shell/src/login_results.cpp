// The handlers of the login and the room link: the two halves of a login, the service
// pause notice, a login elsewhere, a gold microphone notice and the lost link.
#include <ctime>
#include <string>
#include <vector>

#include "handler_support.h"
#include "karvonet/account_records.h"
#include "karvonet/user_state_records.h"
#include "lobby/account_dates.h"
#include "lobby/lobby_messages.h"
#include "lobby/lobby_state.h"
#include "lobby/net_results.h"

namespace lobby {

using detail::Context;

// The login needs the login check (6309) and the room registration (3), which come on
// two threads in either order: the flags are tested and set under the lock, so exactly
// one of the two posts the success.
int OnNetLoginCheck(const void* data, int, int result) {
    LobbyNetContext* context = Context();
    if (context == nullptr) return 0;
    if (result != 0) {
        context->windows->PostToLogin(UM_LOBBY_LOGIN_RESULT, kLoginFailed, result);
        return 0;
    }
    const auto* info = static_cast<const LoginSessionInfo*>(data);
    bool complete = false;
    {
        LockedLobby lobby = LockLobby();
        if (info != nullptr) {
            lobby->session.userId = info->userId;
            lobby->session.sessionId = info->sessionId;
        }
        if (lobby->session.registrationArrived != 0) {
            lobby->session.registrationArrived = 0;
            complete = true;
        } else {
            lobby->session.loginCheckArrived = 1;
        }
    }
    if (complete) context->windows->PostToLogin(UM_LOBBY_LOGIN_RESULT, kLoginSucceeded, 0);
    return 0;
}

int OnNetRegistToKns(const void*, int, int result) {
    LobbyNetContext* context = Context();
    if (context == nullptr) return 0;
    if (result != 0) {
        context->windows->PostToLogin(UM_LOBBY_LOGIN_RESULT, kLoginFailed, result);
        return 0;
    }
    bool complete = false;
    {
        LockedLobby lobby = LockLobby();
        if (lobby->session.loginCheckArrived != 0) {
            lobby->session.loginCheckArrived = 0;
            complete = true;
        } else {
            lobby->session.registrationArrived = 1;
        }
    }
    if (complete) context->windows->PostToLogin(UM_LOBBY_LOGIN_RESULT, kLoginSucceeded, 0);
    return 0;
}

int OnNetPauseMsg(const void* data, int, int result) {
    LobbyNetContext* context = Context();
    if (context == nullptr) return 0;
    const auto* rows = static_cast<const std::vector<PauseMsgInfo>*>(data);
    {
        LockedLobby lobby = LockLobby();
        LobbySession& session = lobby->session;
        session.pauseAnswered = 1;
        session.servicePaused = 0;
        if (result == 0 && rows != nullptr && !rows->empty()) {
            const PauseMsgInfo& notice = rows->front();
            session.pauseStart = notice.STARTTIME;
            session.pauseEnd = notice.ENDTIME;
            const std::int64_t start = LocalTimeOfText(notice.STARTTIME);
            const std::int64_t end = LocalTimeOfText(notice.ENDTIME);
            const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
            session.servicePaused = start <= now && now <= end ? 1 : 0;
        }
    }
    context->windows->PostToLogin(UM_LOBBY_LOGIN_RESULT, kPauseAnswered, 0);
    return 0;
}

int OnNetLoginElsewhere(const void*, int, int result) {
    LobbyNetContext* context = Context();
    if (context == nullptr || result != 0) return 0;
    // The notice comes on the room link's own thread, which the log out stops and waits for.
    context->windows->RunApart([context] {
        context->net->LogOutRoom();
        context->net->ResetMainSession();
        bool signedIn;
        {
            LockedLobby lobby = LockLobby();
            signedIn = lobby->session.signedIn != 0;
        }
        if (signedIn && context->windows->MainWindowExists()) context->windows->PostToMain(UM_LOBBY_KICKED_OFF, 0, 0);
    });
    return 0;
}

int OnNetOpenKtvInfo(const void* data, int, int result) {
    LobbyNetContext* context = Context();
    if (context == nullptr || result != 0 || data == nullptr) return 0;
    const auto& userId = *static_cast<const std::wstring*>(data);
    bool mine;
    {
        LockedLobby lobby = LockLobby();
        mine = userId == lobby->session.userId;
    }
    if (!mine) return 0;
    context->net->AskAccount();
    context->windows->PostToMain(UM_LOBBY_GOLD_MIC, 0, 0);
    return 0;
}

int OnNetConnectionLost(const void*, int, int result) {
    LobbyNetContext* context = Context();
    if (context == nullptr || result == 0) return 0;
    {
        LockedLobby lobby = LockLobby();
        lobby->session.logOffFlag = 1;
    }
    // The player says it is gone by answering, and the main window then logs off.
    if (context->windows->PlayerWindowExists()) {
        detail::SendNetLost(*context->windows);
        return 0;
    }
    context->windows->ShowBox(kConnectionLostText);
    bool signedIn;
    {
        LockedLobby lobby = LockLobby();
        signedIn = lobby->session.signedIn != 0;
    }
    if (signedIn && context->windows->MainWindowExists()) context->windows->PostToMain(UM_LOBBY_SHUTDOWN, 0, 0);
    return 0;
}

}  // namespace lobby
