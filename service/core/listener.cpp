/*
 * Accepts loopback connections on one thread and serves them on a growing pool of workers. Start
 * binds the port, Serve launches the accept loop, and Admit queues each accepted handle for a
 * worker, which runs the handler on it. The queue, the list of connections being served and the
 * pool share m_lock, while an eventfd wakes the accept loop when a place frees up or Stop is
 * called. The accept loop also interrupts connections past their deadline.
 */
#include "core/listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "core/service_log.h"

namespace karvo::service {
namespace {

// How often the accept loop looks for connections past their deadline.
constexpr int kDeadlineCheckMs = 1000;
// How often a port that stays full says so in the log.
constexpr int64_t kFullLogIntervalMs = 60'000;

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Steady time is used so that a change of the wall clock cannot end a connection early. The accept
// loop does the checking, so a connection may outlive its deadline by about one kDeadlineCheckMs.
void Deadline::In(int seconds) { m_atMs = SteadyMs() + int64_t{seconds} * 1000; }

Listener::Listener(std::string name, ConnectionHandler handler, size_t connectionCap)
    : m_name(std::move(name)), m_handler(std::move(handler)), m_connectionCap(connectionCap) {}

Listener::~Listener() { Stop(); }

bool Listener::Start(uint16_t port, std::string& error) {
    m_listenHandle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    m_wakeHandle = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Whatever was opened before a failure stays in the members, and Stop closes it.
    if (m_listenHandle < 0 || m_wakeHandle < 0) {
        error = std::strerror(errno);
        return false;
    }
    const int on = 1;
    ::setsockopt(m_listenHandle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Loopback only: the service is for the programs of this machine.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listenHandle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listenHandle, 128) != 0) {
        error = std::strerror(errno);
        return false;
    }
    // With port 0 the system picks the port, so the real number has to be read back from the
    // socket.
    socklen_t length = sizeof address;
    ::getsockname(m_listenHandle, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    return true;
}

bool Listener::Serve(std::string& error) {
    if (!m_acceptThread.Start([this] { AcceptLoop(); })) {
        error = "no thread for the accept loop of " + m_name;
        return false;
    }
    return true;
}

void Listener::AcceptLoop() {
    pollfd waits[2] = {{m_wakeHandle, POLLIN, 0}, {m_listenHandle, POLLIN, 0}};
    while (!m_stopping) {
        // At the cap the listening socket is not polled: new peers wait in the system's
        // backlog until a connection ends, instead of being accepted only to be closed.
        const bool full = PauseIfFull();
        // The wake handle comes first in the array so that a count of 1 leaves out the listening
        // socket. The timeout keeps deadlines checked even when no peer arrives.
        const int ready = ::poll(waits, full ? 1 : 2, kDeadlineCheckMs);
        EndOverdueConnections();
        if (ready < 0) {
            if (errno == EINTR) continue;
            Log().Error("%s: waiting for connections failed: %s", m_name.c_str(), std::strerror(errno));
            return;
        }
        if (m_stopping) return;
        if (waits[0].revents & POLLIN) {
            // Reading resets the eventfd's counter; left unread, it would make every later poll
            // return at once.
            uint64_t count = 0;
            [[maybe_unused]] ssize_t got = ::read(m_wakeHandle, &count, sizeof count);
        }
        // When full, poll was not given the second entry, so its revents may be left from an
        // earlier round.
        if (full || !(waits[1].revents & POLLIN)) continue;
        const int handle = ::accept4(m_listenHandle, nullptr, nullptr, SOCK_CLOEXEC);
        if (handle < 0) {
            // Out of descriptors: leave the peer in the backlog a moment instead of spinning.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) ::poll(nullptr, 0, 100);
            continue;
        }
        Admit(handle);
    }
}

bool Listener::PauseIfFull() {
    std::lock_guard<std::mutex> guard(m_lock);
    // Queued connections count towards the cap as well as those being served.
    const size_t open = m_serving.size() + m_waiting.size();
    m_acceptPaused = open >= m_connectionCap;
    const int64_t now = SteadyMs();
    if (m_acceptPaused && (m_fullLoggedMs == 0 || now - m_fullLoggedMs >= kFullLogIntervalMs)) {
        m_fullLoggedMs = now;
        Log().Info("%s: %zu connections open, new ones wait until one ends", m_name.c_str(), open);
    }
    return m_acceptPaused;
}

void Listener::EndOverdueConnections() {
    const int64_t now = SteadyMs();
    std::lock_guard<std::mutex> guard(m_lock);
    for (const Serving& serving : m_serving) {
        if (!serving.deadline->Passed(now)) continue;
        // Cleared first, so that the next round does not interrupt and log the same connection
        // again while its handler is still returning.
        serving.deadline->Clear();
        serving.socket->Interrupt();
        Log().Info("%s: a connection missed its deadline and was closed", m_name.c_str());
    }
}

void Listener::Admit(int handle) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Below the cap: only this thread adds connections, and it accepts only when there is room.
    m_waiting.push_back(handle);
    // A worker that was notified but has not yet woken still counts as idle, and its connection
    // still counts as waiting, so the comparison holds. With one idle worker and one handle
    // queued, a second handle makes 1 < 2 and starts a thread.
    if (m_idleWorkers < m_waiting.size() && m_workers.size() < m_connectionCap) {
        auto worker = std::make_unique<WorkerThread>();
        if (worker->Start([this] { WorkerLoop(); })) m_workers.push_back(std::move(worker));
        else if (m_workers.empty()) Log().Error("%s: no thread to serve a connection", m_name.c_str());
    }
    m_queued.notify_one();
}

void Listener::WorkerLoop() {
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        ++m_idleWorkers;
        // Waiting releases m_lock, and the predicate is tested again under it, so a connection
        // queued while all workers were busy is picked up without a new notification.
        m_queued.wait(guard, [this] { return m_stopping || !m_waiting.empty(); });
        --m_idleWorkers;
        if (m_stopping) return;
        const int handle = m_waiting.front();
        m_waiting.pop_front();
        BaseSock socket;
        Deadline deadline;
        socket.Attach(handle);
        // These point at locals of this loop round, so the entry must be gone before the round
        // ends.
        m_serving.push_back({&socket, &deadline});
        // The handler may block for long; holding the lock through it would stall accepting,
        // deadline checks and the other workers.
        guard.unlock();
        m_handler(socket, deadline);
        guard.lock();
        // Out of the list before the socket goes: only live sockets are interrupted.
        std::erase_if(m_serving, [&](const Serving& serving) { return serving.socket == &socket; });
        socket.Close();
        // The place is already free when the accept loop recounts. The wake-up is not lost if it
        // comes before that loop polls, because the eventfd stays readable until read.
        if (m_acceptPaused) {
            m_acceptPaused = false;
            WakeAcceptLoop();
        }
    }
}

void Listener::WakeAcceptLoop() {
    if (m_wakeHandle < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(m_wakeHandle, &one, sizeof one);
}

void Listener::Stop() {
    if (m_stopping.exchange(true)) return;
    WakeAcceptLoop();
    // Joined before the pool is taken apart, since the accept thread is the one that adds handles
    // and workers.
    m_acceptThread.Join();
    std::vector<std::unique_ptr<WorkerThread>> workers;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const Serving& serving : m_serving) serving.socket->Interrupt();
        for (int handle : m_waiting) ::close(handle);
        m_waiting.clear();
        // The workers are moved out so they can be joined without m_lock, which each needs in
        // order to finish. Having held the lock after setting m_stopping also ensures no worker
        // misses the notification between its test and its sleep.
        workers.swap(m_workers);
    }
    m_queued.notify_all();
    for (auto& worker : workers) worker->Join();
    // Closed last: a finishing worker may still write to the wake handle until it is joined.
    if (m_listenHandle >= 0) ::close(m_listenHandle);
    if (m_wakeHandle >= 0) ::close(m_wakeHandle);
    m_listenHandle = m_wakeHandle = -1;
}

}  // namespace karvo::service
