// The client end: one request to another process's listener and its reply. The wait for
// the reply answers sends addressed to the calling thread, so two processes sending to
// each other do not deadlock.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvwin::ipc {

struct Peer {
    pid_t pid = 0;
    std::string socketPath;
};

// The listening sockets of the other processes in the runtime folder.
std::vector<Peer> ListPeers(const std::string& folder);

// True while a process of that id runs (of our user or not).
bool ProcessLives(pid_t pid);

enum class LinkOutcome {
    Replied,
    Gone,       // no listener there (a stale socket is removed), or it closed without a reply
    TimedOut,
    Failed,     // not our user, not the process the socket is named for, or a bad reply
};

struct LinkReply {
    LinkOutcome outcome = LinkOutcome::Failed;
    uint16_t type = 0;
    std::string body;
};

// Sends the request frame and reads the reply frame. timeoutMs < 0 waits as long as the
// peer lives; its end (a closed connection) returns Gone at once.
LinkReply AskPeer(const Peer& peer, std::string_view frame, int timeoutMs);

}  // namespace kvwin::ipc
