// The client end: one request to another process's listener and its reply. The wait for
// the reply answers sends addressed to the calling thread, so two processes sending to
// each other do not deadlock.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/frame_reader.h"
#include "ipc/socket_io.h"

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

// A full backlog (a peer's listener busy with many others) is tried again this often.
inline constexpr int kBacklogRetryMs = 2;

enum class ConnectStep {
    Connected,
    Busy,     // the listener's backlog is full: try again shortly
    Gone,     // no listener there (a stale socket is removed)
    Failed,   // not our user, not the process the socket is named for, or no socket
};

// One try to reach the peer's listener, without waiting; on Connected, out holds the
// non-blocking connection.
ConnectStep TryConnect(const Peer& peer, UniqueFd* out);

// Reads what has arrived of a reply frame; Replied (with its type and body) once whole,
// Failed for a frame that is not one, Gone when the peer closed first; TimedOut means
// nothing more has come yet.
LinkOutcome ReadReply(int fd, FrameReader& reader, LinkReply& reply);

}  // namespace kvwin::ipc
