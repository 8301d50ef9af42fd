/*
 * Runs a second program as the peer of a page test and reads back what it logged. The peer writes
 * its lines to peer.log in a folder the test owns, and the waiting and message queries are built
 * on re-reading that log. Messaging between the programs is held open separately, by an object
 * that points XDG_RUNTIME_DIR at a private folder and puts the old value back at the end.
 */
#include "support/peer_program.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "kvwin/cross_process.h"
#include "kvwin/window_api.h"
#include "support/kvwin_test_support.h"

namespace lobby::test {
namespace {

std::string FromHex(const std::string& hex) {
    std::string bytes;
    // Two digits make one byte, so "4869" gives "Hi"; a single digit left at the end is dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

}  // namespace

CrossProcessMessaging::CrossProcessMessaging() {
    ::chmod(m_runtime.Path().c_str(), 0700);
    // An unset variable leaves the string empty, which the destructor takes as the sign to unset
    // it again.
    if (const char* previous = std::getenv("XDG_RUNTIME_DIR")) m_previousRuntime = previous;
    ::setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
    m_started = kvwin::StartCrossProcessMessaging();
}

CrossProcessMessaging::~CrossProcessMessaging() {
    kvwin::StopCrossProcessMessaging();
    if (m_previousRuntime.empty()) {
        ::unsetenv("XDG_RUNTIME_DIR");
    } else {
        ::setenv("XDG_RUNTIME_DIR", m_previousRuntime.c_str(), 1);
    }
}

PeerProgram::PeerProgram(const std::string& title, int boost) {
    std::vector<std::string> arguments{title, m_folder.File("peer.log")};
    // A negative boost leaves the argument out, so the peer gets just the title and the log path.
    if (boost >= 0) arguments.push_back(std::to_string(boost));
    m_process = std::make_unique<karvo::testing::ChildProcess>(LOBBY_PAGE_PEER, arguments);
}

PeerProgram::~PeerProgram() {
    if (m_process && m_process->Running()) m_process->Kill();
}

std::vector<std::string> PeerProgram::Lines() const {
    std::vector<std::string> lines;
    std::ifstream log(m_folder.File("peer.log"));
    // A log that does not exist yet gives no lines, so a wait can begin before the peer has
    // written.
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
}

bool PeerProgram::WaitForLine(const std::string& prefix, int timeoutMs) const {
    return kvwin::test::PumpUntil(
        [&] {
            for (const std::string& line : Lines()) {
                if (line.rfind(prefix, 0) == 0) return true;
            }
            return false;
        },
        timeoutMs);
}

std::vector<std::string> PeerProgram::Messages(unsigned long code) const {
    std::vector<std::string> messages;
    // The space after the code keeps 7 from matching a line of code 70.
    const std::string prefix = "got " + std::to_string(code) + " ";
    for (const std::string& line : Lines()) {
        if (line.rfind(prefix, 0) == 0) messages.push_back(FromHex(line.substr(prefix.size())));
    }
    return messages;
}

}  // namespace lobby::test
