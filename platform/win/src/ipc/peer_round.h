// One request to every other process at once, under one budget: a search takes about a
// second at most whatever the peers do, and a peer that let its last request run out is
// waited for only briefly, so a stopped process does not slow every search down.
#pragma once

#include <string_view>
#include <vector>

#include "ipc/peer_link.h"

namespace kvwin::ipc {

// How long a peer that did not answer in time is remembered as slow, and how long a slow
// peer is waited for once the others are done.
inline constexpr int kSlowPeerMemoryMs = 10000;
inline constexpr int kSlowPeerGraceMs = 100;

// Sends the frame to every peer and gathers the replies, answering sends addressed to the
// calling thread while it waits; one reply per peer, in their order. Peers that have not
// replied when the budget is spent (or, when slow, when the others are done and the grace
// has passed) are TimedOut.
std::vector<LinkReply> AskPeers(const std::vector<Peer>& peers, std::string_view frame, int budgetMs);

}  // namespace kvwin::ipc
