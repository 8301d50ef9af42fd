/*
 * Runs room logins against two scripted local servers: m_mainServer gives the server list (2009)
 * and the login answer (6309), and m_node takes the registration (3) and the state notice (5). A
 * test scripts the answers first, starts the login, which goes on in the background, and then
 * waits for callback events, the login state or arrived requests. The node's address comes from
 * the server list, a ranking file or RankingMain, and ClosedPort supplies addresses that must
 * fail. Servers and recorder keep what they have seen, so a test with several logins resets the
 * recorder or counts on from an earlier number.
 */
#include "room/room_login.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/result_codes.h"
#include "karvonet/account_records.h"
#include "support/main_service_fixture.h"
#include "support/room_service_fixture.h"

using namespace testing_support;

namespace {

using RoomLogin = RoomServiceTest;

// A loopback port nothing listens on.
uint16_t ClosedPort() {
    int handle = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which makes bind pick a free one. Since listen is not called and the
    // socket is closed again, a later connect to that port is refused at once instead of running
    // into a time-out.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // getsockname reads the buffer size from length and overwrites address with the port that bind
    // picked, so it has to run before the close.
    socklen_t length = sizeof address;
    ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(handle);
    // Host order, because callers print the number into XML or hand it to LoopbackAddress, which
    // swaps it itself.
    return ntohs(address.sin_port);
}

// Expects the port in host order, as ClosedPort returns it; a port that was already swapped would
// name a different one.
SockAddr LoopbackAddress(uint16_t port) {
    SockAddr address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// Builds a 2009 answer with a single server, so its port alone decides how the login goes on:
// m_node.Port() leads to the scripted node, ClosedPort() to refused connects.
std::string ServerListNaming(uint16_t kisPort) {
    return "<ROOT><ITEM><ID>4</ID><SERVTYPE>3</SERVTYPE><IP>127.0.0.1</IP><PORT>" + std::to_string(kisPort) +
           "</PORT></ITEM></ROOT>";
}

// Copies the session record while the callback is still running, so the test later reads its own
// copy and not the pointer it was handed. Events other than the three listed give an empty value,
// because casting their data to LoginSessionInfo would read a different type.
CallbackRecorder::Decoder LoginInfoDecoder() {
    return [](void* data, int, int event, int) -> std::any {
        if (!data || (event != 6309 && event != 2576 && event != 1001)) return {};
        return *static_cast<LoginSessionInfo*>(data);
    };
}

// An owner whose ranking of the KNS servers is seen and steered by the test.
class RankingMain : public MainNetWork {
public:
    using MainNetWork::SortKnsSrvList;
    // Stands in for the real ranking. It contacts no server; it counts the call and, if next is
    // set, stores that address as the KNS server the login connects to afterwards. With next empty
    // the address stays as it was, and the result is still 0.
    int SortKnsSrvList(RequestControl&) override {
        ++sorts;
        if (next) SetServerAddress(ServerKind::KNS, next);
        return 0;
    }
    // Atomic so that a count raised on a login's thread can be read from the test's thread.
    std::atomic<int> sorts{0};
    // Has no lock of its own, so the tests set it before a login starts or after the room of the
    // previous login is gone.
    std::optional<SockAddr> next;
};

}  // namespace

// The account is destroyed before the first getter runs, so a copy that kept the account's
// pointers would read freed memory here. The test passes just the device type and the third text;
// the other four values are TestAccount's defaults.
TEST(CUserIDPasswordImpl, CopiesTheSixTextsSoTheCallersObjectMayGo) {
    auto account = std::make_unique<TestAccount>(L"6", L"昵称");
    CUserID_PasswordImpl copy(*account);
    account.reset();
    EXPECT_STREQ(copy.GetUserID(), L"member");
    EXPECT_STREQ(copy.GetPassword(), L"secret");
    EXPECT_STREQ(copy.GetThirdText(), L"昵称");
    EXPECT_STREQ(copy.GetDevType(), L"6");
    EXPECT_STREQ(copy.GetUserType(), L"0");
    EXPECT_STREQ(copy.GetSixthText(), L"");
}

TEST_F(RoomLogin, SucceedsForEachDeviceTypeWithItsEvents) {
    struct Case { const wchar_t* devType; int linkEvent; bool withSession; };
    // The device type picks the event that reports the link: 6 gives 6309 and 5 gives 2576, both
    // with a session record, while 1 gives 11000 without data.
    const Case cases[] = {{L"6", 6309, true}, {L"5", 2576, true}, {L"1", 11000, false}};
    ScriptLogin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.linkEvent);
        // The room goes before the main object because it works through that object as its owner.
        m_room.reset();
        m_main.reset();
        Calls().Reset();
        Calls().SetDecoder(LoginInfoDecoder());
        // The node lives through the whole loop and keeps earlier registrations, so the second
        // case starts from 1 and the third from 2; each must add exactly one.
        const size_t registrations = NodeBodies(3).size();

