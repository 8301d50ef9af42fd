// The loop thread, cancelled cooperatively: a stop flag, a wake event and the owner's
// cancel hook, never a kill.
#include "core/windows_thread.h"

#include <atomic>

#include "karvo/event.h"
#include "karvo/worker_thread.h"

// What one run of the thread uses. The loop holds its own reference, so a detached run
// outlives the object that started it.
struct WindowsThread::Run {
    Run(ThreadCallback callback, void* userData, int intervalMs)
        : callback(callback), userData(userData), intervalMs(intervalMs) {}

    std::atomic<bool> stop{false};   // written by the controlling thread, read once per round
    // Created signalled, so the first round runs at once after every Start.
    karvo::Event wake{karvo::Event::Reset::Auto, true};
    const ThreadCallback callback;
    void* const userData;
    const int intervalMs;
};

namespace {

unsigned NextThreadId() {
    static std::atomic<unsigned> next{1};
    unsigned id = next.fetch_add(1);
    while (id == 0) id = next.fetch_add(1);   // 0 means "no thread"
    return id;
}

}  // namespace

std::unique_ptr<WindowsThread> WindowsThread::Create(int stopWaitMs) {
    return std::unique_ptr<WindowsThread>(new WindowsThread(stopWaitMs));
}

WindowsThread::WindowsThread(int stopWaitMs) : m_stopWaitMs(stopWaitMs) {}

WindowsThread::~WindowsThread() { Stop(); }

void WindowsThread::Init(ThreadCallback callback, void* userData, int intervalMs) {
    std::lock_guard<std::mutex> guard(m_controlLock);
    m_callback = callback;
    m_userData = userData;
    m_intervalMs = intervalMs;
}

unsigned WindowsThread::GetThreadID() {
    std::lock_guard<std::mutex> guard(m_controlLock);
    return m_threadId;
}

void WindowsThread::SetCancelHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> guard(m_controlLock);
    m_cancelHook = std::move(hook);
}

void WindowsThread::Wake() {
    std::lock_guard<std::mutex> guard(m_controlLock);
    if (m_run) m_run->wake.Set();
}

void WindowsThread::Procedure(Run& run) {
    for (;;) {
        if (run.intervalMs != 0) run.wake.Wait(run.intervalMs > 0 ? run.intervalMs : -1);
        if (run.stop) return;
        if (run.callback) run.callback(run.userData);
    }
}

uintptr_t WindowsThread::Start() {
    // Held until the fields are set, so a callback that calls Stop at once finds its thread.
    std::lock_guard<std::mutex> guard(m_controlLock);
    if (m_threadId != 0) return m_handle;
    if (m_stopping) return 0;
    auto run = std::make_shared<Run>(m_callback, m_userData, m_intervalMs);
    auto thread = std::make_unique<karvo::WorkerThread>();
    if (!thread->Start([run] { Procedure(*run); })) return 0;
    m_run = std::move(run);
    m_thread = std::move(thread);
    m_handle = static_cast<uintptr_t>(m_thread->Id());
    m_threadId = NextThreadId();
    return m_handle;
}

void WindowsThread::Stop() {
    karvo::WorkerThread* thread;
    std::shared_ptr<Run> run;
    std::function<void()> cancelHook;
    {
        std::unique_lock<std::mutex> guard(m_controlLock);
        const bool loopThread = m_thread && m_thread->IsCurrentThread();
        if (m_stopping && !loopThread && m_stopper != std::this_thread::get_id()) {
            // Another Stop runs, maybe the callback's own, which only detaches and clears
            // the fields: wait for it, as the object may be destroyed right after this.
            // (A callback that calls Stop while another thread's Stop waits for it returns
            // at once instead: it is the thread that Stop waits for.)
            m_stopDone.wait(guard, [this] { return !m_stopping; });
        }
        if (m_threadId == 0 || m_stopping) return;
        m_stopping = true;
        m_stopper = std::this_thread::get_id();
        thread = m_thread.get();   // stays put: Start and a second Stop leave it alone now
        run = m_run;
        cancelHook = m_cancelHook;
    }
    run->stop = true;
    run->wake.Set();

    // The waits run without the lock, so a callback may still call Wake or Stop meanwhile.
    if (thread->IsCurrentThread()) {
        // Called from inside the callback: the loop ends as soon as the callback returns.
        thread->Detach();
    } else if (thread->WaitFor(m_stopWaitMs)) {
        thread->Join();
    } else {
        if (cancelHook) cancelHook();
        if (thread->WaitFor(kCancelGraceMs)) thread->Join();
        else thread->Detach();   // it sees its stop flag once the callback returns
    }

    std::lock_guard<std::mutex> guard(m_controlLock);
    m_thread.reset();
    m_run.reset();
    m_handle = 0;
    m_threadId = 0;
    m_stopping = false;
    m_stopper = std::thread::id();
    m_stopDone.notify_all();
}
