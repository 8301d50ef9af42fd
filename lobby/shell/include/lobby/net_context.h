// What the lobby's network handlers reach beyond the lobby's data: the services they ask
// again, and the windows and the player they tell. Both are interfaces so the handlers
// run alike against KarvoNet and the lobby's windows, and against a test's records.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "kvwin/types.h"

class IChargeFeeinParam;
class LocalSpecialCounts;
class LocalHeartNickName;

namespace lobby {

// The requests the handlers make. Each returns at once; answers come back through the
// callback. After the lobby began to end, none is sent.
class LobbyNetActions {
public:
    virtual ~LobbyNetActions() = default;
    virtual void AskAccount() = 0;                // the account figures (6305)
    virtual void AskPrivacyFlags() = 0;           // 6313
    virtual void AskUserTone() = 0;               // 6318
    virtual void AskRights() = 0;                 // 6319
    virtual void AskChargeOrderNo() = 0;          // 6320
    virtual void UploadCharge(IChargeFeeinParam& charge) = 0;          // 6307
    virtual void StoreLocalCounts(LocalSpecialCounts& counts) = 0;     // into the user-data cache
    virtual void StoreLocalSignature(LocalHeartNickName& texts) = 0;   // into the user-data cache
    virtual void ChangeHeadImage(const std::string& address) = 0;      // 2532
    virtual void LogOutRoom() = 0;
    virtual void ResetMainSession() = 0;
};

// The windows and the player as the handlers see them. Posting to a window that does not
// exist does nothing.
class LobbyWindowLink {
public:
    virtual ~LobbyWindowLink() = default;
    virtual bool MainWindowExists() = 0;
    // False when there is no main window to post to.
    virtual bool PostToMain(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // Waits until the main window has handled it; 0 without a main window.
    virtual LRESULT SendToMain(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual void PostToLogin(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual bool PlayerWindowExists() = 0;
    // SendToPlayer: 1 when the player (or its quit question) got it, 0 without a player.
    virtual int SendToPlayer(const COPYDATASTRUCT& data) = 0;
    // A modal "PromptMessageBox" with the text; returns when the member closed it.
    virtual void ShowBox(const std::wstring& text) = 0;
    // Runs the work on a thread of its own (a log out from the room link's own thread).
    virtual void RunApart(std::function<void()> work) = 0;
};

// Ends the waits between failed account answers of the session that is over (log off),
// or every wait for good (the exit). A wait ended this way asks nothing afterwards.
class SessionWaits {
public:
    // The session now; a handler takes it before its work, so that a log off that comes
    // before its wait still ends the wait.
    unsigned Session() const;
    // Waits the time; false when that session ended before or meanwhile.
    bool Wait(unsigned session, int ms);
    void EndSession();
    void Close();
    bool Closed() const;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    unsigned m_generation = 0;   // guarded by m_lock
    bool m_closed = false;       // guarded by m_lock
};

struct LobbyNetContext {
    LobbyNetActions* net = nullptr;
    LobbyWindowLink* windows = nullptr;
    std::wstring programFolder;        // head pictures go to its Data/headicon
    int accountRetryDelayMs = 5000;    // between failed account answers
    SessionWaits waits;
};

// The context the callback hands its handlers; set before the services are made. The
// context must outlive every callback that may still come.
void SetLobbyNetContext(LobbyNetContext* context);
LobbyNetContext* GetLobbyNetContext();

}  // namespace lobby
