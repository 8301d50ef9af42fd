// What one port of the service answers: a handler and a body cap per command, and the
// answer every other command gets. A request reaches its handler only after its header
// and its whole body passed the checks the client library makes of a server's packets.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace karvo::service {

// The largest XML body of an ordinary request; commands that carry files say their own.
inline constexpr uint32_t kDefaultBodyCap = 64 * 1024;

// What a connection remembers between its requests (the room link's member, ...).
struct ConnectionState {
    int64_t memberId = 0;
    bool registered = false;
};

struct Request {
    uint16_t command = 0;
    std::string body;
    ConnectionState& connection;
};

struct Reply {
    std::vector<std::string> packets;   // whole packets, sent in order
    bool close = false;                 // the connection ends after them

    static Reply Packet(std::string packet) {
        Reply reply;
        reply.packets.push_back(std::move(packet));
        return reply;
    }
    static Reply None() { return {}; }
    // The request could not be read as its command's request: the connection ends,
    // nothing is answered.
    static Reply Malformed() {
        Reply reply;
        reply.close = true;
        return reply;
    }
};

using Handler = std::function<Reply(const Request&)>;

// Whether each request of a command gets its log line (upload blocks and keep-alives,
// which come by the hundred, do not).
enum class RequestLog { Each, None };

class CommandTable {
public:
    // The name used in log lines ("song data", "room").
    explicit CommandTable(std::string name) : m_name(std::move(name)) {}

    void Add(uint16_t command, Handler handler, uint32_t bodyCap = kDefaultBodyCap, RequestLog log = RequestLog::Each);
    // The answer to commands without a handler: a header with the command and this
    // result, no body (the client library reports it as the family's "nothing found").
    void SetNotServedResult(int16_t result) { m_notServedResult = result; }

    const std::string& Name() const { return m_name; }
    bool Knows(uint16_t command) const { return m_commands.count(command) != 0; }
    uint32_t BodyCap(uint16_t command) const;
    bool LogsEach(uint16_t command) const;
    Reply Handle(const Request& request);

private:
    struct Entry {
        Handler handler;
        uint32_t bodyCap;
        RequestLog log;
    };
    Reply NotServed(uint16_t command);

    const std::string m_name;
    std::map<uint16_t, Entry> m_commands;   // filled before the port opens, read-only after
    int16_t m_notServedResult = -1;
    std::mutex m_loggedLock;
    std::set<uint16_t> m_loggedNotServed;   // guarded by m_loggedLock
};

}  // namespace karvo::service
