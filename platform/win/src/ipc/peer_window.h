// Proxy handles: a window of another process as this process's handles see it. The same
// window found again gets the same proxy handle.
#pragma once

#include <cstdint>
#include <memory>

#include "ipc/peer_link.h"
#include "ipc/wire_format.h"
#include "kvwin/remote.h"

namespace kvwin::ipc {

// How long FIND, ISWINDOW, POST and ACTIVATE wait for a peer's listener; it answers them
// itself, so only a stopped or overloaded process takes this long.
inline constexpr int kPeerQueryTimeoutMs = 1000;

class PeerWindow final : public RemoteWindow {
public:
    PeerWindow(Peer peer, WindowRef ref) : m_peer(std::move(peer)), m_ref(ref) {}

    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool SendTimeout(UINT message, WPARAM wParam, LPARAM lParam, int timeoutMs, LRESULT* result) override;
    bool Post(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool Exists() override;
    bool Activate() override;

private:
    Peer m_peer;
    WindowRef m_ref;
};

// The proxy handle for a peer's window; class and title are what the search asked for
// (empty when it matched any).
HWND ProxyFor(const Peer& peer, const WindowRef& ref, const wchar_t* className, const wchar_t* title);

}  // namespace kvwin::ipc
