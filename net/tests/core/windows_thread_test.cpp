#include "core/windows_thread.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Records every callback; a test waits for the n-th one.
struct CallLog {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Clock::time_point> times;            // guarded by lock
    std::atomic<int> calls{0};

    void Record() {
        std::lock_guard<std::mutex> guard(lock);
        times.push_back(Clock::now());
        calls += 1;
        changed.notify_all();
    }
    bool WaitForCalls(int n, std::chrono::milliseconds limit = 10s) {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, limit, [&] { return calls >= n; });
    }
};

void RecordCall(void* userData) { static_cast<CallLog*>(userData)->Record(); }

// A callback that blocks until the test opens the gate.
struct Gate {
    CallLog log;
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;                  // guarded by lock
    std::atomic<bool> returned{false};

    void Open() {
        std::lock_guard<std::mutex> guard(lock);
        open = true;
        opened.notify_all();
    }
};

void WaitAtGate(void* userData) {
    auto* gate = static_cast<Gate*>(userData);
    gate->log.Record();
    {
        std::unique_lock<std::mutex> guard(gate->lock);
        gate->opened.wait(guard, [&] { return gate->open; });
    }
    gate->returned = true;   // the last touch of the gate
}

}  // namespace

TEST(WindowsThread, RunsAtOnceThenOncePerInterval) {
    // The first round comes long before a minute's interval could have passed.
    CallLog first;
    auto waiting = WindowsThread::Create();
    waiting->Init(RecordCall, &first, 60000);
    ASSERT_NE(waiting->Start(), 0u);
    EXPECT_TRUE(first.WaitForCalls(1));
    waiting->Stop();

    // Later rounds keep at least the interval apart (they may come later on a busy machine).
    CallLog log;
    auto thread = WindowsThread::Create();
    thread->Init(RecordCall, &log, 100);
    ASSERT_NE(thread->Start(), 0u);
    ASSERT_TRUE(log.WaitForCalls(3));
    thread->Stop();
    std::lock_guard<std::mutex> guard(log.lock);
    EXPECT_GE(log.times[1] - log.times[0], 95ms);
    EXPECT_GE(log.times[2] - log.times[1], 95ms);
}

TEST(WindowsThread, RunsBackToBackWithoutAnInterval) {
    // A thousand rounds within the wait: a pause of even 10 ms per round would need more.
    CallLog log;
    auto thread = WindowsThread::Create();
    thread->Init(RecordCall, &log, 0);
    thread->Start();
    EXPECT_TRUE(log.WaitForCalls(1000, 10s));
    thread->Stop();
}

TEST(WindowsThread, ABlockedCallbackHoldsTheLoop) {
    Gate gate;
    auto thread = WindowsThread::Create();
    thread->Init(WaitAtGate, &gate, 0);
    thread->Start();
    ASSERT_TRUE(gate.log.WaitForCalls(1));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(gate.log.calls, 1);
    gate.Open();
    EXPECT_TRUE(gate.log.WaitForCalls(2));
    thread->Stop();
}

TEST(WindowsThread, WithANegativeIntervalRunsOnceThenOnlyWhenWoken) {
    CallLog log;
    auto thread = WindowsThread::Create();
    thread->Init(RecordCall, &log, -1);
    thread->Start();
    ASSERT_TRUE(log.WaitForCalls(1));
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(log.calls, 1);
    thread->Wake();
    ASSERT_TRUE(log.WaitForCalls(2));
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(log.calls, 2);
    thread->Stop();
}

TEST(WindowsThread, StopEndsAWaitingThreadAtOnce) {
    // A stop that did not wake the wait would hold for its 30 s stop wait.
    CallLog log;
    auto thread = WindowsThread::Create(30000);
    thread->Init(RecordCall, &log, 60000);
    thread->Start();
    ASSERT_TRUE(log.WaitForCalls(1));
    Clock::time_point start = Clock::now();
    thread->Stop();
    EXPECT_LT(Clock::now() - start, 10s);
    EXPECT_EQ(thread->GetThreadID(), 0u);
    EXPECT_EQ(log.calls, 1);
}

TEST(WindowsThread, StopGivesUpOnABlockedCallbackAndNoCallbackFollows) {
    constexpr int kStopWaitMs = 50;
    Gate gate;
    auto thread = WindowsThread::Create(kStopWaitMs);
    thread->Init(WaitAtGate, &gate, 0);
    thread->Start();
    ASSERT_TRUE(gate.log.WaitForCalls(1));

    Clock::time_point start = Clock::now();
    thread->Stop();   // returns although the callback stays blocked until the gate opens
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(kStopWaitMs));
    EXPECT_EQ(thread->GetThreadID(), 0u);
    EXPECT_FALSE(gate.returned);

    // The detached thread finishes its callback and ends without another round, even
    // once its object is gone.
    thread.reset();
    gate.Open();
    while (!gate.returned) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(gate.log.calls, 1);
}

