// Messages between processes against a real other process: FindWindow through its
// listener, IsWindow on a proxy, and a 64-byte copy-data send answered by its window.
// Runs in a private runtime folder of its own.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "ipc_test_codes.h"
#include "kvwin/cross_process.h"
#include "kvwin/messages.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "peer_process.h"

namespace {

// The other process's window, set in main before the benchmarks run.
HWND g_lobby = nullptr;

// Repeats the whole lookup by class and title in each iteration.
void BM_FindWindowAcrossProcesses(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(::FindWindow(L"#32770", L"Karvona 2012"));
}
BENCHMARK(BM_FindWindowAcrossProcesses)->Unit(benchmark::kMicrosecond);

void BM_IsWindowAcrossProcesses(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(::IsWindow(g_lobby));
}
BENCHMARK(BM_IsWindowAcrossProcesses)->Unit(benchmark::kMicrosecond);

// One record and one buffer serve all iterations, so filling them is not timed. The argument is
// the payload size in bytes.
void BM_CopyDataRoundTrip(benchmark::State& state) {
    std::string data(static_cast<size_t>(state.range(0)), 'k');
    COPYDATASTRUCT record{kvwin::ipctest::kCodeEcho, static_cast<DWORD>(data.size()), data.data()};
    for (auto _ : state) benchmark::DoNotOptimize(::SendMessage(g_lobby, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record)));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CopyDataRoundTrip)->Arg(64)->Arg(88)->Arg(64 * 1024)->Unit(benchmark::kMicrosecond);

}  // namespace

// The runtime folder is set before the other process and this side's messaging start, so that both
// can pick it up.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // A writable array, because mkdtemp replaces the X characters in place; afterwards it holds
    // the folder's real name.
    char pattern[] = "/tmp/kvwin-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    ::setenv("XDG_RUNTIME_DIR", pattern, 1);
    int status = 1;
    {
        // The inner scope destroys the peer before its folder is removed.
        kvwin::ipctest::PeerProcess lobby({"serve", "Karvona 2012"});
        // Order matters: the window is looked up only after the peer reports ready and messaging
        // runs here.
        if (lobby.ReadLine() == "ready" && kvwin::StartCrossProcessMessaging() &&
            (g_lobby = ::FindWindow(L"#32770", L"Karvona 2012")) != nullptr) {
            benchmark::RunSpecifiedBenchmarks();
            status = 0;
        } else {
            std::fprintf(stderr, "the other process did not come up\n");
        }
        // Reached on the failure path too, while the peer object still exists.
        kvwin::StopCrossProcessMessaging();
    }
    std::filesystem::remove_all(pattern);
    return status;
}
