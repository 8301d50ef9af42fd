/*
 * Checks how MainNetWork learns server addresses from replies, either from the typed list of
 * command 2009 or from the node lookups of commands 1 and 2. Tests script XML rows, start a fetch
 * and read the result back through GetServerAddress and the recorded KNS rows or nodes.
 * GetServerList2 has already called back when it returns, so its tests read the recorder at once;
 * GetServerList and the node lookups finish in the background and need WaitFor first.
 */
#include "main/server_discovery.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/result_codes.h"
#include "support/main_service_fixture.h"

using namespace testing_support;

class ServerDiscovery : public MainServiceTest {};

namespace {

// SERVTYPE decides which address a row sets. The ip goes in unescaped, so it must not contain
// markup characters.
std::string Row(int id, int type, const std::string& ip, int port) {
    return "<ITEM><ID>" + std::to_string(id) + "</ID><SERVTYPE>" + std::to_string(type) + "</SERVTYPE><IP>" + ip +
           "</IP><PORT>" + std::to_string(port) + "</PORT></ITEM>";
}

// Returning "unset" turns a missing address into an ordinary text mismatch instead of a
// dereference of an empty value.
std::string AddressOf(MainNetWork& main, ServerKind kind) {
    auto address = main.GetServerAddress(kind);
    return address ? SockAddrToString(&*address) : "unset";
}

}  // namespace

TEST_F(ServerDiscovery, ServerListReplacesAddressesRowByRow) {
    // In each row the last part of the IP equals the port, so a wrong assignment shows at once
    // which row it came from. The types map as 2 to KIS, 3 to KNS, 4 to KDS, 6 to KUS, 8 to KPS
    // and 9 to SCENEKDS.
    m_server.Script(2009, ScriptedAnswer::Compressed(
                              "<ROOT>" + Row(1, 2, "10.0.0.1", 1) + Row(2, 2, "10.0.0.2", 2) + Row(3, 5, "10.0.0.5", 5) +
                              Row(4, 7, "10.0.0.7", 7) + Row(1234, 3, "10.0.0.3", 3) + Row(6, 4, "10.0.0.4", 4) +
                              Row(7, 6, "10.0.0.6", 6) + Row(8, 8, "10.0.0.8", 8) + Row(9, 9, "10.0.0.9", 9) + "</ROOT>"));
    MainNetWork& main = Main();
    // Read before the fetch, because the check is that the KMS address stays as it was, whatever
    // the configuration gave it.
    const std::string kmsBefore = AddressOf(main, ServerKind::KMS);
    EXPECT_EQ(main.GetServerList2(), 0);
    EXPECT_EQ(AddressOf(main, ServerKind::KIS), "10.0.0.2:2");   // the later row of a type wins
    EXPECT_EQ(AddressOf(main, ServerKind::KNS), "10.0.0.3:3");
    EXPECT_EQ(AddressOf(main, ServerKind::KDS), "10.0.0.4:4");
    EXPECT_EQ(AddressOf(main, ServerKind::KUS), "10.0.0.6:6");
    EXPECT_EQ(AddressOf(main, ServerKind::KPS), "10.0.0.8:8");
    EXPECT_EQ(AddressOf(main, ServerKind::SCENEKDS), "10.0.0.9:9");
    EXPECT_EQ(AddressOf(main, ServerKind::KMS), kmsBefore);      // types 5 and 7 change nothing
    EXPECT_TRUE(main.HasServerList());
    XmlRowSet kns = main.GetKnsRows();
    ASSERT_EQ(kns.size(), 1u);
    // The blocking fetch stores the row's ID, here 1234, under the key KNSID. The threaded fetch
    // does not, as the next test shows.
    EXPECT_EQ(kns[0].at("KNSID"), "1234");
    EXPECT_EQ(kns[0].at("IP"), "10.0.0.3");
    EXPECT_EQ(kns[0].at("PORT"), "3");
    ASSERT_EQ(Calls().Count(), 1u);
    EXPECT_EQ(Calls().Calls()[0].event, 2009);
    EXPECT_EQ(Calls().Calls()[0].result, 0);
    EXPECT_EQ(m_server.RequestsFor(2009)[0].headerBytes, BuildPacket(2009));
}

TEST_F(ServerDiscovery, ThreadedFetchAddsKnsRowsWithoutId) {
    m_server.Script(2009, ScriptedAnswer::Compressed("<ROOT>" + Row(1234, 3, "127.0.0.1", 3) + "</ROOT>"));
    MainNetWork& main = Main();
    ASSERT_EQ(main.GetServerList(), 0);
    ASSERT_TRUE(Calls().WaitFor(1));
    EXPECT_EQ(Calls().Calls()[0].event, 2009);
    EXPECT_EQ(Calls().Calls()[0].result, 0);
    XmlRowSet kns = main.GetKnsRows();
    ASSERT_EQ(kns.size(), 1u);
    // The row sent has the ID 1234, yet the key is absent. Code reading these rows has to check
    // for KNSID before using at().
    EXPECT_EQ(kns[0].count("KNSID"), 0u);
}

