// A stand-in for the servers the library talks to: it listens on loopback on a port it
// picks, reads CMD_HEADER_T packets, records every request and answers from a script
// per command. Every network test runs against it over real TCP.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/packet.h"
#include "core/sock_addr.h"

namespace testing_support {

enum class Compression { None, Zlib, Gzip };

std::string ZlibCompress(const std::string& data);
std::string GzipCompress(const std::string& data);

// Writes config.ini in the current folder with the given server keys pointing at
// address:port ("KMS", "KIS", ...), plus any extra lines.
void WriteConfig(const std::vector<std::string>& servers, const std::string& ip, uint16_t port,
                 const std::string& extraLines = "");

// The 12-byte prefix of paged replies: three little-endian u32.
std::string ListHeader(uint32_t pages, uint32_t current, uint32_t third);

// One packet the server sends.
struct ScriptedPacket {
    std::optional<uint16_t> command;   // unset: the request's command
    int16_t result = 0;
    std::string body;                  // sent as given (compress it with the helpers)
    int64_t announcedExtra = 0;        // added to the header's body length (announce more than is sent)
};

// What the server does with one request.
struct ScriptedAnswer {
    enum class Action { Reply, Close, Reset, Hang };
    Action action = Action::Reply;
    std::vector<ScriptedPacket> packets;  // Reply: sent in order (keep-alives before the answer, ...)
    int delayMs = 0;                      // before acting
    bool closeAfter = false;              // close the connection after replying

    static ScriptedAnswer Packet(int16_t result, std::string body = {}, std::optional<uint16_t> command = {});
    static ScriptedAnswer Compressed(const std::string& xml, Compression compression = Compression::Zlib,
                                     int16_t result = 0, std::optional<std::string> listHeader = {});
    static ScriptedAnswer CloseWithoutReply();
    // Aborts the connection (RST), which the client sees as a connection reset.
    static ScriptedAnswer ResetWithoutReply();
    static ScriptedAnswer HangUntilStopped();
};

struct RecordedRequest {
    CMD_HEADER_T header;
    std::string headerBytes;   // the nine bytes as received
    std::string body;
    int connection = 0;        // number of the connection it came on, from 1
};

class StandInServer {
public:
    StandInServer();
    ~StandInServer();
    StandInServer(const StandInServer&) = delete;
    StandInServer& operator=(const StandInServer&) = delete;

    uint16_t Port() const { return m_port; }
    SockAddr Address() const;
    std::string IP() const { return "127.0.0.1"; }

    // The answer for every request of a command (replaces earlier scripts of it).
    void Script(uint16_t command, ScriptedAnswer answer);
    // Answers used once each, in order, before the command's lasting script applies.
    void ScriptOnce(uint16_t command, ScriptedAnswer answer);
    // The answer for commands without a script; the default is to close without reply.
    void ScriptDefault(ScriptedAnswer answer);
    // Computes the answer from the request (runs on the connection's thread).
    void ScriptWith(uint16_t command, std::function<ScriptedAnswer(const RecordedRequest&)> answer);

    // Sends a packet to every open connection (pushed notices on long links).
    void Push(const ScriptedPacket& packet);
    // Closes every open connection (a server that drops its long links); with reset the
    // connections are aborted instead of closed in order.
    void DropConnections(bool reset = false);

    std::vector<RecordedRequest> Requests() const;
    std::vector<RecordedRequest> RequestsFor(uint16_t command) const;
    // Waits until at least count requests arrived; false on time-out.
    bool WaitForRequests(size_t count, int timeoutMs = 20000) const;
    int ConnectionCount() const { return m_connections; }
    int OpenConnectionCount() const;

    void Stop();

private:
    struct Connection {
        int handle = -1;         // closed by its thread when it ends; guarded by writeLock for others
        int number = 0;
        std::mutex writeLock;
        void Shutdown();
        void Abort();            // an RST at once; the serving thread then ends
        std::thread thread;
        std::atomic<bool> done{false};
    };
    void AcceptLoop();
    void Serve(std::shared_ptr<Connection> connection);
    ScriptedAnswer AnswerFor(const RecordedRequest& request);
    bool SendPacket(Connection& connection, const ScriptedPacket& packet, uint16_t requestCommand);

    int m_listener = -1;
    uint16_t m_port = 0;
    std::thread m_acceptThread;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0};

    mutable std::mutex m_lock;
    mutable std::condition_variable m_requestArrived;
    std::vector<RecordedRequest> m_requests;                               // guarded by m_lock
    std::map<uint16_t, std::deque<ScriptedAnswer>> m_onceScripts;          // guarded by m_lock
    std::map<uint16_t, ScriptedAnswer> m_scripts;                          // guarded by m_lock
    std::map<uint16_t, std::function<ScriptedAnswer(const RecordedRequest&)>> m_computed;  // guarded by m_lock
    ScriptedAnswer m_default = ScriptedAnswer::CloseWithoutReply();        // guarded by m_lock
    std::vector<std::shared_ptr<Connection>> m_open;                       // guarded by m_lock
};

}  // namespace testing_support
