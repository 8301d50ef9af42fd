#include "core/request_threads.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "core/base_sock.h"
#include "karvo/event.h"
#include "support/wait_until.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing_support::WaitUntil;

namespace {

// A request that blocks reading a socket whose peer never writes, as a worker waits for
// a silent server; a cancel wakes it. It then takes endMs to finish, and delivers its one
// callback only if its control still lets it.
class BlockedRequests {
public:
    ~BlockedRequests() {
        for (int handle : m_peers) ::close(handle);
    }

    std::function<void(RequestControl&)> Body(int endMs = 0) {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return {};
        m_peers.push_back(ends[1]);
        const int handle = ends[0];
        return [this, handle, endMs](RequestControl& control) {
            BaseSock sock;
            sock.Attach(handle);
            control.SetActiveSocket(&sock);
            char byte;
            sock.Recv(&byte, 1);
            control.SetActiveSocket(nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(endMs));
            if (control.BeginDelivery()) ++delivered;
            ++ended;
        };
    }

    std::atomic<int> delivered{0};
    std::atomic<int> ended{0};

private:
    std::vector<int> m_peers;   // kept open, so only a cancel ends the reads
};

}  // namespace

TEST(RequestThreads, FinishedThreadsAreJoinedAsOthersStartAndRunningOnesStayRecorded) {
    BlockedRequests blocked;
    RequestThreads threads;
    ASSERT_EQ(threads.Start(blocked.Body()), 0);
    std::atomic<int> quick{0};
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(threads.Start(std::make_shared<RequestControl>(), [&quick] { ++quick; }), 0);
    }
    ASSERT_TRUE(WaitUntil([&] { return quick == 20; }));
    EXPECT_TRUE(WaitUntil([&] { return threads.Count() == 1; }));

    threads.CancelAndJoin();
    EXPECT_EQ(threads.Count(), 0u);
    EXPECT_EQ(blocked.ended, 1);

    // A stopped registry starts nothing more, and drops the body unrun.
    std::atomic<bool> ran{false};
    EXPECT_EQ(threads.Start([&ran](RequestControl&) { ran = true; }), -1);
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(ran);
}

TEST(RequestThreads, CancelAndJoinCancelsAllFirstAndNoBodyDeliversAfterwards) {
    // Each body takes a second to end once woken: together one second, one after the
    // other six; the bound lies between.
    constexpr int kThreads = 6;
    constexpr int kEndMs = 1000;
    BlockedRequests blocked;
    RequestThreads threads;
    for (int i = 0; i < kThreads; ++i) ASSERT_EQ(threads.Start(blocked.Body(kEndMs)), 0);
    std::this_thread::sleep_for(50ms);

    const auto start = Clock::now();
    threads.CancelAndJoin();
    const auto took = Clock::now() - start;

    EXPECT_EQ(blocked.ended, kThreads);   // every body has returned
    EXPECT_EQ(blocked.delivered, 0);
    EXPECT_EQ(threads.Count(), 0u);
    // Joined one after the other but cancelled together: the ends overlap.
    EXPECT_LT(took, std::chrono::milliseconds(kThreads * kEndMs / 2));
}

TEST(RequestThreads, BoundedWaitKeepsAThreadThatOutlastsItUntilALaterCancelAndJoin) {
    BlockedRequests blocked;
    karvo::Event gate{karvo::Event::Reset::Manual};
    std::atomic<bool> stuckEnded{false};
    std::atomic<bool> stuckDelivered{false};
    RequestThreads threads;
    ASSERT_EQ(threads.Start(blocked.Body()), 0);
    // A body inside a callback that ignores the cancel until the gate opens.
    ASSERT_EQ(threads.Start([&](RequestControl& control) {
        gate.Wait(-1);
        if (control.BeginDelivery()) stuckDelivered = true;
        stuckEnded = true;
    }),
              0);
    std::this_thread::sleep_for(50ms);

    const auto start = Clock::now();
    threads.CancelAndWait(200);
    const auto took = Clock::now() - start;
    EXPECT_GE(took, 150ms);
    EXPECT_LT(took, 3s);   // the 200 ms wait, never the stuck body's end
    EXPECT_EQ(blocked.ended, 1);
    EXPECT_FALSE(stuckEnded);
    EXPECT_EQ(threads.Count(), 1u);

    // The registry still starts threads after a bounded wait.
    std::atomic<bool> ran{false};
    ASSERT_EQ(threads.Start([&ran](RequestControl&) { ran = true; }), 0);
    EXPECT_TRUE(WaitUntil([&] { return ran.load(); }));

    std::thread opener([&] {
        std::this_thread::sleep_for(100ms);
        gate.Set();
    });
    threads.CancelAndJoin();
    EXPECT_TRUE(stuckEnded);   // joined, not left behind
    EXPECT_FALSE(stuckDelivered);
    EXPECT_EQ(threads.Count(), 0u);
    opener.join();
}

TEST(RequestThreads, ABodyThatStopsItsOwnRegistryNeitherDeadlocksNorWaitsForItself) {
    struct Case {
        const char* name;
        std::function<void(RequestThreads&)> stop;
    };
    const Case cases[] = {
        {"cancel and join", [](RequestThreads& threads) { threads.CancelAndJoin(); }},
        {"bounded wait", [](RequestThreads& threads) { threads.CancelAndWait(5000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockedRequests blocked;
        std::atomic<bool> stopped{false};
        std::atomic<long long> stopMs{-1};
        {
            RequestThreads threads;
            ASSERT_EQ(threads.Start(blocked.Body()), 0);
            ASSERT_EQ(threads.Start([&](RequestControl&) {
                const auto start = Clock::now();
                c.stop(threads);
                stopMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
                stopped = true;
            }),
                      0);
            ASSERT_TRUE(WaitUntil([&] { return stopped.load(); }));
            EXPECT_LT(stopMs, 2500);   // never the 5 s a wait for itself would take
            EXPECT_EQ(blocked.ended, 1);   // the other thread was still cancelled and waited for
            EXPECT_EQ(blocked.delivered, 0);
            EXPECT_TRUE(WaitUntil([&] { return threads.Count() == 0; }));
        }
    }
}

TEST(RequestThreads, RefusesToRunMoreThanItsCapAtOnce) {
    karvo::Event release(karvo::Event::Reset::Manual);
    RequestThreads threads;
    for (size_t i = 0; i < RequestThreads::kMaxRunning; ++i)
        ASSERT_EQ(threads.Start([&](RequestControl&) { release.Wait(-1); }), 0);
    std::atomic<bool> ran{false};
    EXPECT_EQ(threads.Start([&](RequestControl&) { ran = true; }), -1);
    release.Set();
    EXPECT_TRUE(WaitUntil([&] { return threads.Count() == 0; }));
    EXPECT_EQ(threads.Start([&](RequestControl&) { ran = true; }), 0);   // room again once they ended
    threads.CancelAndJoin();
    EXPECT_TRUE(ran);
}