        ASSERT_TRUE(LogInAs(c.devType));
        auto link = WaitForEvent(c.linkEvent);
        ASSERT_TRUE(link);
        EXPECT_EQ(link->result, 0);
        EXPECT_EQ(link->hadData, c.withSession);
        if (c.withSession) {
            auto info = std::any_cast<LoginSessionInfo>(link->data);
            EXPECT_EQ(info.sessionId, "S-1");
            EXPECT_EQ(info.userId, L"u1");
        }
        auto registered = WaitForEvent(3);
        EXPECT_EQ(registered->result, 0);
        EXPECT_FALSE(registered->hadData);
        // The link event comes before the registration answer.
        auto calls = Calls().Calls();
        // Finds the first call of an event in the copied list. Both events have been waited for
        // above, so comparing the two positions compares their order of arrival.
        auto position = [&](int event) {
            return std::find_if(calls.begin(), calls.end(), [&](const RecordedCall& call) { return call.event == event; });
        };
        EXPECT_LT(position(c.linkEvent), position(3));
        EXPECT_TRUE(WaitForLoginState(LOGIN_STATE_ONLINE));

        ASSERT_TRUE(m_node.WaitForRequests(m_node.Requests().size()));
        auto bodies = NodeBodies(3);
        ASSERT_EQ(bodies.size(), registrations + 1);
        // Compared through std::wstring because == on two wchar_t pointers would compare
        // addresses, not texts. The result is narrow text, as the request body is.
        const std::string devType = c.devType == std::wstring(L"1") ? "1" : (c.devType == std::wstring(L"5") ? "5" : "6");
        EXPECT_EQ(bodies.back(), XmlBody("<SESSIONID>S-1</SESSIONID><DEVTYPE>" + devType + "</DEVTYPE>"));
    }
}

// After the node accepts the registration with 0, the client sends one state notice (5) by itself;
// the test does nothing to start it.
TEST_F(RoomLogin, RegistrationAnswerIsFollowedByTheStoredStateOnce) {
    ScriptLogin();
    ASSERT_TRUE(LogInAs(L"6"));
    WaitUntil([&] { return !NodeBodies(5).empty(); });
    ASSERT_EQ(NodeBodies(5).size(), 1u);
    EXPECT_EQ(NodeBodies(5)[0],
              XmlBody("<SESSIONID>S-1</SESSIONID><USERID>u1</USERID><ACTTYPE>1</ACTTYPE><STATETYPE>1</STATETYPE>"));
    // The notice carried STATETYPE 1, yet the room holds 0 afterwards: the stored state is used up
    // by sending it and would not go out again with a later registration.
    EXPECT_EQ(Room().StateType(), 0);
}

