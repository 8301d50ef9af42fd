// What a client that breaks the protocol meets: a malformed request closes its own
// connection and nothing else, a body past its cap is never read, a name from a client
// never reaches a path, and a command the service does not serve gets an empty answer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/packet.h"
#include "support/http_get.h"
#include "support/net_client.h"
#include "support/raw_connection.h"
#include "support/service_fixture.h"

namespace service_testing {
namespace {

using karvo::service::ServiceKind;

// Builds a header with no body behind it, so a test can announce any version or length without
// sending bytes to match.
std::string Header(uint8_t version, uint16_t command, uint32_t bodyLength) {
    std::string bytes(kCmdHeaderSize, '\0');
    CMD_HEADER_T header;
    header.version = version;
    header.command = command;
    header.bodyLength = bodyLength;
    WriteCmdHeader(header, bytes.data());
    return bytes;
}

// Four bytes, lowest first: 77 becomes 4D 00 00 00. As a string it can be joined with + into a
// binary body.
std::string U32(uint32_t value) {
    std::string bytes(4, '\0');
    WriteLittleU32(bytes.data(), value);
    return bytes;
}

// The known good request of these tests: if it gets no answer after some misbehaviour, the service
// was harmed, not the request.
const std::string kSongListBody = MusicListBody("<SessionId/><RecordCount>12</RecordCount><CurrPage>1</CurrPage><TYPE>1</TYPE><KeyWord/>");

class ProtocolTest : public ServiceTest {
protected:
    uint16_t Port(ServiceKind kind) { return Service().Ports().Of(kind); }

