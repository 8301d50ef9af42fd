// One main-service request from the call to its callback, against the same bytes
// exchanged by a bare blocking connect, send, receive and close.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "core/base_sock.h"
#include "core/packet.h"
#include "main/main_net_work.h"
#include "main/request_builder.h"
#include "support/stand_in_server.h"
#include "karvo/testing/temp_folder.h"

using namespace testing_support;

namespace request_bench {
namespace {

// Guards g_calls, which the callback raises while the benchmark thread waits on g_done.
std::mutex g_lock;
std::condition_variable g_done;
int g_calls = 0;

int Callback(void*, int, int, int) {
    std::lock_guard<std::mutex> guard(g_lock);
    ++g_calls;
    g_done.notify_all();
    return 0;
}

// Passes only the command and the result on, with no data; a request whose owner has no callback
// is dropped quietly.
int AckHandler(const char*, int, int result, RequestThreadParam& request, int command) {
    if (NetCallback callback = request.owner->Callback()) callback(nullptr, 0, command, result);
    return 0;
}

void BM_LibraryRequest(benchmark::State& state) {
    StandInServer server;
    server.Script(2509, ScriptedAnswer::Packet(0));
    TempFolder folder;
    auto previous = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it is put back at the end, before the
    // temporary folder is removed.
    std::filesystem::current_path(folder.Path());
    std::filesystem::create_directories("Data");
    MainNetWork main;
    main.SetCallBackFunc(&Callback);
    main.SetServerAddress(ServerKind::KIS, server.Address());
    const std::string body = "<?xml version=\"1.0\"?>\n<ROOT><ITEM><SESSIONID>S</SESSIONID></ITEM></ROOT>\n";
    for (auto _ : state) {
        int target;
        {
            std::lock_guard<std::mutex> guard(g_lock);
            // The target is taken before sending, because the answer may come before the wait
            // starts. With 5 calls so far the target is 6, and a sixth call already counted lets
            // the wait return at once. The lock is released before the request so the callback can
            // take it.
            target = g_calls + 1;
        }
        SendRequest(main, 2509, body, &AckHandler);
        std::unique_lock<std::mutex> guard(g_lock);
        g_done.wait(guard, [&] { return g_calls >= target; });
    }
    std::filesystem::current_path(previous);
}
// Real time is measured because most of a pass is waiting, which the CPU time of this thread would
// not show.
BENCHMARK(BM_LibraryRequest)->UseRealTime();

void BM_BareExchange(benchmark::State& state) {
    StandInServer server;
    server.Script(2509, ScriptedAnswer::Packet(0));
    const SockAddr address = server.Address();
    // The same command and body as in BM_LibraryRequest, built once outside the timed loop.
    const std::string packet =
        BuildPacket(2509, "<?xml version=\"1.0\"?>\n<ROOT><ITEM><SESSIONID>S</SESSIONID></ITEM></ROOT>\n");
    for (auto _ : state) {
        int handle = socket(AF_INET, SOCK_STREAM, 0);
        connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the program.
        send(handle, packet.data(), packet.size(), MSG_NOSIGNAL);
        char header[kCmdHeaderSize];
        // MSG_WAITALL asks for the full header, as a plain recv may return with less. Only a
        // header is read, because the scripted answer carries no body.
        recv(handle, header, sizeof header, MSG_WAITALL);
        close(handle);
    }
}
BENCHMARK(BM_BareExchange)->UseRealTime();

}  // namespace

}  // namespace request_bench