TEST_F(ServerDiscovery, FailuresReportTheirCodes) {
    struct Case { ScriptedAnswer answer; int result; };
    // The cases are a refusal by the server, a body that can't be read as a list, a readable list
    // without rows, and no reply at all. The server's own code is passed on unchanged; the others
    // get a local one.
    const Case cases[] = {
        {ScriptedAnswer::Packet(-42), -42},
        {ScriptedAnswer::Packet(0, "plain text"), kResultBadReplyBody},
        {ScriptedAnswer::Compressed("<ROOT/>"), kResultNoRows},
        {ScriptedAnswer::CloseWithoutReply(), kResultNetworkFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        Calls().Reset();
        m_server.Script(2009, c.answer);
        // A new object for each case keeps earlier results out. It does not come from the
        // fixture's Main(), so its callback has to be set here.
        MainNetWork main;
        main.SetCallBackFunc(&CallbackRecorder::Callback);
        main.GetServerList2();
        ASSERT_EQ(Calls().Count(), 1u);
        EXPECT_EQ(Calls().Calls()[0].event, 2009);
        EXPECT_EQ(Calls().Calls()[0].result, c.result);
    }
}

TEST_F(ServerDiscovery, DeviceTypesFiveAndSixLearnTheirServersSilently) {
    m_server.Script(2009, ScriptedAnswer::Compressed("<ROOT>" + Row(1, 2, "127.0.0.1", 1) + "</ROOT>"));
    // The login is refused, but the device type from the account texts is kept all the same, and
    // that is all this test needs from it.
    m_server.Script(6309, ScriptedAnswer::Packet(-1));
    MainNetWork& main = Main();
    const std::wstring account[5] = {L"me", L"pw", L"", L"6", L"0"};
    main.KisLogCheck(account);   // sets the device type number
    ASSERT_TRUE(Calls().WaitFor(1));
    // Removes the login's own callback, so that the zero below speaks for the list fetch alone.
    Calls().Reset();
    EXPECT_EQ(main.GetServerList2(), 0);
    EXPECT_EQ(Calls().Count(), 0u);
}

TEST_F(ServerDiscovery, KisLookupIsSkippedWhenTheAddressIsKnown) {
    // The fixture has configured a KIS address, so the call returns 0 without starting a lookup.
    // The pause gives a wrongly started one time to connect.
    EXPECT_EQ(Main().GetKISSrvList(L"1"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(m_server.ConnectionCount(), 0);
}

TEST_F(ServerDiscovery, NodeLookupTakesTheLastKnsNode) {
    // Without a KIS address the lookup can't be skipped and has to ask the server with command 1.
    ConfigureServers({"KMS"});
    // The KIS node points back at the same scripted server, so the follow-up request, command 2,
    // arrives there as well.
    const std::string kis = "<ROOT><ITEM><NODEID>1</NODEID><WANIP>127.0.0.1</WANIP><LISTENERPORT>" +
                            std::to_string(m_server.Port()) + "</LISTENERPORT></ITEM></ROOT>";
    m_server.Script(1, ScriptedAnswer::Compressed(kis));
    std::string nodes = "<ROOT>";
    for (int i = 1; i <= 3; ++i)
        nodes += "<ITEM><NODEID>" + std::to_string(i) + "</NODEID><WANIP>127.0.0." + std::to_string(i) +
                 "</WANIP><LISTENERPORT>" + std::to_string(7000 + i) + "</LISTENERPORT><ONLINECOUNT>5</ONLINECOUNT>"
                 "<MAXCOUNT>9</MAXCOUNT></ITEM>";
    m_server.Script(2, ScriptedAnswer::Compressed(nodes + "</ROOT>"));
    MainNetWork& main = Main();
    ASSERT_EQ(main.GetKISSrvList(L"区"), 0);
    ASSERT_TRUE(Calls().WaitFor(1));
    auto call = Calls().Calls()[0];
    // Both steps are reported as one event 1. The KNS address can be read right after it, because
    // the callback comes once the second step is done.
    EXPECT_EQ(call.event, 1);
    EXPECT_EQ(call.result, 0);
    EXPECT_EQ(AddressOf(main, ServerKind::KNS), "127.0.0.3:7003");
    auto recorded = main.GetKnsNodes();
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[1].ONLINECOUNT, 5);
    // The area name travels as a numeric character reference: U+533A becomes &#x533A;.
    EXPECT_EQ(BodiesFor(1)[0], XmlBody("<AREAID>&#x533A;</AREAID>"));
    EXPECT_EQ(m_server.RequestsFor(2)[0].headerBytes, BuildPacket(2));
}

TEST_F(ServerDiscovery, FailedKnsStepDropsTheKisAddress) {
    m_server.Script(2, ScriptedAnswer::Packet(-5));
    MainNetWork& main = Main();
    ASSERT_EQ(main.GetKNSSrvList(), 0);
    ASSERT_TRUE(Calls().WaitFor(1));
    EXPECT_EQ(Calls().Calls()[0].event, 1);
    // The server's -5 is not passed on; a failed KNS step is reported as a network failure. Since
    // a known KIS address makes GetKISSrvList skip its lookup, dropping the address lets the next
    // call ask again.
    EXPECT_EQ(Calls().Calls()[0].result, kResultNetworkFailed);
    EXPECT_FALSE(main.GetServerAddress(ServerKind::KIS));
}