// The -5 given to ScriptLogin comes back as the result of event 3. A refusal at this step leaves
// the link event in place but holds back the state notice.
TEST_F(RoomLogin, RefusedRegistrationGivesItsCodeAndNoStateNotice) {
    ScriptLogin(-5);
    ASSERT_TRUE(LogInAs(L"6"));
    EXPECT_EQ(WaitForEvent(3)->result, -5);
    EXPECT_TRUE(WaitForEvent(6309).has_value());   // the link itself was made
    // An absence cannot be waited for, so a late notice gets 100 ms to arrive before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(NodeBodies(5).empty());
}

TEST_F(RoomLogin, UnreachableNodeFailsWithTheEventOfTheDeviceType) {
    struct Case { const wchar_t* devType; int event; };
    // Device type 1 reports this failure through event 3, not through the 11000 that it gets on
    // success; types 6 and 5 use the same event for both outcomes.
    const Case cases[] = {{L"6", 6309}, {L"5", 2576}, {L"1", 3}};
    ScriptLogin();
    // Scripted after ScriptLogin so that the login receives this list, whose port refuses
    // connects.
    m_mainServer.Script(2009, ScriptedAnswer::Compressed(ServerListNaming(ClosedPort())));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        m_room.reset();
        m_main.reset();
        Calls().Reset();
        TestAccount account(c.devType);
        Room().LogIn(&account, 1, 1);
        auto failure = WaitForEvent(c.event);
        ASSERT_TRUE(failure);
        if (c.event != 3) {
            EXPECT_EQ(failure->result, kResultNetworkFailed);
            EXPECT_FALSE(failure->hadData);
        } else {
            EXPECT_EQ(failure->result, kResultNetworkFailed);
        }
        EXPECT_TRUE(WaitForLoginState(LOGIN_STATE_NOTLINE));
        // A failed login gives one report, however many connects were tried on the way.
        EXPECT_EQ(CountEvents(c.event), 1u);
    }
    // The node is running during all three cases, so zero connections shows that the login kept to
    // the address in the list.
    EXPECT_EQ(m_node.ConnectionCount(), 0);
}

TEST_F(RoomLogin, FailedLoginCheckReportsThroughTheMainServiceAndNeverReachesTheNode) {
    ScriptLogin();
    // The main server refuses the login with -7. That code must reach the callback unchanged, and
    // the login must end there, before any connect to the node.
    m_mainServer.Script(6309, ScriptedAnswer::Packet(-7));
    TestAccount account(L"6");
    Room().LogIn(&account, 1, 1);
    auto failure = WaitForEvent(6309);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->result, -7);
    EXPECT_TRUE(WaitForLoginState(LOGIN_STATE_NOTLINE));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(CountEvents(3), 0u);
    EXPECT_EQ(m_node.ConnectionCount(), 0);
}

TEST_F(RoomLogin, CancelDuringTheLoginCheckGivesNoRoomEvent) {
    ScriptLogin();
    ScriptedAnswer slow = ScriptedAnswer::Compressed(
        "<ROOT><ITEM><SESSIONID>S-1</SESSIONID><USERID>u1</USERID><WLAN>127.0.0.1</WLAN></ITEM></ROOT>");
    // The answer itself is a good one, so the cancel is what keeps the login from going on. The
    // 300 ms leave time to cancel between request and answer.
    slow.delayMs = 300;
    m_mainServer.Script(6309, slow);
    TestAccount account(L"6");
    Room().LogIn(&account, 1, 1);
    // Cancelling before the request has arrived would test a login that had not yet begun its
    // exchange.
    WaitUntil([&] { return !m_mainServer.RequestsFor(6309).empty(); });
    Room().CancelLogIn();
    // Waits past the 300 ms delay, so that an answer wrongly handled after the cancel would have
    // shown up as an event or a node connection.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(WaitForLoginState(LOGIN_STATE_NOTLINE));
    EXPECT_EQ(Calls().Count(), 0u);
    EXPECT_EQ(m_node.ConnectionCount(), 0);
}