namespace {

struct SocketReader {
    int fd = -1;
    CallLog log;
    std::atomic<bool> returned{false};
};

void ReadSocket(void* userData) {
    auto* reader = static_cast<SocketReader*>(userData);
    reader->log.Record();
    char byte;
    (void)recv(reader->fd, &byte, 1, 0);
    reader->returned = true;
}

}  // namespace

TEST(WindowsThread, CancelHookUnblocksACallbackReadingASocket) {
    constexpr int kStopWaitMs = 50;   // then the hook, and the callback is joined, not left behind
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    SocketReader reader;
    reader.fd = fds[0];
    auto thread = WindowsThread::Create(kStopWaitMs);
    thread->Init(ReadSocket, &reader, 0);
    thread->SetCancelHook([&] { shutdown(reader.fd, SHUT_RDWR); });
    thread->Start();
    ASSERT_TRUE(reader.log.WaitForCalls(1));

    thread->Stop();
    EXPECT_TRUE(reader.returned);   // joined, not left behind
    EXPECT_EQ(reader.log.calls, 1);
    close(fds[0]);
    close(fds[1]);
}

TEST(WindowsThread, StartsOneThreadAtATimeAndStartsANewOneAfterStop) {
    CallLog log;
    auto thread = WindowsThread::Create();
    thread->Init(RecordCall, &log, -1);
    EXPECT_EQ(thread->GetThreadID(), 0u);

    uintptr_t handle = thread->Start();
    ASSERT_NE(handle, 0u);
    unsigned id = thread->GetThreadID();
    EXPECT_NE(id, 0u);
    EXPECT_EQ(thread->Start(), handle);
    EXPECT_EQ(thread->GetThreadID(), id);
    ASSERT_TRUE(log.WaitForCalls(1));
    thread->Stop();
    EXPECT_EQ(thread->GetThreadID(), 0u);

    ASSERT_NE(thread->Start(), 0u);
    EXPECT_NE(thread->GetThreadID(), 0u);
    EXPECT_NE(thread->GetThreadID(), id);
    ASSERT_TRUE(log.WaitForCalls(2));   // the first round of a restart runs at once too
    thread->Stop();
    EXPECT_EQ(thread->GetThreadID(), 0u);
    EXPECT_EQ(log.calls, 2);
}

TEST(WindowsThread, DestroyingARunningThreadStopsIt) {
    CallLog log;
    auto thread = WindowsThread::Create();
    thread->Init(RecordCall, &log, 0);
    thread->Start();
    ASSERT_TRUE(log.WaitForCalls(10));
    thread.reset();
    int calls = log.calls;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(log.calls, calls);
}

namespace {

struct SelfStopper {
    WindowsThread* thread = nullptr;
    CallLog log;
};

void StopOnThirdCall(void* userData) {
    auto* stopper = static_cast<SelfStopper*>(userData);
    if (stopper->log.calls == 2) stopper->thread->Stop();
    stopper->log.Record();
}

}  // namespace

TEST(WindowsThread, StopFromInsideTheCallbackEndsTheLoop) {
    SelfStopper stopper;
    auto thread = WindowsThread::Create();
    stopper.thread = thread.get();
    thread->Init(StopOnThirdCall, &stopper, 0);
    thread->Start();
    ASSERT_TRUE(stopper.log.WaitForCalls(3));
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(stopper.log.calls, 3);
    EXPECT_EQ(thread->GetThreadID(), 0u);
}

namespace {

struct StopThenRelease {
    std::unique_ptr<WindowsThread> thread;
    WindowsThread* stopped = nullptr;   // the callback's own copy: the owner resets `thread`
    std::atomic<bool> stopping{false};
};

void StopOwnThread(void* userData) {
    auto* owner = static_cast<StopThenRelease*>(userData);
    WindowsThread* own = owner->stopped;
    owner->stopping = true;
    own->Stop();
}

}  // namespace

// The owner may destroy the object the moment the callback begins to stop its own
// thread: the destructor's Stop waits for that Stop to let go of the object, which
// before went on clearing the fields of a freed object (seen by ThreadSanitizer as a
// race of the destructor against the callback's Stop).
TEST(WindowsThread, DestroyingTheObjectWhileTheCallbackStopsItsOwnThreadWaitsForThatStop) {
    for (int round = 0; round < 300; ++round) {
        StopThenRelease owner;
        owner.thread = WindowsThread::Create();
        owner.stopped = owner.thread.get();
        owner.thread->Init(StopOwnThread, &owner, 0);
        ASSERT_NE(owner.thread->Start(), 0u);
        while (!owner.stopping) std::this_thread::yield();
        owner.thread.reset();
    }
}
