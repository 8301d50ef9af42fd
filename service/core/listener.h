// One TCP port of the service on 127.0.0.1: an accept thread hands each connection to a
// pool of small-stack worker threads, which grows with the load up to a cap and is
// reused (the clients open a connection per request, and a thread per connection would
// cost more than the request). At the cap the listener stops accepting and new peers
// wait in the system's backlog until a connection ends: peers that sit idle hold at most
// the cap, each connection's own deadline frees its place again, and a peer that did
// nothing wrong is served late rather than refused because others were slow to leave.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/base_sock.h"
#include "karvo/worker_thread.h"

namespace karvo::service {

// The time by which a connection must have sent what it owes (a request, say); the
// listener ends a connection whose deadline has passed, so a peer that trickles bytes
// cannot hold its place longer than the deadline it was given.
class Deadline {
public:
    void In(int seconds);
    void Clear() { m_atMs = 0; }
    bool Passed(int64_t nowMs) const {
        const int64_t at = m_atMs;
        return at != 0 && nowMs > at;
    }

private:
    std::atomic<int64_t> m_atMs{0};   // steady clock, ms; 0: none
};

// Serves one accepted connection until it ends; the socket belongs to the caller.
using ConnectionHandler = std::function<void(BaseSock& socket, Deadline& deadline)>;

class Listener {
public:
    Listener(std::string name, ConnectionHandler handler, size_t connectionCap);
    ~Listener();   // Stop
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Binds 127.0.0.1:port (0: a free port the system picks) and listens; peers wait in
    // the backlog until Serve. False with the reason in error.
    bool Start(uint16_t port, std::string& error);
    // Starts accepting.
    bool Serve(std::string& error);
    uint16_t Port() const { return m_port; }
    const std::string& Name() const { return m_name; }

    // Stops accepting, wakes every connection's blocked call and joins every thread.
    void Stop();

private:
    void AcceptLoop();
    // Whether every place is taken; if so, the next connection to end wakes the accept loop.
    bool PauseIfFull();
    void WakeAcceptLoop();
    void Admit(int handle);
    void WorkerLoop();
    void EndOverdueConnections();

    const std::string m_name;
    const ConnectionHandler m_handler;
    const size_t m_connectionCap;
    int m_listenHandle = -1;
    int m_wakeHandle = -1;   // an eventfd that ends the accept loop's wait: Stop, or a place freed
    uint16_t m_port = 0;
    WorkerThread m_acceptThread;
    std::atomic<bool> m_stopping{false};

    std::mutex m_lock;
    std::condition_variable m_queued;
    std::deque<int> m_waiting;                              // accepted, not yet served; guarded by m_lock
    struct Serving {
        BaseSock* socket;
        Deadline* deadline;
    };
    std::vector<Serving> m_serving;                         // guarded by m_lock
    size_t m_idleWorkers = 0;                               // guarded by m_lock
    bool m_acceptPaused = false;                            // guarded by m_lock
    int64_t m_fullLoggedMs = 0;                             // guarded by m_lock
    std::vector<std::unique_ptr<WorkerThread>> m_workers;   // guarded by m_lock
};

}  // namespace karvo::service
