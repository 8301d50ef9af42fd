// A port with more peers than places: the peers past the cap wait for a place and are
// served, not refused for the others' sake, and Stop still ends every connection at once.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "core/listener.h"
#include "core/packet.h"
#include "support/raw_connection.h"

namespace service_testing {
namespace {

using karvo::service::Deadline;
using karvo::service::Listener;

constexpr auto kGateWait = std::chrono::seconds(10);

// Where the connections' handlers hold their place until the test opens it.
class PlaceGate {
public:
    // Counts a handler in; true once the gate is open (false after the time-out).
    bool Pass() {
        std::unique_lock<std::mutex> guard(m_lock);
        ++m_arrived;
        m_changed.notify_all();
        return m_changed.wait_for(guard, kGateWait, [this] { return m_open; });
    }
    bool AwaitArrivals(int count) {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, kGateWait, [&] { return m_arrived >= count; });
    }
    void Open() {
        std::lock_guard<std::mutex> guard(m_lock);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_arrived = 0;   // guarded by m_lock
    bool m_open = false;   // guarded by m_lock
};

// Echoes each request, once the gate is open, until the peer ends the connection.
void EchoBehindGate(BaseSock& socket, PlaceGate& gate) {
    socket.SetRecvTimeOut(30);
    CMD_HEADER_T header;
    std::string body;
    while (RecvReply(socket, header, body, 1024)) {
        if (!gate.Pass()) return;
        const std::string answer = BuildPacket(header.command, body);
        if (socket.Send(answer.data(), static_cast<int>(answer.size())) != static_cast<int>(answer.size())) return;
    }
}

class PortCapTest : public ::testing::Test {
protected:
    static constexpr int kCap = 2;

    void Serve() {
        std::string error;
        ASSERT_TRUE(m_listener.Start(0, error)) << error;
        ASSERT_TRUE(m_listener.Serve(error)) << error;
    }
    // A peer that has sent its request numbered command.
    std::unique_ptr<RawConnection> Ask(uint16_t command) {
        auto peer = std::make_unique<RawConnection>(m_listener.Port());
        EXPECT_TRUE(peer->Send(BuildPacket(command, "page")));
        return peer;
    }

    PlaceGate m_gate;
    Listener m_listener{"test", [this](BaseSock& socket, Deadline&) { EchoBehindGate(socket, m_gate); }, kCap};
};

TEST_F(PortCapTest, PeersPastTheCapWaitForAPlaceAndAreServedInTurn) {
    Serve();
    // Every place taken by a peer whose answer is held back; more peers come meanwhile,
    // each asking once, reading its answer and leaving, as the programs do.
    std::vector<std::unique_ptr<RawConnection>> peers;
    for (uint16_t command = 1; command <= kCap; ++command) peers.push_back(Ask(command));
    ASSERT_TRUE(m_gate.AwaitArrivals(kCap));
    for (uint16_t command = kCap + 1; command <= 12; ++command) peers.push_back(Ask(command));
    m_gate.Open();
    for (uint16_t command = 1; command <= peers.size(); ++command) {
        SCOPED_TRACE(command);
        std::optional<RawPacket> answer = peers[command - 1]->Read();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->header.command, command);
        EXPECT_EQ(answer->body, "page");
        peers[command - 1].reset();   // its place goes to the next
    }
}

TEST_F(PortCapTest, StopEndsServedAndWaitingPeersAtOnce) {
    Serve();
    std::vector<std::unique_ptr<RawConnection>> held;
    for (uint16_t command = 1; command <= kCap; ++command) held.push_back(Ask(command));
    ASSERT_TRUE(m_gate.AwaitArrivals(kCap));
    m_gate.Open();
    for (auto& peer : held) ASSERT_TRUE(peer->Read());
    // The served peers now sit idle with no deadline, blocking their handlers in a
    // read; two more wait in the backlog for a place.
    std::vector<std::unique_ptr<RawConnection>> waiting;
    for (uint16_t command = 11; command <= 12; ++command) waiting.push_back(Ask(command));
    const auto start = std::chrono::steady_clock::now();
    m_listener.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    for (auto& peer : held) EXPECT_TRUE(peer->ClosedByPeer());
    for (auto& peer : waiting) EXPECT_FALSE(peer->Read());
}

}  // namespace
}  // namespace service_testing
