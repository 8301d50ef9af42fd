#include "core/base_sock.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/packet.h"
#include "karvo/testing/peak_memory.h"
#include "support/stand_in_server.h"

using namespace testing_support;

namespace {

// Connects a fresh wrapper to the stand-in server.
void ConnectTo(BaseSock& sock, const StandInServer& server) {
    // ASSERT macros return from the function they stand in, so a failure here marks the test as
    // failed but ends only this helper.
    ASSERT_TRUE(sock.CreateStream());
    SockAddr address = server.Address();
    ASSERT_TRUE(sock.Connect(&address));
}

}  // namespace

// A wrapper starts without a descriptor. Calls that return bool answer false and the byte counts
// answer -1, which keeps "no socket" apart from the 0 that a closed or silent peer gives.
TEST(BaseSock, OperationsWithoutASocketFailAtOnce) {
    BaseSock sock;
    char buffer[4];
    SockAddr address{};
    EXPECT_FALSE(sock.Connect(&address));
    EXPECT_FALSE(sock.IsConnected());
    EXPECT_FALSE(sock.Bind(0));
    EXPECT_EQ(sock.Send("ab", 2), -1);
    EXPECT_EQ(sock.Recv(buffer, 4), -1);
    EXPECT_EQ(sock.SendTo("ab", 2, &address), -1);
    EXPECT_EQ(sock.RecvFrom(buffer, 4, &address), -1);
    EXPECT_EQ(sock.Close(), -1);
}

TEST(BaseSock, FailedConnectLeavesNoSocket) {
    StandInServer server;
    // The address is read while the server still listens, because its port is known only then;
    // after Stop the same port refuses the connection.
    SockAddr address = server.Address();
    server.Stop();   // nothing listens on the port any more
    BaseSock sock;
    ASSERT_TRUE(sock.CreateStream());
    EXPECT_FALSE(sock.Connect(&address));
    // The wrapper gives up its descriptor when Connect fails, so a new attempt has to begin with
    // CreateStream again.
    EXPECT_EQ(sock.Handle(), -1);
    EXPECT_FALSE(sock.IsConnected());
}

TEST(BaseSock, ConnectsByHostNameAndClosesWhenTheNameDoesNotResolve) {
    StandInServer server;
    BaseSock byName;
    ASSERT_TRUE(byName.CreateStream());
    EXPECT_TRUE(byName.Connect(std::string("localhost"), server.Port()));
    EXPECT_TRUE(byName.IsConnected());

    BaseSock unresolved;
    ASSERT_TRUE(unresolved.CreateStream());
    // Blanks make it no host name, so the lookup fails without a name-server query.
    EXPECT_FALSE(unresolved.Connect(std::string("no such host"), server.Port()));
    EXPECT_EQ(unresolved.Handle(), -1);
}

TEST(BaseSock, ExchangesOnePacketAndReadsTheReplyHeader) {
    StandInServer server;
    server.Script(2009, ScriptedAnswer::Packet(-119, "hello"));
    BaseSock sock;
    ConnectTo(sock, server);
    EXPECT_TRUE(sock.IsConnected());
    std::string packet = BuildPacket(2009);
    // A packet without a body is the 9-byte header alone.
    ASSERT_EQ(sock.Send(packet.data(), static_cast<int>(packet.size())), 9);

    uint8_t version;
    uint16_t command;
    int16_t result;
    uint32_t length;
    // RecvCMDHeader reads only the header and answers 1 on success. The body stays in the stream,
    // and the caller has to read exactly the announced length next.
    ASSERT_EQ(sock.RecvCMDHeader(&version, &command, &result, &length), 1);
    EXPECT_EQ(command, 2009);
    EXPECT_EQ(result, -119);
    ASSERT_EQ(length, 5u);
    char body[5];
    EXPECT_EQ(sock.Recv(body, 5), 5);
    EXPECT_EQ(std::string(body, 5), "hello");

    ASSERT_TRUE(server.WaitForRequests(1));
    EXPECT_EQ(server.Requests()[0].headerBytes, packet);
}

TEST(BaseSockRecv, ReturnsZeroWhenPeerClosesEarly) {
    StandInServer server;
    ScriptedAnswer shortBody = ScriptedAnswer::Packet(0, "abcd");
    shortBody.closeAfter = true;
    server.Script(1, shortBody);
    BaseSock sock;
    ConnectTo(sock, server);
    std::string packet = BuildPacket(1);
    sock.Send(packet.data(), static_cast<int>(packet.size()));
    char buffer[9 + 10];
    // Recv is all or nothing: 19 bytes were asked for and 13 came before the close, and the result
    // is 0, not 13. A caller cannot learn from it how much had arrived.
    EXPECT_EQ(sock.Recv(buffer, 9 + 10), 0);   // the peer sent 9 + 4 bytes, then closed
}

