/*
 * Lets this process use windows of other processes through local handles. Each PeerWindow method
 * packs its arguments into a request, has Query send it to the owning process's listener, and
 * unpacks the reply; for sends and posts, a refused message, a broken link and an unreadable reply
 * all end as false or 0. ProxyFor wraps a PeerWindow in a registered HWND and caches it under a
 * lock, so repeated lookups of one remote window give the same handle while the entry lasts.
 */
#include "ipc/peer_window.h"

#include <map>
#include <mutex>
#include <tuple>

#include "core/handle_registry.h"
#include "ipc/request_rules.h"
#include "kvwin/messages.h"

namespace kvwin::ipc {

namespace {

// Proxies kept for reuse; past this many, those of ended processes go, then the oldest.
constexpr size_t kProxyCacheCap = 256;

// A pid can be taken over by a later process and handle values can repeat, so the token is
// compared too: references that differ in it get separate proxies.
struct ProxyKey {
    pid_t pid;
    uint64_t token;
    uint64_t handle;
    bool operator<(const ProxyKey& other) const {
        return std::tie(pid, token, handle) < std::tie(other.pid, other.token, other.handle);
    }
};

struct CachedProxy {
    HWND hwnd;
    // A value of g_proxyUses, a running count rather than a time; the larger one is the more
    // recent.
    uint64_t lastUse;
};

std::mutex g_proxyLock;
std::map<ProxyKey, CachedProxy> g_proxies;   // guarded by g_proxyLock
uint64_t g_proxyUses = 0;                    // guarded by g_proxyLock

// The caller holds g_proxyLock. Going down to half the cap keeps this from running on each
// insertion: the 257th entry leaves at most 128, so 129 more must come before the next trim.
void TrimProxies() {
    if (g_proxies.size() <= kProxyCacheCap) return;
    for (auto it = g_proxies.begin(); it != g_proxies.end();) {
        if (!ProcessLives(it->first.pid)) {
            ForgetRemoteWindow(it->second.hwnd);
            it = g_proxies.erase(it);
        } else {
            ++it;
        }
    }
    // The entry ProxyFor has just added carries the highest lastUse, so this loop does not pick
    // it.
    while (g_proxies.size() > kProxyCacheCap / 2) {
        auto oldest = g_proxies.begin();
        for (auto it = g_proxies.begin(); it != g_proxies.end(); ++it) {
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        }
        ForgetRemoteWindow(oldest->second.hwnd);
        g_proxies.erase(oldest);
    }
}

// A query answered by the peer's listener: the reply body, or nothing.
std::optional<std::string> Query(const Peer& peer, FrameType type, const std::string& body, int timeoutMs,
                                 LinkOutcome* outcome = nullptr) {
    const LinkReply reply = AskPeer(peer, MakeFrame(static_cast<uint16_t>(type), body), timeoutMs);
    if (outcome) *outcome = reply.outcome;
    // A reply of the wrong type also gives nothing, though *outcome then says Replied; callers
    // must check the body as well.
    if (reply.outcome != LinkOutcome::Replied || reply.type != ReplyType(type)) return std::nullopt;
    return reply.body;
}

// The message as it crosses: no pointer goes, and a WM_COPYDATA record goes by value.
// Null when the message may not cross or its record is not sound.
std::optional<std::string> SendBody(const WindowRef& ref, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!MaySendAcross(message)) return std::nullopt;
    MessageRequest request;
    request.target = ref;
    request.message = message;
    if (message == WM_COPYDATA) {
        const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // An empty record may have a null lpData; a non-empty one may not, as its bytes are read
        // below.
        if (!record || record->cbData > kCopyDataCap || (record->cbData > 0 && !record->lpData)) return std::nullopt;
        request.dwData = static_cast<uint64_t>(record->dwData);
        // Only a view of the sender's buffer, which therefore has to last until EncodeSend has
        // run.
        request.data = std::string_view(static_cast<const char*>(record->lpData), record->cbData);
    } else if (message == WM_COMMAND) {
        request.wParam = static_cast<uint64_t>(wParam);
    }
    return EncodeSend(request);
}

}  // namespace

