// The song service on loopback against the stand-in server: a 12-row song page from
// request to records (worker thread, connection, inflation, rows), and a 4 MiB song
// file fetched synchronously.
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "karvonet/song_records.h"
#include "services/song_net_work.h"
#include "support/main_service_fixture.h"
#include "support/stand_in_server.h"
#include "karvo/testing/temp_folder.h"

using namespace testing_support;

namespace song_bench {
namespace {

constexpr int kRowsPerPage = 12;
constexpr size_t kSongFileBytes = 4u * 1024 * 1024;

// The rows differ only in their number, which runs from 100000 to 100011 and also serves as song
// ID and file name.
std::string SongPage() {
    std::string xml = "<NewDataSet>";
    for (int i = 0; i < kRowsPerPage; ++i) {
        const std::string n = std::to_string(100000 + i);
        xml += "<V_MusicList><ID>" + n + "</ID><SongID>" + n +
               "</SongID><SONGNAME>\xe6\x9c\x88\xe4\xba\xae\xe4\xbb\xa3\xe8\xa1\xa8\xe6\x88\x91\xe7\x9a\x84\xe5\xbf\x83"
               "</SONGNAME><SONGPY>YLDBWDX</SONGPY><languageCode>1</languageCode><SongNum>" + n +
               "</SongNum><SongAddress>/song/" + n + ".kmf</SongAddress><SongType>1</SongType><SongBh>4</SongBh>"
               "<songerYg>7</songerYg><singerName>\xe9\x82\x93\xe4\xb8\xbd\xe5\x90\x9b</singerName>"
               "<singerPy>DLJ</singerPy><FLASH1>1</FLASH1><FLASH2>0</FLASH2><FLASH3>0</FLASH3><FLASH4>0</FLASH4>"
               "<FLASH5>0</FLASH5><singerNo>2291</singerNo><singerBh>8</singerBh></V_MusicList>";
    }
    return xml + "</NewDataSet>";
}

// A song service in a temporary current folder, pointed at a stand-in server.
struct SongBench {
    SongBench() : previous(std::filesystem::current_path()) {
        // The folder is changed before the configuration is written, so the file lands in the
        // temporary folder, and the service is made only after that.
        std::filesystem::current_path(folder.Path());
        WriteConfig({"KDS", "SCENEKDS"}, server.IP(), server.Port());
        server.Script(510, ScriptedAnswer::Compressed(SongPage(), Compression::Zlib, 0, ListHeader(9, 1, 0)));
        // The answer is four bytes longer than the song: 4194308 bytes are sent, and the fetch
        // benchmark expects a dataLength of 4194304.
        std::string file(kSongFileBytes + 4, '\0');
        // 131 is odd, so the low byte runs through all 256 values before repeating: 0, 131, 6 and
        // so on.
        for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i * 131);
        server.Script(1026, ScriptedAnswer::Packet(0, std::move(file)));
        song = std::make_unique<SongNetWork>();
        song->SetCallBackFunc(&OnResult);
    }
    ~SongBench() {
        // The service goes first, while its server still runs. The old current folder comes back
        // before the folder member is destroyed, so the process is not left in a removed one.
        song.reset();
        server.Stop();
        std::filesystem::current_path(previous);
    }

    static int OnResult(void* data, int, int, int result) {
        std::lock_guard<std::mutex> guard(lock);
        // A failed or empty-handed answer sets rows to -1 but still counts in answers, so the
        // waiting benchmark wakes and reports the error instead of hanging.
        rows = result == 0 && data ? static_cast<int>(static_cast<std::vector<SongInfoRecord>*>(data)->size()) : -1;
        ++answers;
        arrived.notify_all();
        return 0;
    }

    // Static because the callback is a plain function with no object passed to it. Two benches at
    // once would mix their answers, and the counts carry on from one run to the next.
    static std::mutex lock;
    static std::condition_variable arrived;
    static int answers;   // guarded by lock
    static int rows;      // guarded by lock

    TempFolder folder;
    std::filesystem::path previous;
    StandInServer server;
    std::unique_ptr<SongNetWork> song;
};

std::mutex SongBench::lock;
std::condition_variable SongBench::arrived;
int SongBench::answers = 0;
int SongBench::rows = 0;

void BM_SongPageRequestToRecords(benchmark::State& state) {
    SongBench bench;
    for (auto _ : state) {
        int before;
        {
            std::lock_guard<std::mutex> guard(SongBench::lock);
            // Waiting for more than this number, not for a fixed one, works with counts left from
            // earlier passes and with an answer that arrives before the wait begins.
            before = SongBench::answers;
        }
        bench.song->GetSongList(kRowsPerPage, 1, 0, L"\u6708");
        // The lock is held to the end of the pass, so rows is read under it as well.
        std::unique_lock<std::mutex> guard(SongBench::lock);
        SongBench::arrived.wait(guard, [&] { return SongBench::answers > before; });
        if (SongBench::rows != kRowsPerPage) {
            state.SkipWithError("the page did not arrive whole");
            break;
        }
    }
    // An item is one row, so the rate is in records and not in pages.
    state.SetItemsProcessed(state.iterations() * kRowsPerPage);
}
BENCHMARK(BM_SongPageRequestToRecords)->UseRealTime();

void BM_SongFileFetch4MiB(benchmark::State& state) {
    SongBench bench;
    for (auto _ : state) {
        SYN_MIDIFILE_LIST_T file;
        // The call returns with the file in hand, so there is no wait on the callback here. Both
        // the return code and the exact length are checked, so a short file can't pass as a fast
        // one.
        if (bench.song->SynGetMIDIFile(&file, L"100001") != 0 || file.dataLength != static_cast<int>(kSongFileBytes)) {
            state.SkipWithError("the song file did not arrive whole");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kSongFileBytes));
}
// Real time again, since the server's work and the socket waits are not in this thread's CPU time.
BENCHMARK(BM_SongFileFetch4MiB)->UseRealTime();

}  // namespace

}  // namespace song_bench
