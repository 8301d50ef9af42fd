// What the running lobby gives its network handlers: the services behind a gate that
// closes at the exit (so no handler calls a service being released), the windows by
// their handles (safe to post to after they are gone), the player, boxes, and threads
// of their own for work that must not run on the thread that reported.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "lobby/lobby_app.h"
#include "lobby/net_context.h"

namespace karvo {
class WorkerThread;
}

namespace lobby {

// Counts the calls into the services in flight; once closed no call starts, and Close
// returns when the last one has ended.
class ServiceGate {
public:
    bool Enter();
    void Leave();
    // Waits (answering sends to this thread) at most timeoutMs for the calls in flight.
    void Close(int timeoutMs);

private:
    std::mutex m_lock;
    int m_inFlight = 0;      // guarded by m_lock
    bool m_closed = false;   // guarded by m_lock
};

class KarvoNetActions final : public LobbyNetActions {
public:
    explicit KarvoNetActions(LobbyServices& services) : m_services(services) {}
    void AskAccount() override;
    void AskPrivacyFlags() override;
    void AskUserTone() override;
    void AskRights() override;
    void AskChargeOrderNo() override;
    void UploadCharge(IChargeFeeinParam& charge) override;
    void StoreLocalCounts(LocalSpecialCounts& counts) override;
    void StoreLocalSignature(LocalHeartNickName& texts) override;
    void ChangeHeadImage(const std::string& address) override;
    void LogOutRoom() override;
    void ResetMainSession() override;

    void Close(int timeoutMs) { m_gate.Close(timeoutMs); }

private:
    template <typename Call>
    void Guarded(Call call);

    LobbyServices& m_services;
    ServiceGate m_gate;
};

class WindowLink final : public LobbyWindowLink {
public:
    ~WindowLink() override;
    bool MainWindowExists() override;
    bool PostToMain(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT SendToMain(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostToLogin(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool PlayerWindowExists() override;
    int SendToPlayer(const COPYDATASTRUCT& data) override;
    void ShowBox(const std::wstring& text) override;
    void RunApart(std::function<void()> work) override;

    void SetMainWindow(HWND hwnd) { m_main.store(hwnd); }
    // The lobby is ending: no more boxes and no more sends to its windows, which would wait
    // for the UI thread while it waits for the services' threads.
    void Close() { m_closed.store(true); }
    void SetLoginWindow(HWND hwnd) { m_login.store(hwnd); }
    // Waits (answering sends) for the work run apart; none starts afterwards.
    void JoinApart();

private:
    std::atomic<HWND> m_main{nullptr};
    std::atomic<HWND> m_login{nullptr};
    std::atomic<bool> m_closed{false};
    std::mutex m_apartLock;
    std::vector<std::unique_ptr<karvo::WorkerThread>> m_apart;   // guarded by m_apartLock
    bool m_apartClosed = false;                                   // guarded by m_apartLock
};

class LobbyRuntime {
public:
    explicit LobbyRuntime(LobbyServices& services);
    ~LobbyRuntime();

    KarvoNetActions actions;
    WindowLink windows;
    LobbyNetContext context;
};

}  // namespace lobby
