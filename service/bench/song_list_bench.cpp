// Song-list pages served per second to 50 clients at once, each asking as the player's
// song list page does: one connection per request through the network library's own
// exchange, a page of 12 rows of a catalogue of 303 songs, the reply inflated.
//   build-bench/service/karvo_service_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "app/local_service.h"
#include "app/program_files.h"
#include "core/inflate.h"
#include "core/packet.h"
#include "core/service_log.h"
#include "karvo/testing/temp_folder.h"
#include "services/song_net_work.h"
#include "services/song_net_work_bodies.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCopies = 100;
constexpr int kPageSize = 12;

// One service for the whole run, its catalogue made of copies of the demo songs.
struct BenchService {
    TempFolder data;
    TempFolder program;
    std::unique_ptr<karvo::service::LocalService> service;
    int pages = 0;

    BenchService() {
        fs::create_directories(data.Path() / "songs");
        for (int copy = 0; copy < kCopies; ++copy) {
            for (const char* song : {"jasmine", "tigers", "twinkle"}) {
                const std::string name = std::string(song) + "-" + std::to_string(copy);
                fs::copy_file(fs::path(KARVO_DEMO_SONGS_DIR) / (std::string(song) + ".kvs"),
                              data.Path() / "songs" / (name + ".kvs"));
            }
        }
        karvo::service::ServiceOptions options;
        options.dataFolder = data.Path();
        options.songFolders = {KARVO_DEMO_SONGS_DIR};
        options.scanSeconds = 0;
        options.quiet = true;
        std::string error;
        service = karvo::service::LocalService::Start(options, error);
        if (!service || !karvo::service::WriteProgramFiles(program.Path(), service->Ports(), error)) {
            std::fprintf(stderr, "the service did not start: %s\n", error.c_str());
            std::abort();
        }
        karvo::service::Log().CloseFile();
        fs::current_path(program.Path());
        pages = (3 * kCopies + 3 + kPageSize - 1) / kPageSize;
    }
};

BenchService& Bench() {
    static BenchService bench;
    return bench;
}

void BM_SongListPage(benchmark::State& state) {
    BenchService& bench = Bench();
    SongNetWork songs;
    std::mt19937 random(static_cast<unsigned>(state.thread_index()));
    std::string body;
    for (auto _ : state) {
        const int page = 1 + static_cast<int>(random() % static_cast<unsigned>(bench.pages));
        const std::string packet = BuildPacket(510, SongListBody("", kPageSize, page, 1, L""));
        if (songs.SynSocketWorkFun(packet, body) != 0 || body.size() < 12) {
            state.SkipWithError("a song list request failed");
            break;
        }
        char* rows = nullptr;
        size_t length = 0;
        InflateBuffer(body.data() + 12, body.size() - 12, &rows, &length);
        InflatedBlock block(rows);
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SongListPage)->Threads(50)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
