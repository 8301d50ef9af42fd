// Starting and stopping this process's part in the messages between processes, and the
// search of FindWindow through the other processes' listeners, all asked at once.
#include "kvwin/cross_process.h"

#include <sys/random.h>
#include <unistd.h>

#include <memory>
#include <mutex>

#include "ipc/listener.h"
#include "ipc/peer_link.h"
#include "ipc/peer_round.h"
#include "ipc/peer_window.h"
#include "ipc/runtime_folder.h"
#include "ipc/wire_format.h"
#include "kvwin/remote.h"

namespace kvwin {

namespace {

struct CrossProcessState {
    std::mutex lock;
    std::string folder;                       // guarded by lock
    std::unique_ptr<ipc::Listener> listener;  // guarded by lock
};

// Never destroyed: threads may still search while the process exits.
CrossProcessState& State() {
    static CrossProcessState* state = new CrossProcessState;
    return *state;
}

std::string CurrentFolder() {
    std::lock_guard<std::mutex> lock(State().lock);
    return State().listener ? State().folder : std::string();
}

void FindInOtherProcesses(const wchar_t* className, const wchar_t* title, std::vector<FoundWindow>& out) {
    const std::string folder = CurrentFolder();
    if (folder.empty()) return;
    const std::optional<std::string> body = ipc::EncodeFind(className, title);
    if (!body) return;   // no window of a peer can carry a text that long
    const std::string frame = ipc::MakeFrame(static_cast<uint16_t>(ipc::FrameType::Find), *body);
    const std::vector<ipc::Peer> peers = ipc::ListPeers(folder);
    const std::vector<ipc::LinkReply> replies = ipc::AskPeers(peers, frame, ipc::kPeerQueryTimeoutMs);
    for (size_t i = 0; i < peers.size(); ++i) {
        const ipc::Peer& peer = peers[i];
        const ipc::LinkReply& reply = replies[i];
        if (reply.outcome != ipc::LinkOutcome::Replied || reply.type != ipc::ReplyType(ipc::FrameType::Find)) continue;
        const std::optional<ipc::FindReply> found = ipc::ParseFindReply(reply.body);
        if (!found) continue;
        for (const ipc::FoundEntry& entry : found->windows) {
            const HWND proxy = ipc::ProxyFor(peer, {found->token, entry.handle}, className, title);
            out.push_back({proxy, entry.topmost, entry.zStamp});
        }
    }
}

}  // namespace

std::string RuntimeFolder() { return ipc::PrepareRuntimeFolder(); }

bool StartCrossProcessMessaging() {
    CrossProcessState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    if (state.listener) return true;
    const std::string folder = ipc::PrepareRuntimeFolder();
    if (folder.empty()) return false;
    uint64_t token = 0;
    if (::getrandom(&token, sizeof token, 0) != sizeof token) return false;
    state.listener = ipc::Listener::Start(folder + "/w-" + std::to_string(::getpid()) + ".sock", token);
    if (!state.listener) return false;
    state.folder = folder;
    SetWindowFinder(&FindInOtherProcesses);
    return true;
}

void StopCrossProcessMessaging() {
    std::unique_ptr<ipc::Listener> listener;
    {
        std::lock_guard<std::mutex> lock(State().lock);
        listener = std::move(State().listener);
        State().folder.clear();
    }
    SetWindowFinder(nullptr);
    // Outside the lock: the listener waits for window threads, which may search meanwhile.
    if (listener) listener->Stop();
}

bool CrossProcessMessagingOn() {
    std::lock_guard<std::mutex> lock(State().lock);
    return State().listener != nullptr;
}

}  // namespace kvwin
