/*
 * Runs one function on a pthread with a chosen stack size. Start puts the body, a finished flag
 * and an event into a block that the owner and the thread both hold; the thread sets flag and
 * event at its end, and Finished and WaitFor read them. The destructor joins, so it blocks until
 * the body returns unless Detach was called first.
 */
#include "karvo/worker_thread.h"

#include <pthread.h>

namespace karvo {

WorkerThread::~WorkerThread() { Join(); }

void* WorkerThread::Run(void* arg) {
    // The thread holds its own reference, so the shared state outlives an early Join.
    auto* handle = static_cast<std::shared_ptr<Shared>*>(arg);
    std::shared_ptr<Shared> shared = std::move(*handle);
    delete handle;
    shared->body();
    // Dropping the body here destroys its captures before anyone is told that the thread has
    // finished.
    shared->body = nullptr;
    // Set before the event, so that after a successful WaitFor, Finished is true as well.
    shared->finished = true;
    shared->done.Set();
    return nullptr;
}

bool WorkerThread::Start(std::function<void()> body, size_t stackBytes) {
    if (m_started) return false;
    m_shared = std::make_shared<Shared>();
    m_shared->body = std::move(body);

    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    pthread_attr_setstacksize(&attr, stackBytes);
    auto* handle = new std::shared_ptr<Shared>(m_shared);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, &WorkerThread::Run, handle);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        // No thread was made to take the handle over, so it is still owned here.
        delete handle;
        m_shared.reset();
        return false;
    }
    m_id = static_cast<unsigned long>(thread);
    m_started = true;
    return true;
}

bool WorkerThread::Finished() const { return m_shared && m_shared->finished; }

bool WorkerThread::WaitFor(int timeoutMs) {
    if (!m_started) return true;
    return m_shared->done.Wait(timeoutMs);
}

void WorkerThread::Join() {
    if (!m_started || m_joined) return;
    pthread_join(static_cast<pthread_t>(m_id), nullptr);
    m_joined = true;
}

bool WorkerThread::IsCurrentThread() const {
    return m_started && pthread_equal(static_cast<pthread_t>(m_id), pthread_self());
}

void WorkerThread::Detach() {
    if (!m_started || m_joined) return;
    pthread_detach(static_cast<pthread_t>(m_id));
    // Marks the thread as dealt with, so a later Join, also the destructor's, returns at once.
    m_joined = true;
}

}  // namespace karvo
