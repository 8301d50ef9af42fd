// The network handlers' context for tests: the requests they make and what they tell the
// windows and the player are recorded instead of reaching KarvoNet, windows or a player.
#pragma once

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "lobby/lobby_state.h"
#include "lobby/net_context.h"

namespace lobby::test {

struct PostedMessage {
    bool toMain;   // else to the login window
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const PostedMessage&) const = default;
};

struct PlayerMessage {
    ULONG_PTR code;
    std::string bytes;
};

class RecordingActions final : public LobbyNetActions {
public:
    void AskAccount() override { Note("account"); }
    void AskPrivacyFlags() override { Note("privacy"); }
    void AskUserTone() override { Note("tone"); }
    void AskRights() override { Note("rights"); }
    void AskChargeOrderNo() override { Note("order"); }
    void UploadCharge(IChargeFeeinParam& charge) override;
    void StoreLocalCounts(LocalSpecialCounts& counts) override;
    void StoreLocalSignature(LocalHeartNickName& texts) override;
    void ChangeHeadImage(const std::string& address) override { Note("change head " + address); }
    void LogOutRoom() override { Note("log out"); }
    void ResetMainSession() override { Note("reset"); }

    std::vector<std::string> Calls();
    size_t Count(const std::string& call);

private:
    void Note(std::string call);
    std::mutex m_lock;
    std::vector<std::string> m_calls;   // guarded by m_lock
};

class RecordingWindows final : public LobbyWindowLink {
public:
    bool MainWindowExists() override { return mainExists; }
    bool PostToMain(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT SendToMain(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostToLogin(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool PlayerWindowExists() override { return playerExists; }
    int SendToPlayer(const COPYDATASTRUCT& data) override;
    void ShowBox(const std::wstring& text) override;
    void RunApart(std::function<void()> work) override { work(); }

    std::vector<PostedMessage> Posts();
    std::vector<PlayerMessage> PlayerMessages();
    std::vector<std::wstring> Boxes();
    // The order numbers sent with UM_LOBBY_CHARGE_ORDER (empty text: none, a give-up).
    std::vector<std::wstring> OrderNumbers();

    bool mainExists = true;
    bool playerExists = false;

private:
    std::mutex m_lock;
    std::vector<PostedMessage> m_posts;          // guarded by m_lock
    std::vector<PlayerMessage> m_player;         // guarded by m_lock
    std::vector<std::wstring> m_boxes;           // guarded by m_lock
    std::vector<std::wstring> m_orderNumbers;    // guarded by m_lock
};

// Installs a recording context with a fresh lobby state for each test, and removes it after.
class RecordingContext {
public:
    explicit RecordingContext(std::wstring programFolder = L".");
    ~RecordingContext();

    RecordingActions actions;
    RecordingWindows windows;
    LobbyNetContext context;
};

}  // namespace lobby::test