// The result is written only when this returns true, and may be null if the caller does not want
// it.
bool PeerWindow::SendTimeout(UINT message, WPARAM wParam, LPARAM lParam, int timeoutMs, LRESULT* result) {
    const std::optional<std::string> body = SendBody(m_ref, message, wParam, lParam);
    if (!body) return false;
    const std::optional<std::string> replyBody = Query(m_peer, FrameType::Send, *body, timeoutMs);
    const std::optional<SendReply> reply = replyBody ? ParseSendReply(*replyBody) : std::nullopt;
    if (!reply || reply->status != WireStatus::Done) return false;
    if (result) *result = static_cast<LRESULT>(reply->result);
    return true;
}

LRESULT PeerWindow::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // No limit, as a send within the machine has none; the peer's end answers 0 at once.
    return SendTimeout(message, wParam, lParam, -1, &result) ? result : 0;
}

// True means the peer's listener reported Done, not that the window has handled the message. The
// lParam is dropped, and the wParam crosses only for WM_COMMAND.
bool PeerWindow::Post(UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    if (!MayPostAcross(message)) return false;
    MessageRequest request;
    request.target = m_ref;
    request.message = message;
    request.wParam = message == WM_COMMAND ? static_cast<uint64_t>(wParam) : 0;
    const std::optional<std::string> body = Query(m_peer, FrameType::Post, EncodePost(request), kPeerQueryTimeoutMs);
    const std::optional<WireStatus> status = body ? ParseStatusReply(*body) : std::nullopt;
    // An empty status compares unequal to Done, so no reply or an unreadable one gives false.
    return status == WireStatus::Done;
}

bool PeerWindow::Exists() {
    LinkOutcome outcome = LinkOutcome::Failed;
    const std::optional<std::string> body =
        Query(m_peer, FrameType::IsWindow, EncodeWindowRef(m_ref), kPeerQueryTimeoutMs, &outcome);
    // A process too busy to answer in time still has its windows; only its end or a "no"
    // says otherwise.
    if (outcome == LinkOutcome::TimedOut) return ProcessLives(m_peer.pid);
    // Reached with no body when the peer is gone or the link failed, which counts as the window
    // not existing.
    const std::optional<bool> exists = body ? ParseIsWindowReply(*body) : std::nullopt;
    return exists.value_or(false);
}

bool PeerWindow::Activate() {
    const std::optional<std::string> body = Query(m_peer, FrameType::Activate, EncodeWindowRef(m_ref), kPeerQueryTimeoutMs);
    const std::optional<WireStatus> status = body ? ParseStatusReply(*body) : std::nullopt;
    return status == WireStatus::Done;
}

HWND ProxyFor(const Peer& peer, const WindowRef& ref, const wchar_t* className, const wchar_t* title) {
    // Held from lookup to insertion, so two threads asking for the same window cannot register two
    // proxies. The mutex is not recursive: nothing called from here, including registering and
    // forgetting windows, may come back to ProxyFor.
    std::lock_guard<std::mutex> lock(g_proxyLock);
    const ProxyKey key{peer.pid, ref.token, ref.handle};
    auto it = g_proxies.find(key);
    // The cached handle may have left the registry since; then a new proxy is made and replaces
    // the entry. The className and title are used only in that case or on a first lookup.
    if (it != g_proxies.end() && detail::HandleRegistry::Instance().Find(it->second.hwnd)) {
        it->second.lastUse = ++g_proxyUses;
        return it->second.hwnd;
    }
    const HWND proxy = RegisterRemoteWindow(std::make_shared<PeerWindow>(peer, ref), className, title);
    g_proxies[key] = CachedProxy{proxy, ++g_proxyUses};
    TrimProxies();
    return proxy;
}

}  // namespace kvwin::ipc