TEST(RecvReply, RefusesABodyOverTheCapWithoutReadingIt) {
    // With no cap of its own, a body is still bounded by what one Recv can count.
    for (uint32_t cap : {kReplyBodyCap, UINT32_MAX}) {
        SCOPED_TRACE(cap);
        StandInServer server;
        ScriptedAnswer huge = ScriptedAnswer::Packet(0, "xy");
        // The extra is added to the two real body bytes: 0xFFFFFFFF - 2 + 2 is the largest length
        // that the 32-bit header field can hold.
        huge.packets[0].announcedExtra = 0xFFFFFFFFll - 2;   // announces 4 GiB - 1
        server.Script(7, huge);
        BaseSock sock;
        ConnectTo(sock, server);
        std::string packet = BuildPacket(7);
        sock.Send(packet.data(), static_cast<int>(packet.size()));
        CMD_HEADER_T header;
        // The old content shows that a refused reply clears the caller's string, so no earlier
        // body can be taken for this one. The header is still filled in and tells the announced
        // length.
        std::string body = "stale";
        EXPECT_FALSE(RecvReply(sock, header, body, cap));
        EXPECT_EQ(header.bodyLength, 0xFFFFFFFFu);
        EXPECT_TRUE(body.empty());
    }
}

// The announced length is a claim: the buffer grows with the bytes that came, so a
// server that announces the whole cap and sends a little costs a little per request.
TEST(RecvReply, MemoryFollowsTheBytesThatArrivedNotTheAnnouncedLength) {
    StandInServer server;
    ScriptedAnswer claim = ScriptedAnswer::Packet(0, std::string(1000, 'x'));
    // 1000 real bytes plus the extra make exactly the cap, so the length check lets the reply
    // through. What makes RecvReply fail is the close after 1000 bytes.
    claim.packets[0].announcedExtra = kReplyBodyCap - 1000;   // announces 64 MiB
    claim.closeAfter = true;
    server.Script(7, claim);
    BaseSock sock;
    ConnectTo(sock, server);
    std::string packet = BuildPacket(7);
    sock.Send(packet.data(), static_cast<int>(packet.size()));

    // The peak is measured from here on, after the server, the connection and the scripted body
    // exist, so their memory does not count towards the growth.
    PeakMemory peak;
    if (!peak.Available()) GTEST_SKIP() << "the kernel's peak memory mark cannot be reset here";
    CMD_HEADER_T header;
    std::string body;
    EXPECT_FALSE(RecvReply(sock, header, body, kReplyBodyCap));
    EXPECT_EQ(header.bodyLength, kReplyBodyCap);
    // The limit of 8 MiB leaves room for ordinary buffers, yet lies far below the 64 MiB that
    // reserving the announced length would touch.
    EXPECT_LT(peak.GrowthBytes(), 8u << 20);
}

TEST(RecvReply, HeaderWithoutBodyCompletesTheExchange) {
    StandInServer server;
    server.Script(3, ScriptedAnswer::Packet(5));
    BaseSock sock;
    ConnectTo(sock, server);
    std::string packet = BuildPacket(3);
    sock.Send(packet.data(), static_cast<int>(packet.size()));
    CMD_HEADER_T header;
    std::string body = "stale";
    // True means that the exchange completed, whatever the server answered: the header result 5 is
    // left for the caller to judge. An empty body also has to replace the old content of the
    // string.
    ASSERT_TRUE(RecvReply(sock, header, body, kReplyBodyCap));
    EXPECT_EQ(header.result, 5);
    EXPECT_TRUE(body.empty());
}

TEST(BaseSock, InterruptWakesABlockedReceiveAtOnce) {
    StandInServer server;
    server.Script(4, ScriptedAnswer::HangUntilStopped());
    BaseSock sock;
    ConnectTo(sock, server);
    // The time-out is a fallback that ends the test if Interrupt does not wake the receive. It
    // also returns 0, so only the elapsed time tells the two apart.
    sock.SetRecvTimeOut(10);
    std::string packet = BuildPacket(4);
    sock.Send(packet.data(), static_cast<int>(packet.size()));
    auto start = std::chrono::steady_clock::now();
    std::thread canceller([&] {
        // The pause gives the main thread time to enter Recv, so that the interrupt meets a call
        // that is already waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sock.Interrupt();
    });
    char buffer[9];
    EXPECT_EQ(sock.Recv(buffer, 9), 0);
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));   // never the 10 s time-out
}

