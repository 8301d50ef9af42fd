// Cost of a post from a worker thread to its handler on the GUI thread, and of a send
// round trip from a worker to a GUI-thread window. The GUI thread runs its message loop
// while the benchmarks run on a worker.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "karvo/worker_thread.h"
#include "kvwin/queue.h"
#include "kvwin/wnd.h"

namespace {

constexpr UINT kBenchPost = WM_USER + 1;
constexpr UINT kBenchSend = WM_USER + 2;
constexpr UINT kBenchQuit = WM_USER + 3;

class BenchWnd : public kvwin::Wnd {
public:
    std::atomic<uint64_t> handled{0};

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case kBenchPost:
            handled.store(static_cast<uint64_t>(wParam), std::memory_order_release);
            return 0;
        case kBenchSend:
            return static_cast<LRESULT>(wParam) + 1;
        case kBenchQuit:
            PostQuitMessage(0);
            return 0;
        default:
            return Wnd::WindowProc(message, wParam, lParam);
        }
    }
};

BenchWnd* g_window = nullptr;

// One post and the wait until its handler ran: the latency a worker's notice sees.
void BM_PostToHandlerLatency(benchmark::State& state) {
    const HWND target = g_window->GetSafeHwnd();
    uint64_t sequence = g_window->handled.load();
    for (auto _ : state) {
        ++sequence;
        ::PostMessage(target, kBenchPost, static_cast<WPARAM>(sequence), 0);
        // Yielding, so a window thread that shares this core still runs.
        while (g_window->handled.load(std::memory_order_acquire) != sequence) std::this_thread::yield();
    }
}
BENCHMARK(BM_PostToHandlerLatency)->UseRealTime();

// A burst of posts and the wait for the last: the cost per message under load.
void BM_PostBurstPerMessage(benchmark::State& state) {
    const HWND target = g_window->GetSafeHwnd();
    const int burst = static_cast<int>(state.range(0));
    uint64_t sequence = g_window->handled.load();
    for (auto _ : state) {
        for (int i = 0; i < burst; ++i) ::PostMessage(target, kBenchPost, static_cast<WPARAM>(++sequence), 0);
        while (g_window->handled.load(std::memory_order_acquire) != sequence) std::this_thread::yield();
    }
    state.SetItemsProcessed(state.iterations() * burst);
}
BENCHMARK(BM_PostBurstPerMessage)->Arg(1000)->UseRealTime();

void BM_SendRoundTrip(benchmark::State& state) {
    const HWND target = g_window->GetSafeHwnd();
    WPARAM value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value = static_cast<WPARAM>(::SendMessage(target, kBenchSend, value, 0)));
    }
}
BENCHMARK(BM_SendRoundTrip)->UseRealTime();

// The machine's floor for the two wake-ups of a round trip: two threads answering each
// other through eventfds and poll, with no window layer at all. The figures above are
// worth reading against it on a loaded machine.
void BM_EventfdRoundTripFloor(benchmark::State& state) {
    const int ping = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    const int pong = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    std::atomic<bool> stop{false};
    std::thread answerer([&] {
        uint64_t value;
        while (!stop.load()) {
            pollfd fd{ping, POLLIN, 0};
            if (::poll(&fd, 1, 100) <= 0) continue;
            if (::read(ping, &value, sizeof value) != sizeof value) continue;
            value = 1;
            (void)::write(pong, &value, sizeof value);
        }
    });
    uint64_t value = 1;
    for (auto _ : state) {
        value = 1;
        (void)::write(ping, &value, sizeof value);
        pollfd fd{pong, POLLIN, 0};
        while (::poll(&fd, 1, -1) <= 0) {
        }
        (void)::read(pong, &value, sizeof value);
    }
    stop = true;
    answerer.join();
    ::close(ping);
    ::close(pong);
}
BENCHMARK(BM_EventfdRoundTripFloor)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);   // no display needed
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchWnd window;
    window.CreateMessageWindow(L"Bench");
    g_window = &window;
    karvo::WorkerThread runner;
    runner.Start([&] {
        benchmark::RunSpecifiedBenchmarks();
        ::PostMessage(window.GetSafeHwnd(), kBenchQuit, 0, 0);
    });
    kvwin::RunMessageLoop();
    runner.Join();
    benchmark::Shutdown();
    return 0;
}
