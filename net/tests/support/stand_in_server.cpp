/*
 * Accepts loopback connections, records every complete request and answers it from a script the
 * test can change at any time. One thread accepts, and each connection has its own thread that
 * reads a request, stores it, picks an answer and sends it, then reads the next. m_lock guards the
 * scripts, the recorded requests and the list of connections; each connection's writeLock guards
 * its handle and keeps packets whole when Push and an answer write at once. Stop ends the threads
 * in a fixed order and must come before the members go away, so the destructor calls it too.
 */
#include "stand_in_server.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace testing_support {

// Replaces config.ini in the current folder, so the caller must have changed to the test's folder
// first. The server KMS gives the keys KMSSrv_ip and KMSSrv_port. The extra lines land in the same
// section unless they open one of their own.
void WriteConfig(const std::vector<std::string>& servers, const std::string& ip, uint16_t port,
                 const std::string& extraLines) {
    std::ofstream config("config.ini");
    config << "[serveraddr]\n";
    for (const std::string& server : servers) {
        config << server << "Srv_ip = " << ip << "\n";
        config << server << "Srv_port = " << port << "\n";
    }
    config << extraLines;
}

namespace {

// The window bits choose the wrapper as well as the window: 15 gives a zlib stream, and 16 more
// gives a gzip one. A failure throws, so a test never goes on with a broken body.
std::string Deflate(const std::string& data, int windowBits) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // deflateBound gives the worst-case size, so one call with Z_FINISH can complete the stream
    // without a loop.
    std::string out(deflateBound(&stream, data.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    // Runs before the result is checked, so zlib's memory is released on the failing path too.
    deflateEnd(&stream);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

// A recv may give fewer bytes than asked for, so it is repeated until the length is reached. A
// close by the client in between gives false; a length of 0 gives true without reading, which
// suits requests without a body.
bool RecvAll(int handle, char* buffer, size_t length) {
    size_t got = 0;
    while (got < length) {
        ssize_t n = ::recv(handle, buffer + got, length - got, 0);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool SendAll(int handle, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE could
        // end the test process.
        ssize_t n = ::send(handle, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Requests the stand-in accepts; larger bodies end the connection.
constexpr uint32_t kRequestBodyCap = 64u * 1024 * 1024;

}  // namespace

std::string ZlibCompress(const std::string& data) { return Deflate(data, 15); }
std::string GzipCompress(const std::string& data) { return Deflate(data, 15 + 16); }

// Three 32-bit words, low byte first: a page count of 258 becomes 02 01 00 00.
std::string ListHeader(uint32_t pages, uint32_t current, uint32_t third) {
    std::string out(12, '\0');
    uint32_t words[3] = {pages, current, third};
    for (int w = 0; w < 3; ++w)
        for (int i = 0; i < 4; ++i) out[static_cast<size_t>(w * 4 + i)] = static_cast<char>(words[w] >> (8 * i));
    return out;
}

ScriptedAnswer ScriptedAnswer::Packet(int16_t result, std::string body, std::optional<uint16_t> command) {
    ScriptedAnswer answer;
    // Without a command of its own, the packet repeats the command of the request it answers; the
    // final 0 leaves the announced length equal to the body's.
    answer.packets.push_back({command, result, std::move(body), 0});
    return answer;
}

ScriptedAnswer ScriptedAnswer::Compressed(const std::string& xml, Compression compression, int16_t result,
                                          std::optional<std::string> listHeader) {
    std::string body = compression == Compression::Zlib ? ZlibCompress(xml)
                       : compression == Compression::Gzip ? GzipCompress(xml)
                                                          : xml;
    // The list header goes in front of the compressed bytes and is not compressed itself.
    if (listHeader) body = *listHeader + body;
    return Packet(result, std::move(body));
}

ScriptedAnswer ScriptedAnswer::CloseWithoutReply() {
    ScriptedAnswer answer;
    answer.action = Action::Close;
    return answer;
}

ScriptedAnswer ScriptedAnswer::ResetWithoutReply() {
    ScriptedAnswer answer;
    answer.action = Action::Reset;
    return answer;
}

ScriptedAnswer ScriptedAnswer::HangUntilStopped() {
    ScriptedAnswer answer;
    answer.action = Action::Hang;
    return answer;
}

// Wakes a serving thread that is blocked in recv and leaves the close to that thread. The lock
// keeps the handle from being closed, and its number reused, between the check and the shutdown.
void StandInServer::Connection::Shutdown() {
    std::lock_guard<std::mutex> guard(writeLock);
    if (handle >= 0) ::shutdown(handle, SHUT_RDWR);
}

void StandInServer::Connection::Abort() {
    std::lock_guard<std::mutex> guard(writeLock);
    if (handle < 0) return;
    // A zero linger time makes the close send an RST; the serving thread's read then fails.
    linger abort{1, 0};
    ::setsockopt(handle, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::shutdown(handle, SHUT_RD);
}

// Binds to port 0 and reads back the port the system picked, so several servers can run side by
// side. The accept thread starts last, as it uses the listener set up before it.
StandInServer::StandInServer() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 512) != 0)
        throw std::runtime_error("stand-in server cannot listen");
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

StandInServer::~StandInServer() { Stop(); }

SockAddr StandInServer::Address() const {
    SockAddr address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(m_port);
    return address;
}

// Only the first call does the work; a later one returns at once. The shutdown wakes the blocked
// accept, and the listener is closed only after the accept thread is joined, so that thread cannot
// use a reused descriptor. From then on no new connection can be added.
void StandInServer::Stop() {
    if (m_stopping.exchange(true)) return;
    ::shutdown(m_listener, SHUT_RDWR);
    if (m_acceptThread.joinable()) m_acceptThread.join();
    ::close(m_listener);
    // The connections are taken out under the lock but joined without it, because their threads
    // may still need m_lock to record a request or look up an answer.
    std::vector<std::shared_ptr<Connection>> open;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        open.swap(m_open);
        m_requestArrived.notify_all();
    }
    // All are shut down before the first join, so their threads wind down together.
    for (auto& connection : open) connection->Shutdown();
    for (auto& connection : open)
        if (connection->thread.joinable()) connection->thread.join();
}

void StandInServer::AcceptLoop() {
    while (!m_stopping) {
        int handle = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (handle < 0) {
            if (m_stopping) return;
            continue;
        }
        auto connection = std::make_shared<Connection>();
        connection->handle = handle;
        std::lock_guard<std::mutex> guard(m_lock);
        // Stop may have begun while the connection was being accepted; it is then turned away
        // without a thread.
        if (m_stopping) {
            ::close(handle);
            return;
        }
        // Counted together with its entry among the open ones: a test that sees the count
        // grow also finds the connection open (and reaches it with Push).
        connection->number = ++m_connections;
        // Finished connections are reaped here so a long test does not pile up threads.
        for (auto it = m_open.begin(); it != m_open.end();) {
            // Joining under m_lock cannot deadlock: done is the last thing Serve sets, after its
            // last use of the lock.
            if ((*it)->done) {
                (*it)->thread.join();
                it = m_open.erase(it);
            } else {
                ++it;
            }
        }
        m_open.push_back(connection);
        // Started while m_lock is held, so others who take the lock find the entry with its thread
        // already set.
        connection->thread = std::thread([this, connection] { Serve(connection); });
    }
}

void StandInServer::Script(uint16_t command, ScriptedAnswer answer) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_scripts[command] = std::move(answer);
}

// Answers queue up per command and are used in the order they were added, each for one request.
void StandInServer::ScriptOnce(uint16_t command, ScriptedAnswer answer) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_onceScripts[command].push_back(std::move(answer));
}

void StandInServer::ScriptDefault(ScriptedAnswer answer) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_default = std::move(answer);
}

void StandInServer::ScriptWith(uint16_t command, std::function<ScriptedAnswer(const RecordedRequest&)> answer) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_computed[command] = std::move(answer);
}

