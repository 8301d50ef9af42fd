/*
 * Carries requests and reports between the network handlers, which may run on KarvoNet's threads,
 * and the services and windows of the UI thread. Service calls pass a gate that can be shut, and
 * windows are reached through atomically stored handles, not through dialog objects. Work given to
 * RunApart gets a thread that is kept until JoinApart. LobbyRuntime owns these parts and publishes
 * their addresses in its context. At the exit the window link is closed first, then the gate, and
 * then the threads are joined.
 */
#include "lobby_runtime.h"

#include <chrono>

#include "karvo/worker_thread.h"
#include "karvonet/main_interface.h"
#include "karvonet/room_interface.h"
#include "karvonet/user_data_interface.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "lobby/player_link.h"
#include "lobbykit/comm_messagebox.h"
#include "uikit/kit_utilities.h"
#include "window_helpers.h"

namespace lobby {

// The test and the count share one lock, so Close cannot see zero while a call is slipping in.
// Each true result needs exactly one Leave.
bool ServiceGate::Enter() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_closed) return false;
    ++m_inFlight;
    return true;
}

void ServiceGate::Leave() {
    std::lock_guard<std::mutex> guard(m_lock);
    --m_inFlight;
}

void ServiceGate::Close(int timeoutMs) {
    {
        // Held for this block only: idle below and Leave take the same mutex, which is not
        // recursive.
        std::lock_guard<std::mutex> guard(m_lock);
        m_closed = true;
    }
    // A call in flight may be sending to this thread's windows, so the wait answers sends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto idle = [this] {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_inFlight == 0;
    };
    // The deadline is looked at between waits. With the 5000 ms of ExitInstance the loop ends
    // after the wait that passes five seconds, even if m_inFlight is still above zero.
    while (!idle() && std::chrono::steady_clock::now() < deadline) {
        kvwin::WaitServingSends(idle, kvwin::ServingWait{-1, 20});
    }
}

// Runs the call on the caller's thread before returning, which is why the lambdas may capture
// arguments by reference. After the gate is closed the request is dropped without notice. The gate
// only counts, so calls from several threads may be inside together.
template <typename Call>
void KarvoNetActions::Guarded(Call call) {
    if (!m_gate.Enter()) return;
    call();
    m_gate.Leave();
}

void KarvoNetActions::AskAccount() {
    Guarded([this] {
        if (m_services.userData) m_services.userData->GetUserSpecialInfo();
    });
}
void KarvoNetActions::AskPrivacyFlags() {
    Guarded([this] {
        if (m_services.userData) m_services.userData->GetKoipInfo();
    });
}
void KarvoNetActions::AskUserTone() {
    Guarded([this] {
        if (m_services.main) m_services.main->GetUserTone(1);
    });
}
void KarvoNetActions::AskRights() {
    Guarded([this] {
        if (m_services.main) m_services.main->GetUserRight(1);
    });
}
void KarvoNetActions::AskChargeOrderNo() {
    Guarded([this] {
        if (m_services.main) m_services.main->KPSGetChargeOrderNo();
    });
}
void KarvoNetActions::UploadCharge(IChargeFeeinParam& charge) {
    Guarded([&] {
        if (m_services.main) m_services.main->KPSChargeOperateUpload(&charge);
    });
}
void KarvoNetActions::StoreLocalCounts(LocalSpecialCounts& counts) {
    Guarded([&] {
        if (m_services.userData) m_services.userData->SetLocalSpecialCounts(&counts);
    });
}
void KarvoNetActions::StoreLocalSignature(LocalHeartNickName& texts) {
    Guarded([&] {
        if (m_services.userData) m_services.userData->SetLocalHeartNickName(&texts);
    });
}
void KarvoNetActions::ChangeHeadImage(const std::string& address) {
    Guarded([&] {
        if (m_services.userData) m_services.userData->ChangeHeadImg(address);
    });
}
void KarvoNetActions::LogOutRoom() {
    Guarded([this] {
        if (m_services.room) m_services.room->LogOut();
    });
}
void KarvoNetActions::ResetMainSession() {
    Guarded([this] {
        if (m_services.main) m_services.main->ResetSession();
    });
}

WindowLink::~WindowLink() { JoinApart(); }

bool WindowLink::MainWindowExists() {
    const HWND main = m_main.load();
    return main != nullptr && ::IsWindow(main);
}

bool WindowLink::PostToMain(UINT message, WPARAM wParam, LPARAM lParam) {
    // Read once, so that the test and the post use the same handle even if the UI thread changes
    // it in between.
    const HWND main = m_main.load();
    return main != nullptr && ::PostMessage(main, message, wParam, lParam);
}

// Zero can be the window's own answer or mean that nothing was sent. Posts ignore m_closed because
// they do not wait for the UI thread.
LRESULT WindowLink::SendToMain(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND main = m_main.load();
    return main != nullptr && !m_closed.load() ? ::SendMessage(main, message, wParam, lParam) : 0;
}

void WindowLink::PostToLogin(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND login = m_login.load();
    if (login != nullptr) ::PostMessage(login, message, wParam, lParam);
}

// The qualifier is needed: the bare name would find this method and recurse.
bool WindowLink::PlayerWindowExists() { return lobby::PlayerWindowExists(); }

int WindowLink::SendToPlayer(const COPYDATASTRUCT& data) { return lobby::SendToPlayer(data); }

void WindowLink::ShowBox(const std::wstring& text) {
    if (!m_closed.load()) detail::ShowPromptBox(nullptr, text);
}

void WindowLink::RunApart(std::function<void()> work) {
    // Held across the start and the insertion, so JoinApart either finds the thread in the list or
    // keeps it from starting. Finished threads also stay listed until then.
    std::lock_guard<std::mutex> guard(m_apartLock);
    if (m_apartClosed) return;
    auto thread = std::make_unique<karvo::WorkerThread>();
    if (thread->Start(std::move(work))) m_apart.push_back(std::move(thread));
}

void WindowLink::JoinApart() {
    std::vector<std::unique_ptr<karvo::WorkerThread>> threads;
    {
        std::lock_guard<std::mutex> guard(m_apartLock);
        m_apartClosed = true;
        threads.swap(m_apart);
    }
    // Joined outside the lock, because work that calls RunApart itself would otherwise block on it
    // and never end. A second JoinApart finds an empty list.
    for (const auto& thread : threads) kvwin::JoinServingSends(*thread);
}

LobbyRuntime::LobbyRuntime(LobbyServices& services) : actions(services) {
    // The context points into this object, so the runtime must stay at its address; ExitInstance
    // moves only the unique_ptr that owns it.
    context.net = &actions;
    context.windows = &windows;
    context.programFolder = GetExeFolder();
}

// Members are destroyed in reverse order: the window link joins its threads while actions still
// exists.
LobbyRuntime::~LobbyRuntime() = default;

}  // namespace lobby
