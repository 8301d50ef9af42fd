// Cancellation of a running request: the state race and the wake of its socket.
#include "core/request_control.h"

#include "core/base_sock.h"

bool RequestControl::BeginDelivery() {
    int expected = kRunning;
    return m_state.compare_exchange_strong(expected, kDelivering) || expected == kDelivering;
}

void RequestControl::Cancel() {
    m_cancelled = true;
    int expected = kRunning;
    m_state.compare_exchange_strong(expected, kCancelled);
    std::lock_guard<std::mutex> guard(m_socketLock);
    if (m_activeSocket) m_activeSocket->Interrupt();
}

void RequestControl::SetActiveSocket(BaseSock* sock) {
    std::lock_guard<std::mutex> guard(m_socketLock);
    m_activeSocket = sock;
    if (sock && m_cancelled) sock->Interrupt();
}
