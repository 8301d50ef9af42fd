/*
 * Runs a caller's function on a worker thread and passes it one numeric request at a time,
 * blocking the sender until the worker answers. CallWorker posts a request, the body picks it up
 * with GetRequest and answers with Reply, and m_changed wakes whichever side waits. m_callLock
 * lets one outside call in at a time, while m_lock guards the shared flags.
 */
#include "karvo/media/command_thread.h"

namespace karvo::media {

CommandThread::~CommandThread() { Close(); }

bool CommandThread::Create(std::function<void()> body) {
    std::lock_guard<std::mutex> call(m_callLock);
    if (m_thread) return false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_requestWaiting = false;
        m_replied = false;
        // Set before the thread starts, because a short body can finish and clear the flag before
        // Start returns.
        m_running = true;
    }
    auto thread = std::make_unique<karvo::WorkerThread>();
    bool started = thread->Start([this, body = std::move(body)] {
        body();
        std::lock_guard<std::mutex> guard(m_lock);
        m_running = false;
        m_changed.notify_all();
    });
    if (!started) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_running = false;
        return false;
    }
    m_thread = std::move(thread);
    return true;
}

bool CommandThread::ThreadExists() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_running;
}

DWORD CommandThread::CallWorker(DWORD request) {
    std::lock_guard<std::mutex> call(m_callLock);
    std::unique_lock<std::mutex> guard(m_lock);
    if (!m_running) return static_cast<DWORD>(E_FAIL);
    m_request = request;
    m_requestWaiting = true;
    m_replied = false;
    m_changed.notify_all();
    // The body may return without answering, so the wait also ends when m_running drops, and the
    // caller then gets E_FAIL.
    m_changed.wait(guard, [this] { return m_replied || !m_running; });
    m_requestWaiting = false;
    if (!m_replied) return static_cast<DWORD>(E_FAIL);
    m_replied = false;
    return m_reply;
}

// Joins without posting a request, so the body must return by itself or have been told to by an
// earlier CallWorker. A second Close finds no thread and returns.
void CommandThread::Close() {
    std::unique_ptr<karvo::WorkerThread> thread;
    {
        std::lock_guard<std::mutex> call(m_callLock);
        thread = std::move(m_thread);
    }
    if (thread) thread->Join();
}

DWORD CommandThread::GetRequest() {
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [this] { return m_requestWaiting; });
    m_requestWaiting = false;
    return m_request;
}

bool CommandThread::CheckRequest(DWORD* request) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_requestWaiting) return false;
    // The request stays waiting until GetRequest takes it.
    if (request) *request = m_request;
    return true;
}

void CommandThread::Reply(DWORD result) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_reply = result;
    m_replied = true;
    m_changed.notify_all();
}

}  // namespace karvo::media
