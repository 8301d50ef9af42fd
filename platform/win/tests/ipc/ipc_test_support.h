// Helpers of the tests of messages between processes: a private runtime folder per test,
// the other process, and a raw client that speaks frames to a listener.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "peer_process.h"

namespace kvwin::ipctest {

// Points XDG_RUNTIME_DIR at a fresh private folder, so the test meets no process but its
// own peers, and starts messaging between processes; undoes both at the end.
class PrivateRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The folder the sockets and locks go to.
    std::string Folder() const { return m_runtime + "/karvo"; }
    std::string OwnSocket() const;

    std::string m_runtime;
    bool m_messagingStarted = false;
};

// One raw exchange with a listener: the bytes written, and what came back before the
// listener closed (or timeoutMs passed). With halfClose the client ends its side after
// writing.
struct RawReply {
    bool connected = false;
    bool closedByListener = false;
    std::string bytes;
};
RawReply RawExchange(const std::string& socketPath, const std::string& request, bool halfClose = false,
                     int timeoutMs = 3000);
// The same on a socket already connected, which it closes.
RawReply ExchangeOn(int fd, const std::string& request, bool halfClose = false, int timeoutMs = 3000);
// The same within timeoutMs all told, the connection included: a listener whose backlog is
// full is tried again until then (a blocking connect would wait on it without a limit).
RawReply BoundedExchange(const std::string& socketPath, const std::string& request, int timeoutMs);

// A connection to the listener that sends nothing yet: -1 when it cannot be made.
int ConnectTo(const std::string& socketPath);

}  // namespace kvwin::ipctest
