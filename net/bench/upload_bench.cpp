// Throughput of the block transfer: a 10 MiB file uploaded over loopback to the stand-in
// server in 10,240-byte blocks, one acknowledgement each, without and with the resume
// file that the transfer rewrites after every block.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "services/upload_net_work.h"
#include "support/main_service_fixture.h"
#include "karvo/testing/temp_folder.h"
#include "support/upload_script.h"

namespace upload_bench {
namespace {

constexpr size_t kFileBytes = 10 * 1024 * 1024;

std::mutex g_lock;
std::condition_variable g_done;
int g_finished = 0;   // guarded by g_lock
int g_failures = 0;   // guarded by g_lock

int CountFinalReplies(void*, int, int event, int result) {
    if (event != 6202) return 0;
    std::lock_guard<std::mutex> guard(g_lock);
    ++g_finished;
    if (result != 0) ++g_failures;
    g_done.notify_all();
    return 0;
}

void UploadTenMegabytes(benchmark::State& state) {
    const bool withResumeFile = state.range(0) != 0;
    TempFolder folder;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    {
        testing_support::StandInServer server;
        server.ScriptWith(6202, testing_support::AcknowledgingServer(testing_support::ResultRowsXml(1, "u")));
        testing_support::WriteConfig({"KUS"}, server.IP(), server.Port());
        std::ofstream("take.wav", std::ios::binary) << std::string(kFileBytes, 'k');

        UploadNetWork upload;
        upload.SetCallBackFunc(&CountFinalReplies);
        if (withResumeFile) upload.SetBreakInfoFile("resume.xml");
        int uploadId = 1;
        for (auto _ : state) {
            std::unique_lock<std::mutex> guard(g_lock);
            const int target = g_finished + 1;
            guard.unlock();
            upload.SongFileUpload(uploadId++, "take.wav");
            guard.lock();
            g_done.wait(guard, [&] { return g_finished >= target; });
        }
        if (g_failures != 0) state.SkipWithError("a transfer failed");
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileBytes));
    }
    std::filesystem::current_path(previous);
}

}  // namespace

// The stand-in keeps every request it received, so the iterations are few.
BENCHMARK(UploadTenMegabytes)->Arg(0)->Arg(1)->ArgName("resume_file")->Iterations(8)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace upload_bench