// Both calls return 0 with no login to end. The servers are scripted all the same, so an exchange
// started by mistake would be counted as a connection.
TEST_F(RoomLogin, LogOutBeforeAnyLogInDoesNothing) {
    ScriptLogin();
    EXPECT_EQ(Room().LogOut(), 0);
    EXPECT_EQ(Room().CancelLogIn(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Calls().Count(), 0u);
    EXPECT_EQ(m_mainServer.ConnectionCount(), 0);
    EXPECT_EQ(Room().LoginStateValue(), LOGIN_STATE_NOTLINE);
}

TEST_F(RoomLogin, WorksAgainAfterALogOut) {
    ScriptLogin();
    ASSERT_TRUE(LogInAs(L"6"));
    ASSERT_TRUE(WaitForLoginState(LOGIN_STATE_ONLINE));
    Room().LogOut();
    ASSERT_TRUE(WaitForLoginState(LOGIN_STATE_NOTLINE));
    // The link is closed and the main service's session reset.
    WaitUntil([&] { return m_node.OpenConnectionCount() == 0; });
    EXPECT_EQ(m_node.OpenConnectionCount(), 0);
    EXPECT_EQ(Main().SessionIDText(), "");
    // A close the client asked for is not reported as a lost link.
    EXPECT_EQ(CountEvents(EVENT_KNS_LINK_LOST), 0u);

    TestAccount account(L"6");
    Room().LogIn(&account, 1, 1);
    // The last argument skips the first login's event 3, which is still recorded; without it the
    // wait would end at once on the old event.
    ASSERT_TRUE(WaitForEvent(3, 20000, 1));
    EXPECT_TRUE(WaitForLoginState(LOGIN_STATE_ONLINE));
    EXPECT_EQ(NodeBodies(3).size(), 2u);
}

// The second LogIn comes without a LogOut. It has to repeat the whole path, giving two login
// requests and two node connections in total, and leave just the new link open.
TEST_F(RoomLogin, LogInWhileOnlineLogsOutAndInAgain) {
    ScriptLogin();
    ASSERT_TRUE(LogInAs(L"6"));
    ASSERT_TRUE(WaitForLoginState(LOGIN_STATE_ONLINE));
    TestAccount account(L"6");
    Room().LogIn(&account, 1, 1);
    ASSERT_TRUE(WaitForEvent(3, 20000, 1));
    EXPECT_EQ(m_mainServer.RequestsFor(6309).size(), 2u);
    EXPECT_EQ(m_node.ConnectionCount(), 2);
    // The node may notice the close of the old link later than the client gets its new
    // registration answer, so the open count is polled.
    WaitUntil([&] { return m_node.OpenConnectionCount() == 1; });
    EXPECT_EQ(m_node.OpenConnectionCount(), 1);
    EXPECT_EQ(CountEvents(EVENT_KNS_LINK_LOST), 0u);
}

TEST_F(RoomLogin, AccountObjectMayGoRightAfterLogIn) {
    ScriptLogin();
    auto account = std::make_unique<TestAccount>(L"6", L"昵称");
    Room().LogIn(account.get(), 1, 1);
    // LogIn can return before its request is sent, so the credentials and the nickname checked
    // below must come from the room's own copy.
    account.reset();
    ASSERT_TRUE(WaitForEvent(3));
    EXPECT_EQ(Room().NickName(), L"昵称");
    auto logins = m_mainServer.RequestsFor(6309);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_NE(logins[0].body.find("<USERID>member</USERID><PASSWORD>secret</PASSWORD>"), std::string::npos);
}

TEST_F(RoomLogin, DnsKeyTakesTheNodeRankedForTheOwnNetwork) {
    WriteConfig({"KMS", "KIS", "KPS"}, m_mainServer.IP(), m_mainServer.Port(), "KARVO_DNS_KEY = 1\n");
    {
        std::ofstream ranking("Data/KNSServerSort.xml");
        ranking << "<ROOT><LOCALIP><IP>10.0.0.1</IP><KNSIP>127.0.0.1</KNSIP><KNSPORT>" << ClosedPort()
                << "</KNSPORT></LOCALIP><LOCALIP><IP>127.0.0.1</IP><KNSIP>127.0.0.1</KNSIP><KNSPORT>" << m_node.Port()
                << "</KNSPORT></LOCALIP></ROOT>";
    }
    ScriptLogin();
    // The server list names a closed port too, so the matching row of the file is the one way to
    // reach the node.
    m_mainServer.Script(2009, ScriptedAnswer::Compressed(ServerListNaming(ClosedPort())));
    auto main = std::make_unique<RankingMain>();
    // Taken before the move, which empties the unique_ptr; the object itself stays at the same
    // address.
    RankingMain& ranking = *main;
    m_main = std::move(main);
    // The callback belongs to the main object, so the replacement needs it set again.
    m_main->SetCallBackFunc(&CallbackRecorder::Callback);
    ASSERT_TRUE(LogInAs(L"6"));
    EXPECT_EQ(WaitForEvent(3)->result, 0);
    EXPECT_EQ(ranking.sorts, 0);
}

TEST_F(RoomLogin, DnsKeyWithoutARankedNodeRanksTheServers) {
    WriteConfig({"KMS", "KIS", "KPS"}, m_mainServer.IP(), m_mainServer.Port(), "KARVO_DNS_KEY = 1\n");
    ScriptLogin();
    m_mainServer.Script(2009, ScriptedAnswer::Compressed(ServerListNaming(ClosedPort())));
    auto main = std::make_unique<RankingMain>();
    // No ranking file is written here and the list names a closed port, so the login can succeed
    // just through this address, which the ranking stores.
    main->next = m_node.Address();
    RankingMain& ranking = *main;
    m_main = std::move(main);
    m_main->SetCallBackFunc(&CallbackRecorder::Callback);
    ASSERT_TRUE(LogInAs(L"6"));
    EXPECT_EQ(ranking.sorts, 1);
}

TEST_F(RoomLogin, ThreeFailedConnectsRankTheServersAndTryTheChosenOne) {
    ScriptLogin();
    m_mainServer.Script(2009, ScriptedAnswer::Compressed(ServerListNaming(ClosedPort())));
    auto main = std::make_unique<RankingMain>();
    main->next = m_node.Address();
    RankingMain& ranking = *main;
    m_main = std::move(main);
    m_main->SetCallBackFunc(&CallbackRecorder::Callback);
    ASSERT_TRUE(LogInAs(L"6"));
    EXPECT_EQ(ranking.sorts, 1);
    // The failed connects went to the closed port, so the node sees the one made after the
    // ranking.
    EXPECT_EQ(m_node.ConnectionCount(), 1);
    std::string ip;
    uint16_t port = 0;
    Room().GetKnsAddr(&ip, &port);
    EXPECT_EQ(ip, "127.0.0.1");
    EXPECT_EQ(port, m_node.Port());

    // When the ranked server fails too, the login fails once.
    m_room.reset();
    Calls().Reset();
    // The main object is kept, so its sort count goes on from 1. The list and the ranked address
    // now both refuse, which must give a single ranking more and then the failure.
    ranking.next = LoopbackAddress(ClosedPort());
    TestAccount account(L"6");
    Room().LogIn(&account, 1, 1);
    auto failure = WaitForEvent(6309);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->result, kResultNetworkFailed);
    EXPECT_EQ(ranking.sorts, 2);
}

