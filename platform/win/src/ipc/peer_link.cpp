/*
 * Carries one request to another process's listener over a Unix socket and brings the reply back.
 * AskPeer connects, writes the frame, then alternates between draining the socket with ReadReply
 * and waiting through WaitServingSends, so the calling thread keeps answering sends meanwhile.
 * TryConnect and ReadReply do not wait, so a caller watching several peers at once can drive them
 * as well. With a timeout, one deadline taken at the start covers connecting, writing and reading.
 */
#include "ipc/peer_link.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "ipc/frame_reader.h"
#include "ipc/socket_io.h"
#include "kvwin/queue.h"

namespace kvwin::ipc {

namespace {

using Clock = std::chrono::steady_clock;

// How long a request may sit unwritten before the peer counts as stuck; its listener
// reads at once, so this is generous.
constexpr int kRequestStallMs = 5000;

// Milliseconds left until the deadline (-1: none), at least 0.
int MsLeft(bool bounded, Clock::time_point deadline) {
    if (!bounded) return -1;
    // Rounded up, so a deadline 0.3 ms away gives 1 and not 0: callers read 0 as time run out and
    // would give up early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(left < 0 ? 0 : left);
}

// Waits, answering sends, until the descriptor is readable or the time is up.
bool WaitReadable(int fd, int waitMs) {
    return kvwin::WaitServingSends([] { return false; }, ServingWait{fd, waitMs}) == WaitOutcome::ExtraFdReady;
}

// Replied means only that the connection stands; AskPeer goes on from it and overwrites it with
// the outcome of the write or read.
LinkOutcome Connect(const Peer& peer, bool bounded, Clock::time_point deadline, UniqueFd* out) {
    for (;;) {
        switch (TryConnect(peer, out)) {
        case ConnectStep::Connected: return LinkOutcome::Replied;
        case ConnectStep::Gone: return LinkOutcome::Gone;
        case ConnectStep::Failed: return LinkOutcome::Failed;
        case ConnectStep::Busy: break;
        }
        // Tested before the deadline, so a peer that has ended is reported as Gone even when the
        // time is up as well.
        if (!ProcessLives(peer.pid)) return LinkOutcome::Gone;
        const int left = MsLeft(bounded, deadline);
        if (left == 0) return LinkOutcome::TimedOut;
        // There is no connection to watch yet, hence -1: this is a pause that still answers sends.
        // With 1 ms left it lasts 1 ms, otherwise kBacklogRetryMs.
        kvwin::WaitServingSends([] { return false; }, ServingWait{-1, left < 0 ? kBacklogRetryMs : std::min(left, kBacklogRetryMs)});
    }
}

}  // namespace

// Signal 0 delivers nothing and only checks the id; EPERM means the process exists but belongs to
// another user.
bool ProcessLives(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

ConnectStep TryConnect(const Peer& peer, UniqueFd* out) {
    sockaddr_un address{};
    socklen_t length = 0;
    if (!MakeAddress(peer.socketPath, &address, &length)) return ConnectStep::Failed;
    for (;;) {
        // Non-blocking from the start, so that connect reports a full backlog as EAGAIN instead of
        // sleeping, during which this thread could answer no sends.
        UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (fd.Get() < 0) return ConnectStep::Failed;
        if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), length) == 0) {
            // The socket is named for its process; anybody else behind it is not talked to.
            if (!PeerIsOurUser(fd.Get(), peer.pid)) return ConnectStep::Failed;
            *out = std::move(fd);
            return ConnectStep::Connected;
        }
        const int error = errno;
        if (error == EINTR) continue;
        // Removal counts on a listener's socket getting its final name only once it accepts; one
        // visible earlier would refuse and be unlinked here.
        if (error == ECONNREFUSED) {
            // Nobody listens: a crashed process's socket. Whoever meets it removes it.
            ::unlink(peer.socketPath.c_str());
            return ConnectStep::Gone;
        }
        if (error == ENOENT) return ConnectStep::Gone;
        return error == EAGAIN ? ConnectStep::Busy : ConnectStep::Failed;
    }
}

// A frame may come in pieces, and the reader keeps them between calls, so each connection needs
// its own reader, passed again every time. If 4096 bytes of a longer reply are there, they are
// fed, the next recv finds nothing, and TimedOut tells the caller to wait and call again.
LinkOutcome ReadReply(int fd, FrameReader& reader, LinkReply& reply) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got > 0) {
            reader.Feed(reinterpret_cast<const uint8_t*>(buffer), static_cast<size_t>(got));
            if (reader.GetState() == FrameReader::State::Bad) return LinkOutcome::Failed;
            if (reader.GetState() != FrameReader::State::Complete) continue;
            reply.type = reader.Type();
            reply.body = std::string(reader.Body());
            return LinkOutcome::Replied;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return LinkOutcome::TimedOut;
        return LinkOutcome::Gone;   // the peer ended, or refused to answer
    }
}

std::vector<Peer> ListPeers(const std::string& folder) {
    std::vector<Peer> peers;
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) return peers;
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(directory)) {
        // Exactly "w-<pid>.sock", the pid in plain digits.
        const char* name = entry->d_name;
        if (std::strncmp(name, "w-", 2) != 0) continue;
        const char* digits = name + 2;
        const char* end = digits;
        while (*end >= '0' && *end <= '9') ++end;
        // Nine digits at most keep the number within pid_t. "w-12.sock" passes; "w-.sock" and
        // "w-12.sock.tmp" do not.
        if (end == digits || end - digits > 9 || std::strcmp(end, ".sock") != 0) continue;
        const long pid = std::strtol(digits, nullptr, 10);
        if (pid <= 0 || pid == self) continue;
        peers.push_back({static_cast<pid_t>(pid), folder + "/" + name});
    }
    ::closedir(directory);
    return peers;
}

LinkReply AskPeer(const Peer& peer, std::string_view frame, int timeoutMs) {
    LinkReply reply;
    const bool bounded = timeoutMs >= 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(bounded ? timeoutMs : 0);
    UniqueFd fd;
    reply.outcome = Connect(peer, bounded, deadline, &fd);
    if (reply.outcome != LinkOutcome::Replied) return reply;
    // With a timeout of 300 ms and 40 spent connecting, the write may stall for 260; without a
    // timeout the limit is kRequestStallMs, so even an unbounded request cannot hang here.
    const int stallMs = bounded ? std::min(MsLeft(true, deadline), kRequestStallMs) : kRequestStallMs;
    if (!WriteAll(fd.Get(), frame, stallMs)) {
        reply.outcome = LinkOutcome::Gone;
        return reply;
    }
    FrameReader reader;
    for (;;) {
        reply.outcome = ReadReply(fd.Get(), reader, reply);
        if (reply.outcome != LinkOutcome::TimedOut) return reply;
        const int left = MsLeft(bounded, deadline);
        if (left == 0) return reply;
        // False may just mean the time ran out, so a bounded request loops for one last read and
        // then returns TimedOut. An unbounded one has no time to run out, and looping could spin.
        if (!WaitReadable(fd.Get(), left) && !bounded) {
            reply.outcome = LinkOutcome::Failed;   // the wait itself failed
            return reply;
        }
    }
}

}  // namespace kvwin::ipc
