// One TCP port of the service on 127.0.0.1: an accept thread and one small-stack thread
// per connection, up to a cap. Connections past the cap are closed at once, so peers
// that sit idle can hold at most the cap, and each connection's own time-outs free its
// place again.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "core/base_sock.h"
#include "karvo/worker_thread.h"

namespace karvo::service {

// Serves one accepted connection until it ends; the socket belongs to the caller.
using ConnectionHandler = std::function<void(BaseSock& socket)>;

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
    size_t OpenConnections();

    // Stops accepting, wakes every connection's blocked call and joins every thread.
    void Stop();

private:
    struct Served {
        BaseSock socket;
        WorkerThread thread;
    };
    void AcceptLoop();
    void ReapFinished();   // m_lock held

    const std::string m_name;
    const ConnectionHandler m_handler;
    const size_t m_connectionCap;
    int m_listenHandle = -1;
    int m_wakeHandle = -1;   // an eventfd that ends the accept loop's wait
    uint16_t m_port = 0;
    WorkerThread m_acceptThread;
    std::atomic<bool> m_stopping{false};

    std::mutex m_lock;
    std::list<std::unique_ptr<Served>> m_served;   // guarded by m_lock
};

}  // namespace karvo::service