TEST_F(RoomLogin, WorksAgainAfterStopAllWork) {
    ScriptLogin();
    ASSERT_TRUE(LogInAs(L"6"));
    ASSERT_TRUE(WaitForLoginState(LOGIN_STATE_ONLINE));
    Room().StopAllWork();
    // The stop leaves the main object marked as closing; the next LogIn has to clear that mark, as
    // checked below.
    EXPECT_TRUE(Main().IsClosing());
    TestAccount account(L"6");
    Room().LogIn(&account, 1, 1);
    ASSERT_TRUE(WaitForEvent(3, 20000, 1));
    EXPECT_FALSE(Main().IsClosing());
    EXPECT_TRUE(WaitForLoginState(LOGIN_STATE_ONLINE));
    EXPECT_EQ(CountEvents(EVENT_KNS_LINK_LOST), 0u);
}

// A server that accepts and never answers holds each of the login's exchanges until its
// time-outs (a minute in all; without end for one that trickles bytes). Cancelling the
// login, logging out, stopping all work and releasing the room each end that wait within
// the room's one-second stop (five here, for slow machines).
TEST_F(RoomLogin, EveryStopEndsALoginWhoseMainServerNeverAnswers) {
    enum class Stop { Cancel, LogOut, StopAllWork, Release };
    struct Case { uint16_t silentCommand; Stop stop; };
    const Case cases[] = {
        {2009, Stop::Cancel}, {2009, Stop::Release},      // the server list
        {6309, Stop::LogOut}, {6309, Stop::StopAllWork},  // the login itself
        {6309, Stop::Release},
    };
    constexpr auto kBound = std::chrono::seconds(5);
    ScriptLogin();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.silentCommand << " stop " << static_cast<int>(c.stop));
        // To hold the login at 6309 the list has to be answered, so it then names the real node.
        // When 2009 is the silent one, the login does not get as far as 6309.
        m_mainServer.Script(2009, c.silentCommand == 2009 ? ScriptedAnswer::HangUntilStopped()
                                                         : ScriptedAnswer::Compressed(ServerListNaming(m_node.Port())));
        m_mainServer.Script(6309, ScriptedAnswer::HangUntilStopped());
        // The main server keeps the requests of earlier cases, so the wait below looks for one
        // more than this number. It makes sure that the stop meets an exchange already under way.
        const size_t before = m_mainServer.RequestsFor(c.silentCommand).size();
        TestAccount account(L"6");
        Room().LogIn(&account, 1, 1);
        WaitUntil([&] { return m_mainServer.RequestsFor(c.silentCommand).size() > before; }, 10000);
        ASSERT_GT(m_mainServer.RequestsFor(c.silentCommand).size(), before);

        const auto start = std::chrono::steady_clock::now();
        switch (c.stop) {
            case Stop::Cancel: Room().CancelLogIn(); break;
            case Stop::LogOut: Room().LogOut(); break;
            case Stop::StopAllWork: Room().StopAllWork(); break;
            case Stop::Release: m_room.reset(); break;
        }
        // After Release there is no room left whose state could be asked.
        if (m_room) {
            EXPECT_TRUE(WaitForLoginState(LOGIN_STATE_NOTLINE, 5000));
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, kBound);
        m_room.reset();
        EXPECT_EQ(m_node.ConnectionCount(), 0);
    }
}

// The ranking of the KNS servers during a login runs under the login's control too: a
// server that keeps its speed probe unanswered does not hold the release.
TEST_F(RoomLogin, ReleasingTheRoomEndsARankingWhoseServerNeverAnswers) {
    WriteConfig({"KMS", "KIS", "KPS"}, m_mainServer.IP(), m_mainServer.Port(), "KARVO_DNS_KEY = 1\n");
    ScriptLogin();
    m_mainServer.Script(2009, ScriptedAnswer::Compressed(ServerListNaming(m_node.Port())));
    // With the DNS key set and no ranking file, the login ranks the servers, here with the real
    // MainNetWork. The node receives that probe as command 1000 and leaves it open.
    m_node.Script(1000, ScriptedAnswer::HangUntilStopped());
    TestAccount account(L"6");
    Room().LogIn(&account, 1, 1);
    ASSERT_TRUE(m_node.WaitForRequests(1, 10000));
    // Confirms that the request being held is the probe and not a registration, so the release
    // really interrupts the ranking.
    ASSERT_EQ(m_node.Requests()[0].header.command, 1000);

    const auto start = std::chrono::steady_clock::now();
    m_room.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(m_node.RequestsFor(3).size(), 0u);   // never registered
}