// Looks for a one-time answer first, then a lasting one, then a computed one, then the default.
// With A from ScriptOnce and B from Script for the same command, the first request gets A and
// later ones B. A lasting answer hides a computed one for its command.
ScriptedAnswer StandInServer::AnswerFor(const RecordedRequest& request) {
    std::function<ScriptedAnswer(const RecordedRequest&)> computed;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        uint16_t command = request.header.command;
        auto once = m_onceScripts.find(command);
        if (once != m_onceScripts.end() && !once->second.empty()) {
            ScriptedAnswer answer = std::move(once->second.front());
            once->second.pop_front();
            return answer;
        }
        auto lasting = m_scripts.find(command);
        if (lasting != m_scripts.end()) return lasting->second;
        auto found = m_computed.find(command);
        if (found == m_computed.end()) return m_default;
        computed = found->second;
    }
    // Called without m_lock, so the function may itself script answers or read the recorded
    // requests.
    return computed(request);
}

bool StandInServer::SendPacket(Connection& connection, const ScriptedPacket& packet, uint16_t requestCommand) {
    CMD_HEADER_T header;
    header.version = kPacketVersion;
    header.command = packet.command.value_or(requestCommand);
    header.result = packet.result;
    // The announced length can differ from the real one: a 10-byte body with an extra of 5
    // announces 15, and the client waits for bytes that do not come. The sum is signed so that a
    // negative extra works.
    header.bodyLength = static_cast<uint32_t>(static_cast<int64_t>(packet.body.size()) + packet.announcedExtra);
    std::string bytes(kCmdHeaderSize, '\0');
    WriteCmdHeader(header, bytes.data());
    bytes += packet.body;
    // Header and body go out as one buffer under the lock, so a pushed packet cannot land inside
    // an answer.
    std::lock_guard<std::mutex> guard(connection.writeLock);
    return connection.handle >= 0 && SendAll(connection.handle, bytes);
}

