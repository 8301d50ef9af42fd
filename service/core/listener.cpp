#include "core/listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/service_log.h"

namespace karvo::service {

Listener::Listener(std::string name, ConnectionHandler handler, size_t connectionCap)
    : m_name(std::move(name)), m_handler(std::move(handler)), m_connectionCap(connectionCap) {}

Listener::~Listener() { Stop(); }

bool Listener::Start(uint16_t port, std::string& error) {
    m_listenHandle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    m_wakeHandle = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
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

size_t Listener::OpenConnections() {
    std::lock_guard<std::mutex> guard(m_lock);
    ReapFinished();
    return m_served.size();
}

void Listener::AcceptLoop() {
    pollfd waits[2] = {{m_listenHandle, POLLIN, 0}, {m_wakeHandle, POLLIN, 0}};
    while (!m_stopping) {
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            Log().Error("%s: waiting for connections failed: %s", m_name.c_str(), std::strerror(errno));
            return;
        }
        if (m_stopping) return;
        if (!(waits[0].revents & POLLIN)) continue;
        const int handle = ::accept4(m_listenHandle, nullptr, nullptr, SOCK_CLOEXEC);
        if (handle < 0) {
            // Out of descriptors: leave the peer in the backlog a moment instead of spinning.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) ::poll(nullptr, 0, 100);
            continue;
        }
        std::lock_guard<std::mutex> guard(m_lock);
        ReapFinished();
        if (m_served.size() >= m_connectionCap) {
            Log().Error("%s: %zu connections open, one more refused", m_name.c_str(), m_served.size());
            ::close(handle);
            continue;
        }
        auto served = std::make_unique<Served>();
        served->socket.Attach(handle);
        Served* raw = served.get();
        if (!served->thread.Start([this, raw] {
                m_handler(raw->socket);
                raw->socket.Close();
            })) {
            Log().Error("%s: no thread for a connection", m_name.c_str());
            continue;   // the socket closes with its record
        }
        m_served.push_back(std::move(served));
    }
}

void Listener::ReapFinished() {
    for (auto it = m_served.begin(); it != m_served.end();) {
        if ((*it)->thread.Finished()) {
            (*it)->thread.Join();
            it = m_served.erase(it);
        } else {
            ++it;
        }
    }
}

void Listener::Stop() {
    if (m_stopping.exchange(true)) return;
    if (m_wakeHandle >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t written = ::write(m_wakeHandle, &one, sizeof one);
    }
    m_acceptThread.Join();
    std::list<std::unique_ptr<Served>> served;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        served.swap(m_served);
    }
    for (auto& connection : served) connection->socket.Interrupt();
    for (auto& connection : served) connection->thread.Join();
    if (m_listenHandle >= 0) ::close(m_listenHandle);
    if (m_wakeHandle >= 0) ::close(m_wakeHandle);
    m_listenHandle = m_wakeHandle = -1;
}

}  // namespace karvo::service