    // A request every port answers, and the command its answer carries.
    void ExpectEveryPortAnswers() {
        struct Probe {
            ServiceKind kind;
            uint16_t command;
            std::string body;
        };
        const Probe probes[] = {
            {ServiceKind::KDS, 510, kSongListBody},
            {ServiceKind::KIS, 2009, ""},
            {ServiceKind::KNS, 1018, ""},
            {ServiceKind::KUS, 6201, ItemBody("<SESSIONID>x</SESSIONID>")},
        };
        // A failed ASSERT leaves only this helper and not the test that called it, so the tests
        // call it as their last step.
        for (const Probe& probe : probes) {
            SCOPED_TRACE(probe.command);
            // A fresh connection for each probe shows that the port still accepts peers, which an
            // older open connection would not prove.
            RawConnection connection(Port(probe.kind));
            ASSERT_TRUE(connection.Send(BuildPacket(probe.command, probe.body)));
            std::optional<RawPacket> answer = connection.Read();
            ASSERT_TRUE(answer);
            // Only the echoed command is compared, not the result code, so a probe needs no
            // session or valid row to count as answered.
            EXPECT_EQ(answer->header.command, probe.command);
        }
    }
};

TEST_F(ProtocolTest, AMalformedRequestClosesItsConnectionAndNoOther) {
    // A connection in the middle of its own exchange while the others misbehave.
    RawConnection bystander(Port(ServiceKind::KDS));
    // One full exchange first makes sure the bystander has been accepted and served before the bad
    // requests arrive. The same connection must answer again after them.
    ASSERT_TRUE(bystander.Send(BuildPacket(510, kSongListBody)));
    ASSERT_TRUE(bystander.Read());

    struct Case {
        const char* what;
        ServiceKind kind;
        std::string bytes;
    };
    // The prefix takes 4 + 4 + 1 + 4 = 13 bytes. Its last number announces 10 bytes of data, but
    // only the 5 of "short" follow, so the body is complete as a packet and wrong only inside.
    const std::string block = U32(77) + U32(1) + std::string(1, '\1') + U32(10) + "short";
    // The cases fail at different depths: version 9 in the header where the other tests send 2,
    // text that does not parse, XML lacking its row, 3 bytes where a 13-byte prefix belongs, and a
    // session length of 4000 with 12 bytes left. Each goes to the port that serves its command.
    const Case cases[] = {
        {"a header of another version", ServiceKind::KDS, Header(9, 510, 0)},
        {"a song list that is not XML", ServiceKind::KDS, BuildPacket(510, "not xml at all")},
        {"a request without its row", ServiceKind::KNS, BuildPacket(3, "<?xml version=\"1.0\"?><ROOT/>")},
        {"a block shorter than its prefix", ServiceKind::KUS, BuildPacket(6202, "abc")},
        {"a block whose length is not its data's", ServiceKind::KUS, BuildPacket(6202, block)},
        {"a head picture whose session runs past the body", ServiceKind::KIS, BuildPacket(2530, U32(4000) + "abcdefghijkl")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawConnection connection(Port(c.kind));
        ASSERT_TRUE(connection.Send(c.bytes));
        EXPECT_TRUE(connection.ClosedByPeer());
    }
    ASSERT_TRUE(bystander.Send(BuildPacket(510, kSongListBody)));
    ASSERT_TRUE(bystander.Read());
    ExpectEveryPortAnswers();
}

TEST_F(ProtocolTest, ABodyPastItsCapIsNeverWaitedForOrRead) {
    struct Case {
        const char* what;
        ServiceKind kind;
        std::string bytes;
    };
    // Only headers are sent, so a service that waited for the body would keep the connection open
    // and fail the case. 0xFFFFFFFF would turn into -1 if read as signed, and would wrap if a
    // header size were added in 32 bits. The block case announces 10254 bytes, one more than the
    // 13-byte prefix and 10240 bytes of data, which pins the exact edge of the cap.
    const Case cases[] = {
        {"a song list of 100 MiB", ServiceKind::KDS, Header(2, 510, 100u << 20)},
        {"a login of 4 GiB", ServiceKind::KPS, Header(2, 6309, 0xFFFFFFFFu)},
        {"a block one byte past a block", ServiceKind::KUS, Header(2, 6202, 13 + 10240 + 1)},
        {"an unknown command with a long body", ServiceKind::KIS, Header(2, 4444, 1u << 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawConnection connection(Port(c.kind));
        ASSERT_TRUE(connection.Send(c.bytes));
        // Closed at once: the announced body is neither awaited nor allocated.
        EXPECT_TRUE(connection.ClosedByPeer());
    }
    // A web request whose head never ends within its cap.
    RawConnection web(Port(ServiceKind::HTTP));
    // These 9005 bytes hold no line end, so the head is still unfinished when the cap must stop
    // it.
    ASSERT_TRUE(web.Send("GET /" + std::string(9000, 'a')));
    EXPECT_TRUE(web.ClosedByPeer());
    ExpectEveryPortAnswers();
}

TEST_F(ProtocolTest, NamesFromClientsNeverReachAPath) {
    NetClient client;
    // The head picture cases carry this real session, so their refusal comes from the name and not
    // from a missing sign-in.
    ASSERT_EQ(client.LogIn("alice", kAlicePassword), 0);
    std::string session;
    client.Main().GetSessionID(session);

    struct Case {
        const char* what;
        ServiceKind kind;
        uint16_t command;
        std::string body;
        int16_t result;
    };
    // The expected code depends on the port: the song and scene ports refuse with -5002, the head
    // picture port with -2209.
    const Case cases[] = {
        {"a song file by a path", ServiceKind::KDS, 1026, MusicListBody("<SongID>../../service.key</SongID>"), -5002},
        {"a song id with a folder in it", ServiceKind::KDS, 1026, MusicListBody("<SongID>1/../2</SongID>"), -5002},
        {"a scene by a path", ServiceKind::SCENEKDS, 5603, MusicListBody("<verno>../service.key</verno>"), -5002},
        {"a head picture by a path", ServiceKind::KIS, 2532,
         ItemBody("<SESSIONID>" + session + "</SESSIONID><HEADIMGURL>../service.key</HEADIMGURL>"), -2209},
        {"another member's head picture name", ServiceKind::KIS, 2532,
         ItemBody("<SESSIONID>" + session + "</SESSIONID><HEADIMGURL>member-2-0000.png</HEADIMGURL>"), -2209},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawConnection connection(Port(c.kind));
        ASSERT_TRUE(connection.Send(BuildPacket(c.command, c.body)));
        std::optional<RawPacket> answer = connection.Read();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->header.result, c.result);
        EXPECT_TRUE(answer->body.empty());
    }
    // HttpGet puts the target in the request line unchanged, whereas a browser would fold the dots
    // first. In the second target %2e is a dot and %2f a slash, so it becomes "../" only after
    // decoding, which a check made before decoding would miss.
    for (const char* target : {"/recordings/../service.key", "/recordings/%2e%2e%2fservice.key", "/../service.key",
                               "/blog/music/musicdetail/1/../../../service.key"}) {
        SCOPED_TRACE(target);
        std::optional<HttpAnswer> answer = HttpGet(Port(ServiceKind::HTTP), target);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 404);
    }
    // The file type of an upload becomes, at most, the service's own extension.
    RawConnection upload(Port(ServiceKind::KUS));
    ASSERT_TRUE(upload.Send(BuildPacket(
        6201, ItemBody("<SESSIONID>" + session + "</SESSIONID><FLIETYPE>../../x</FLIETYPE><FLIESIZES>1</FLIESIZES>"
                       "<FLIEBLOCK>1</FLIEBLOCK><KEY>k</KEY>"))));
    std::optional<RawPacket> grant = upload.Read();
    ASSERT_TRUE(grant);
    const std::string rows = InflatedRows(*grant);
    const size_t at = rows.find("<UPLOADID>");
    ASSERT_NE(at, std::string::npos) << rows;
    // "<UPLOADID>" is 10 characters long, so the number starts at + 10, and stoll stops at the
    // first character that is not a digit.
    const int64_t id = std::stoll(rows.substr(at + 10));
    // The stored type is read from the service's own upload list, since a granted request alone
    // does not show what became of the path.
    EXPECT_EQ(Service().Context().uploads.Find(id)->fileType, "bin");
}

TEST_F(ProtocolTest, ACommandNotServedGetsAnEmptyAnswerLoggedOnce) {
    struct Case {
        ServiceKind kind;
        uint16_t command;
        int16_t result;
    };
    const Case cases[] = {
        {ServiceKind::KIS, 2525, -2206},   // a chat message
        {ServiceKind::KNS, 1027, -2201},   // a song for a room
        {ServiceKind::KDS, 511, -5002},    // the menu list
        {ServiceKind::KVS, 6001, -2201},   // a video transfer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The second round uses a new connection, so the single log line counted below has to hold
        // across connections and not just within one.
        for (int time = 0; time < 2; ++time) {
            RawConnection connection(Port(c.kind));
            ASSERT_TRUE(connection.Send(BuildPacket(c.command, ItemBody("<SESSIONID/>"))));
            std::optional<RawPacket> answer = connection.Read();
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->header.command, c.command);
            EXPECT_EQ(answer->header.result, c.result);
            EXPECT_TRUE(answer->body.empty());
        }
    }
    const std::string log = FileText(DataFolder() / "service.log");
    size_t lines = 0;
    // Moving on by one character after each hit counts every occurrence; two requests for 2525
    // must leave one.
    for (size_t at = log.find("command 2525 is not served"); at != std::string::npos;
         at = log.find("command 2525 is not served", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u);
}

class DeadlineTest : public ProtocolTest {
protected:
    // gtest constructs the fixture before it calls SetUp, so the short deadline is already set
    // when SetUp runs.
    DeadlineTest() { m_requestSeconds = 2; }
};

TEST_F(DeadlineTest, IdleOrTricklingPeersHoldTheirPlaceOnlyUntilTheirDeadline) {
    const auto start = std::chrono::steady_clock::now();
    // Every place of the song port taken by peers that say nothing; one more peer asks
    // and waits, unanswered, until their deadline frees a place.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 128; ++i) idle.push_back(std::make_unique<RawConnection>(Port(ServiceKind::KDS)));
    RawConnection waiting(Port(ServiceKind::KDS));
    ASSERT_TRUE(waiting.Send(BuildPacket(510, kSongListBody)));
    // Half a second is well inside the 2-second deadline, so the silence shows a full port and not
    // a slow answer.
    EXPECT_TRUE(waiting.QuietFor(500));
    // A peer that sends its request a byte at a time, slower than its deadline allows.
    RawConnection trickle(Port(ServiceKind::HTTP));
    // 16 bytes at 300 ms each need about 4.8 seconds. Each byte comes far sooner than 2 seconds
    // after the last, so a deadline that restarted on every byte would never fire; it must cover
    // the whole request. Send may fail once the service has closed, which ends the loop early.
    for (char byte : std::string("GET /index.shtml")) {
        if (!trickle.Send(std::string(1, byte))) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    EXPECT_TRUE(trickle.ClosedByPeer());
    for (auto& connection : idle) EXPECT_TRUE(connection->ClosedByPeer());
    // The request was sent before any place was free and is not sent again: it must be served from
    // where it waited.
    std::optional<RawPacket> answer = waiting.Read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->header.command, 510);
    // The fixed waits add up to about 5.3 seconds, which leaves under 4 for the deadlines still
    // running and the answers.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(9));
    ExpectEveryPortAnswers();
}

}  // namespace
}  // namespace service_testing
