/*
 * Publishes one LobbyNetContext pointer for the whole process and offers waits that the end of a
 * session or Close cuts short. A waiter takes its number from Session() before it starts and hands
 * it to Wait, so an EndSession in between is noticed.
 */
#include "lobby/net_context.h"

#include <atomic>
#include <chrono>

namespace lobby {
namespace {

std::atomic<LobbyNetContext*> g_context{nullptr};

}  // namespace

// The release pairs with the acquire below: a thread that sees the pointer also sees what was
// written to the object before.
void SetLobbyNetContext(LobbyNetContext* context) { g_context.store(context, std::memory_order_release); }
LobbyNetContext* GetLobbyNetContext() { return g_context.load(std::memory_order_acquire); }

unsigned SessionWaits::Session() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_generation;
}

// True means the time ran out with the session still current; an outdated number returns false at
// once.
bool SessionWaits::Wait(unsigned session, int ms) {
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait_for(guard, std::chrono::milliseconds(ms), [&] { return m_closed || m_generation != session; });
    return !m_closed && m_generation == session;
}

void SessionWaits::EndSession() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_generation;
    }
    m_changed.notify_all();
}

void SessionWaits::Close() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_closed = true;
    }
    m_changed.notify_all();
}

bool SessionWaits::Closed() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_closed;
}

}  // namespace lobby