// Runs on the connection's own thread until the client leaves, a send fails or the answer ends the
// connection. An answer without packets sends nothing and, unless closeAfter is set, goes on to
// the next request.
void StandInServer::Serve(std::shared_ptr<Connection> connection) {
    for (;;) {
        RecordedRequest request;
        request.connection = connection->number;
        request.headerBytes.resize(kCmdHeaderSize);
        if (!RecvAll(connection->handle, request.headerBytes.data(), kCmdHeaderSize)) break;
        request.header = ReadCmdHeader(request.headerBytes.data());
        // Checked before the resize, so a wrong length field cannot make the test allocate up to 4
        // GB.
        if (request.header.bodyLength > kRequestBodyCap) break;
        request.body.resize(request.header.bodyLength);
        if (!RecvAll(connection->handle, request.body.data(), request.body.size())) break;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Stored before the answer is chosen, so a client that has its answer can rely on the
            // request being on record.
            m_requests.push_back(request);
        }
        m_requestArrived.notify_all();

        ScriptedAnswer answer = AnswerFor(request);
        // Stop does not cut this sleep short; it waits for the thread, and so for the rest of the
        // delay.
        if (answer.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
        if (answer.action == ScriptedAnswer::Action::Close) break;
        if (answer.action == ScriptedAnswer::Action::Reset) {
            linger abort{1, 0};
            ::setsockopt(connection->handle, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            break;
        }
        if (answer.action == ScriptedAnswer::Action::Hang) {
            // Holds the connection silently until the client or the server gives up.
            char byte;
            while (!m_stopping && ::recv(connection->handle, &byte, 1, 0) > 0) {}
            break;
        }
        bool sent = true;
        for (const ScriptedPacket& packet : answer.packets)
            sent = sent && SendPacket(*connection, packet, request.header.command);
        if (!sent || answer.closeAfter) break;
    }
    {
        // Closing and setting -1 happen in one locked step, so Push, Shutdown and Abort see either
        // an open handle or none, not a number reused elsewhere.
        std::lock_guard<std::mutex> guard(connection->writeLock);
        ::close(connection->handle);
        connection->handle = -1;
    }
    connection->done = true;
}

// Sends from a copy of the list, so a slow client does not hold up m_lock; the shared pointers
// keep the connections alive meanwhile. With no request to repeat, a packet without a command goes
// out as command 0.
void StandInServer::Push(const ScriptedPacket& packet) {
    std::vector<std::shared_ptr<Connection>> open;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        open = m_open;
    }
    for (auto& connection : open)
        if (!connection->done) SendPacket(*connection, packet, packet.command.value_or(0));
}

// Takes writeLock while holding m_lock; code that holds writeLock must not ask for m_lock, or the
// two could block each other.
void StandInServer::DropConnections(bool reset) {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& connection : m_open) {
        if (reset) connection->Abort();
        else connection->Shutdown();
    }
}

std::vector<RecordedRequest> StandInServer::Requests() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

std::vector<RecordedRequest> StandInServer::RequestsFor(uint16_t command) const {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& r : m_requests)
        if (r.header.command == command) found.push_back(r);
    return found;
}

// Stop also wakes the waiter, so the count is checked again afterwards: a stopped server gives
// true only if enough requests had come.
bool StandInServer::WaitForRequests(size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_requestArrived.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                     [&] { return m_requests.size() >= count || m_stopping; }) &&
           m_requests.size() >= count;
}

// Finished connections stay in the list until the next accept, so they are left out by their done
// flag.
int StandInServer::OpenConnectionCount() const {
    std::lock_guard<std::mutex> guard(m_lock);
    int open = 0;
    for (const auto& connection : m_open) open += connection->done ? 0 : 1;
    return open;
}

}  // namespace testing_support
