/*
 * Sends one frame to several peers and collects their replies on the calling thread under a shared
 * deadline. AskPeers keeps one Ask per peer and moves each through connecting, writing and reading
 * as far as it will go, then waits in WaitServingSends until a reply arrives or a full backlog is
 * due another try. Peers that ran out of time are noted in a map shared between threads, and later
 * rounds give them less time.
 */
#include "ipc/peer_round.h"

#include <sys/epoll.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>

#include "kvwin/queue.h"

namespace kvwin::ipc {

namespace {

using Clock = std::chrono::steady_clock;

std::mutex g_slowLock;
std::map<pid_t, Clock::time_point> g_slowSince;   // guarded by g_slowLock: the last time-out per peer

// Drops outdated entries of all peers on the way, so ended processes do not pile up in the map. An
// entry exactly kSlowPeerMemoryMs old still counts.
bool IsSlow(pid_t pid, Clock::time_point now) {
    std::lock_guard<std::mutex> hold(g_slowLock);
    for (auto it = g_slowSince.begin(); it != g_slowSince.end();) {
        it = now - it->second > std::chrono::milliseconds(kSlowPeerMemoryMs) ? g_slowSince.erase(it) : std::next(it);
    }
    return g_slowSince.count(pid) > 0;
}

void Remember(pid_t pid, bool timedOut) {
    std::lock_guard<std::mutex> hold(g_slowLock);
    if (timedOut) g_slowSince[pid] = Clock::now();
    else g_slowSince.erase(pid);
}

// Goes from connecting to reading to done, after which its outcome stands. peer points into the
// vector given to AskPeers, which must stay unchanged during the round.
struct Ask {
    const Peer* peer;
    bool slow;
    bool done = false;
    bool connecting = true;
    UniqueFd fd;
    FrameReader reader;
    LinkReply reply;
};

int MsUntil(Clock::time_point when) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
    // The cap keeps the value within int; AskPeers measures again after each wait, so a longer
    // budget simply takes several waits.
    return static_cast<int>(std::clamp<long long>(left, 0, 60000));
}

// Connects and sends the frame, or finishes the ask; true while it waits for a backlog.
bool StepConnect(Ask& ask, std::string_view frame, int epoll, int stallMs) {
    switch (TryConnect(*ask.peer, &ask.fd)) {
    case ConnectStep::Busy:
        if (ProcessLives(ask.peer->pid)) return true;
        [[fallthrough]];
    case ConnectStep::Gone:
        ask.reply.outcome = LinkOutcome::Gone;
        ask.done = true;
        return false;
    case ConnectStep::Failed:
        ask.reply.outcome = LinkOutcome::Failed;
        ask.done = true;
        return false;
    case ConnectStep::Connected:
        break;
    }
    ask.connecting = false;
    // No data is attached to say which peer is ready: a wake-up makes AskPeers try every
    // unfinished ask again.
    epoll_event event{};
    event.events = EPOLLIN;
    if (!WriteAll(ask.fd.Get(), frame, stallMs) || ::epoll_ctl(epoll, EPOLL_CTL_ADD, ask.fd.Get(), &event) != 0) {
        ask.reply.outcome = LinkOutcome::Gone;
        ask.done = true;
    }
    return false;
}

}  // namespace

std::vector<LinkReply> AskPeers(const std::vector<Peer>& peers, std::string_view frame, int budgetMs) {
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::milliseconds(budgetMs);
    // Counted from the start of the round, not from the moment the others finish, and never later
    // than the main deadline.
    const Clock::time_point slowDeadline = start + std::chrono::milliseconds(std::min(budgetMs, kSlowPeerGraceMs));
    std::vector<Ask> asks;
    asks.reserve(peers.size());
    for (const Peer& peer : peers) asks.push_back(Ask{&peer, IsSlow(peer.pid, start)});

    // Readiness of every connection at once, as one descriptor the wait below can watch.
    UniqueFd epoll(::epoll_create1(EPOLL_CLOEXEC));
    // Still one reply per peer, since callers match replies to peers by position.
    if (epoll.Get() < 0) return std::vector<LinkReply>(peers.size(), LinkReply{LinkOutcome::Failed, 0, {}});
    for (;;) {
        bool waitingForBacklog = false;
        bool othersDone = true;
        bool allDone = true;
        for (Ask& ask : asks) {
            if (!ask.done && ask.connecting) waitingForBacklog |= StepConnect(ask, frame, epoll.Get(), MsUntil(deadline));
            if (!ask.done && !ask.connecting) {
                const LinkOutcome outcome = ReadReply(ask.fd.Get(), ask.reader, ask.reply);
                if (outcome != LinkOutcome::TimedOut) {
                    ask.reply.outcome = outcome;
                    ask.done = true;
                    // Closing also takes the descriptor out of the epoll set. A peer that has
                    // closed its end would otherwise stay readable and make each later wait return
                    // at once.
                    ask.fd = UniqueFd();
                }
            }
            allDone &= ask.done;
            othersDone &= ask.done || ask.slow;
        }
        const Clock::time_point now = Clock::now();
        // With a budget of 1000 ms and a grace of 100, if the others finish at 30 ms the slow
        // peers have until 100; if they finish at 400, the round ends then. When all the peers are
        // slow, it ends at 100.
        if (allDone || now >= deadline || (othersDone && now >= slowDeadline)) break;
        int waitMs = MsUntil(othersDone ? std::min(deadline, slowDeadline) : deadline);
        // A peer with a full backlog has no descriptor in the epoll set, so nothing would wake the
        // wait for it.
        if (waitingForBacklog) waitMs = std::min(waitMs, kBacklogRetryMs);
        kvwin::WaitServingSends([] { return false; }, ServingWait{epoll.Get(), waitMs});
    }
    std::vector<LinkReply> replies;
    replies.reserve(asks.size());
    for (Ask& ask : asks) {
        if (!ask.done) ask.reply.outcome = LinkOutcome::TimedOut;
        // Gone and Failed say nothing about speed and leave the memory as it is; a reply clears
        // the mark at once.
        if (ask.reply.outcome == LinkOutcome::TimedOut || ask.reply.outcome == LinkOutcome::Replied)
            Remember(ask.peer->pid, ask.reply.outcome == LinkOutcome::TimedOut);
        replies.push_back(std::move(ask.reply));
    }
    return replies;
}

}  // namespace kvwin::ipc