// A descriptor is freed only when its last user is done: a Close from another thread
// must never let a socket made meanwhile take the number a call is still using.
TEST(BaseSock, AClosedSocketKeepsItsNumberWhileACallStillHoldsIt) {
    BaseSock sock;
    ASSERT_TRUE(sock.CreateDatagram());
    // Hold shares ownership of the descriptor. Close then detaches the wrapper at once, so Handle
    // gives -1 and a new Hold comes back empty, but the number stays open until the last holder
    // lets go.
    HeldDescriptor held = sock.Hold();
    ASSERT_TRUE(held);
    const int number = held->Handle();
    EXPECT_EQ(sock.Close(), 0);
    EXPECT_EQ(sock.Handle(), -1);
    EXPECT_FALSE(sock.Hold());

    BaseSock next;
    ASSERT_TRUE(next.CreateDatagram());
    // The system gives a new socket the lowest free number, so a number freed too early would turn
    // up here again.
    EXPECT_NE(next.Handle(), number);
    // F_GETFD changes nothing and fails with -1 on a number that is not open, which makes it a
    // plain test of whether the descriptor still exists.
    EXPECT_NE(::fcntl(number, F_GETFD), -1);
    held.reset();
    EXPECT_EQ(::fcntl(number, F_GETFD), -1);   // the last user closed it
}

TEST(BaseSock, CloseWakesABlockedReceiveWhichThenFreesTheNumber) {
    StandInServer server;
    server.Script(4, ScriptedAnswer::HangUntilStopped());
    BaseSock sock;
    ConnectTo(sock, server);
    const int number = sock.Handle();
    std::string packet = BuildPacket(4);
    sock.Send(packet.data(), static_cast<int>(packet.size()));
    // Once the server has the request, the connection is known to work and only its silence keeps
    // the reader waiting.
    ASSERT_TRUE(server.WaitForRequests(1));
    std::atomic<int> received{-2};
    std::thread reader([&] {
        char buffer[9];
        received = sock.Recv(buffer, 9);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sock.Close();
    reader.join();
    EXPECT_LE(received, 0);   // woken (0), or closed before it began (-1): never a hang
    // The reader's own hold on the descriptor ended with its Recv, and the wrapper's ended with
    // Close. The check has to follow the join, because before it the reader could still be the
    // last user.
    EXPECT_EQ(::fcntl(number, F_GETFD), -1);
}

TEST(BaseSock, ReceiveTimeOutEndsAWaitForASilentPeer) {
    StandInServer server;
    server.Script(4, ScriptedAnswer::HangUntilStopped());
    BaseSock sock;
    ConnectTo(sock, server);
    sock.SetRecvTimeOut(1);
    std::string packet = BuildPacket(4);
    sock.Send(packet.data(), static_cast<int>(packet.size()));
    char buffer[9];
    // A time-out gives 0, the same value as a peer that closed, so callers cannot tell the two
    // apart by the return value.
    EXPECT_EQ(sock.Recv(buffer, 9), 0);
}

TEST(BaseSockSetRecvBuffer, NeverGoesBelow65535) {
    struct Case { int asked; int atLeast; };
    // A request of 1000 is raised to 65535, while 70000 is above the floor and is passed on as
    // asked.
    for (const Case& c : {Case{1000, 65535}, Case{70000, 70000}}) {
        BaseSock sock;
        ASSERT_TRUE(sock.CreateStream());
        EXPECT_EQ(sock.SetRecvBuffer(c.asked), 0);
        int size = 0;
        socklen_t length = sizeof size;
        getsockopt(sock.Handle(), SOL_SOCKET, SO_RCVBUF, &size, &length);
        EXPECT_GE(size, c.atLeast);   // the kernel doubles what it is given
    }
}

TEST(BaseSock, DatagramsTravelWithTheirSender) {
    BaseSock receiver, sender;
    // Attach takes over a descriptor made elsewhere; the wrapper then works with it as with one of
    // its own.
    receiver.Attach(::socket(AF_INET, SOCK_DGRAM, 0));
    sender.Attach(::socket(AF_INET, SOCK_DGRAM, 0));
    // Port 0 lets the system choose a free port, so parallel runs do not collide. getsockname then
    // tells which one it was, in network order, hence the ntohs below.
    ASSERT_TRUE(receiver.Bind(0));
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    getsockname(receiver.Handle(), reinterpret_cast<sockaddr*>(&bound), &length);
    SockAddr to{};
    ResolveSockAddr("127.0.0.1", &to, ntohs(bound.sin_port));
    EXPECT_EQ(sender.SendTo("ping", 4, &to), 4);
    // Sending nothing is a success with 0 bytes, not the -1 of a failure. The receiver still reads
    // "ping" first, since that was sent before.
    EXPECT_EQ(sender.SendTo("ping", 0, &to), 0);
    char buffer[16];
    SockAddr from{};
    EXPECT_EQ(receiver.RecvFrom(buffer, sizeof buffer, &from), 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");
    EXPECT_EQ(SockAddrIPText(from), "127.0.0.1");
}

TEST(BaseSock, GetPeerNameGivesDottedTextAndHostOrderPort) {
    StandInServer server;
    BaseSock sock;
    ConnectTo(sock, server);
    std::string ip;
    uint16_t port = 0;
    ASSERT_TRUE(sock.GetPeerName(ip, &port));
    EXPECT_EQ(ip, "127.0.0.1");
    // Both sides of the comparison are in host order; a port left in network order would differ on
    // a little-endian machine.
    EXPECT_EQ(port, server.Port());
}
