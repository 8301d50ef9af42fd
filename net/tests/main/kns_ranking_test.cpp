/*
 * Checks how the main object ranks the KNS servers by response time, keeps that ranking in
 * Data/KNSServerSort.xml and learns its own address. SortKnsSrvList asks TestKisNet about each
 * server row, sorts those that answered, takes the fastest as KNS address and stores the order
 * under the own address from the login reply. Most sorting tests replace the measurement with a
 * table, so that ties and order are exact; others measure against real local servers.
 * GetClientIP222 supplies the row that stands before the servers in the list.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "core/packet.h"
#include "core/result_codes.h"
#include "support/main_service_fixture.h"
#include "karvo/testing/temp_folder.h"

using namespace testing_support;

// A main object whose speed test answers from a table (by port text), so the ranking is
// seen on its own and equal times are exact; rows without an IP still take the real test.
class ScriptedSpeedMain : public MainNetWork {
public:
    using MainNetWork::TestKisNet;
    // Notes the call before deciding anything, so asked also lists rows that end up untested. A
    // port that is not in the table gives -1, the same as a server that does not answer.
    int TestKisNet(const std::string& ip, const std::string& port, RequestControl& control) override {
        asked.push_back(ip + ":" + port);
        if (ip.empty()) return MainNetWork::TestKisNet(ip, port, control);
        auto found = times.find(port);
        return found == times.end() ? -1 : found->second;
    }
    std::map<std::string, int> times;
    std::vector<std::string> asked;
};

namespace {

// KNSID is left out of the row when empty, which is the case that the file shows as <KNSID/>.
XmlRow Server(const std::string& port, const std::string& knsId = "") {
    XmlRow row{{"IP", "127.0.0.1"}, {"PORT", port}};
    if (!knsId.empty()) row["KNSID"] = knsId;
    return row;
}

// Has CIP in place of IP, so the ranking finds no address to test and asks with ip and port both
// empty.
const XmlRow kOwnRow{{"CIP", "10.1.2.3"}, {"PORT", ""}};

// One entry exactly as the file has it, spaces and line breaks included, since the test compares
// the whole text.
std::string Entry(const std::string& ip, const std::string& knsId, const std::string& port) {
    return "  <LOCALIP>\n    <IP>" + ip + "</IP>\n    <PORT>0</PORT>\n    " +
           (knsId.empty() ? "<KNSID/>" : "<KNSID>" + knsId + "</KNSID>") +
           "\n    <KNSIP>127.0.0.1</KNSIP>\n    <KNSPORT>" + port + "</KNSPORT>\n  </LOCALIP>\n";
}

// The entries of the ranking file as (own address, server port), in file order.
std::vector<std::pair<std::string, std::string>> FileEntries() {
    // Loads the file again at each call, so the checks see what was saved and not what the object
    // holds in memory.
    XmlDoc doc = XmlDoc::LoadFile("Data/KNSServerSort.xml");
    std::vector<std::pair<std::string, std::string>> entries;
    for (xmlNode* local : doc.SelectNodes("//ROOT/LOCALIP")) {
        XmlNodeList fields = XmlChildElements(local);
        entries.emplace_back(XmlFindChildText(fields, "IP"), XmlFindChildText(fields, "KNSPORT"));
    }
    return entries;
}

// What the room service's next login takes: the first entry of its own address.
std::string RememberedPort(const std::string& ownAddress) {
    // Entries of one address stand fastest first, so the first match is the best server.
    for (const auto& [ip, port] : FileEntries())
        if (ip == ownAddress) return port;
    return "";
}

uint16_t KnsPort(MainNetWork& main) { return ntohs(main.GetServerAddress(ServerKind::KNS)->sin_port); }

}  // namespace

class KnsRanking : public MainServiceTest {
protected:
    // The object goes first, while the base fixture has not yet taken anything down.
    void TearDown() override {
        m_scripted.reset();
        MainServiceTest::TearDown();
    }
    // Made on first use, so a test can change the files on disk beforehand. The same object then
    // serves the whole test: the ranking in memory and the asked list build up over several sorts.
    ScriptedSpeedMain& Scripted() {
        if (!m_scripted) {
            m_scripted = std::make_unique<ScriptedSpeedMain>();
            m_scripted->SetCallBackFunc(&CallbackRecorder::Callback);
        }
        return *m_scripted;
    }
    // Ranks for an own address with the given times per server port.
    int SortFor(const std::string& ownAddress, const std::map<std::string, int>& times, const XmlRowSet& rows) {
        // The own address has to be stored before the sort, because the new entries are filed
        // under it. The table is replaced as a whole, so a port missing from times counts as not
        // answering this time.
        ScriptedSpeedMain& main = Scripted();
        main.StoreLoginReply("S", L"u", "u", ownAddress);
        main.SetKnsRows(rows);
        main.times = times;
        return main.SortKnsSrvList();
    }

    std::unique_ptr<ScriptedSpeedMain> m_scripted;
};

TEST_F(KnsRanking, SortRanksByTimeKeepsTestOrderForEqualTimesAndWritesTheFile) {
    const XmlRowSet rows{kOwnRow, Server("7001", "1"), Server("7002", "2"), Server("7003"), Server("7004", "4")};
    // 7002 leads with 15. 7001 and 7003 tie at 40 and keep the order in which they were tested.
    // 7004 has no time, so it is asked but gets no entry.
    ASSERT_EQ(SortFor("10.0.0.8", {{"7001", 40}, {"7002", 15}, {"7003", 40}}, rows), 0);

    ScriptedSpeedMain& main = Scripted();
    EXPECT_EQ(main.asked, (std::vector<std::string>{":", "127.0.0.1:7001", "127.0.0.1:7002", "127.0.0.1:7003",
                                                    "127.0.0.1:7004"}));
    EXPECT_EQ(m_server.ConnectionCount(), 0);   // the own-address row has no IP to test
    EXPECT_EQ(KnsPort(main), 7002);
    EXPECT_EQ(FileText("Data/KNSServerSort.xml"), "<?xml version=\"1.0\"?>\n<ROOT>\n" +
                                                      Entry("10.0.0.8", "2", "7002") + Entry("10.0.0.8", "1", "7001") +
                                                      Entry("10.0.0.8", "", "7003") + "</ROOT>\n");
    EXPECT_EQ(RememberedPort("10.0.0.8"), "7002");
}

TEST_F(KnsRanking, SortingAgainReplacesOnlyTheEntriesOfTheSameAddress) {
    const XmlRowSet rows{Server("7001"), Server("7002"), Server("7003")};
    ASSERT_EQ(SortFor("10.0.0.8", {{"7001", 30}, {"7002", 10}, {"7003", 20}}, rows), 0);
    ASSERT_EQ(SortFor("192.168.5.5", {{"7001", 5}}, rows), 0);
    ASSERT_EQ(SortFor("10.0.0.8", {{"7001", 30}, {"7002", 50}, {"7003", 20}}, rows), 0);

    EXPECT_EQ(KnsPort(Scripted()), 7003);
    using Entries = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(FileEntries(), (Entries{{"192.168.5.5", "7001"},
                                      {"10.0.0.8", "7003"}, {"10.0.0.8", "7001"}, {"10.0.0.8", "7002"}}));
    EXPECT_EQ(RememberedPort("10.0.0.8"), "7003");   // the next login takes the newest ranking
}

TEST_F(KnsRanking, FileKeepsTheNewestThirtyTwoAddresses) {
    const XmlRowSet rows{Server("7001")};
    for (int i = 0; i < 33; ++i) ASSERT_EQ(SortFor("10.0.0." + std::to_string(i), {{"7001", i}}, rows), 0);
    auto entries = FileEntries();
    ASSERT_EQ(entries.size(), 32u);
    EXPECT_EQ(entries.front().first, "10.0.0.1");
    EXPECT_EQ(entries.back().first, "10.0.0.32");
    EXPECT_EQ(Scripted().GetKnsSortDoc().SelectNodes("//ROOT/LOCALIP").size(), 32u);
}

TEST_F(KnsRanking, NoAnsweringServerChangesNothing) {
    ScriptedSpeedMain& main = Scripted();
    // Read after the object is set up, so anything the set-up writes is already part of the
    // comparison.
    const std::string fileBefore = FileText("Data/KNSServerSort.xml");
    EXPECT_EQ(SortFor("10.0.0.8", {}, {kOwnRow, Server("7001"), Server("7002")}), -1);
    EXPECT_EQ(main.asked.size(), 3u);
    // With no time at all the address from the configuration stays in use.
    EXPECT_EQ(KnsPort(main), m_server.Port());
    EXPECT_EQ(FileText("Data/KNSServerSort.xml"), fileBefore);
    EXPECT_EQ(RememberedPort("10.0.0.8"), "");
}

TEST_F(KnsRanking, ClosingStopsTheSortBeforeAnyTest) {
    // Set before the sort starts. It then returns -1, as it does when no server answers, but
    // without asking one.
    Scripted().SetClosing(true);
    EXPECT_EQ(SortFor("10.0.0.8", {{"7001", 1}}, {Server("7001")}), -1);
    EXPECT_TRUE(Scripted().asked.empty());
    EXPECT_EQ(KnsPort(Scripted()), m_server.Port());
}

TEST_F(KnsRanking, MissingDataFolderOnlyFailsTheSave) {
    std::filesystem::remove_all("Data");
    // Set up before the capture begins, so the message found below comes from the sort's own save.
    ScriptedSpeedMain& main = Scripted();
    testing::internal::CaptureStdout();
    // A failed save does not fail the sort: the new KNS address is in use although the ranking did
    // not reach the disk.
    EXPECT_EQ(SortFor("10.0.0.8", {{"7001", 3}}, {Server("7001")}), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Failed to save XML file"), std::string::npos);
    EXPECT_EQ(KnsPort(main), 7001);
    EXPECT_EQ(main.GetKnsSortDoc().SelectNodes("//ROOT/LOCALIP").size(), 1u);   // still kept in memory
    EXPECT_FALSE(std::filesystem::exists("Data"));
}

TEST_F(KnsRanking, SpeedTestSendsAHeaderAloneAndTimesTheWholeReply) {
    ScriptedAnswer slow = ScriptedAnswer::Packet(0, std::string(10000, 'p'));
    slow.delayMs = 60;
    m_server.Script(1000, slow);
    const int elapsed = Main().TestKisNet("127.0.0.1", std::to_string(m_server.Port()));
    // The server waits 60 ms; the lower limit of 55 leaves room for the coarse steps of timers.
    EXPECT_GE(elapsed, 55);
    EXPECT_LT(elapsed, 5000);   // in ms, within the probe's receive time-out
    auto requests = m_server.RequestsFor(1000);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].headerBytes, BuildPacket(1000));
    EXPECT_EQ(requests[0].body, "");
}

TEST_F(KnsRanking, SpeedTestFailuresGiveMinusOne) {
    struct Case { const char* name; std::string ip; ScriptedAnswer answer; size_t tries; };
    // An answer with a result code is final, so it costs one try. A lost or incomplete reply is
    // tried three times. In the third case the header announces 7 bytes for the 2 that are sent,
    // and the server then closes, so the missing 5 cannot arrive.
    const Case cases[] = {
        {"reply with a result code: no further try", "127.0.0.1", ScriptedAnswer::Packet(5), 1},
        {"server closes: three tries", "127.0.0.1", ScriptedAnswer::CloseWithoutReply(), 3},
        {"body shorter than announced: three tries", "127.0.0.1",
         [] { auto a = ScriptedAnswer::Packet(0, "ab"); a.packets[0].announcedExtra = 5; a.closeAfter = true; return a; }(),
         3},
        {"empty IP: not tested", "", ScriptedAnswer::Packet(0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.Script(1000, c.answer);
        // The server's list keeps growing over the cases, so the tries are counted as a
        // difference.
        const size_t before = m_server.RequestsFor(1000).size();
        EXPECT_EQ(Main().TestKisNet(c.ip, std::to_string(m_server.Port())), -1);
        EXPECT_EQ(m_server.RequestsFor(1000).size() - before, c.tries);
        EXPECT_EQ(Calls().Count(), 0u);   // the speed test never calls back
    }
}

TEST_F(KnsRanking, RealSortPicksTheFastestAndLeavesOutARefusingServer) {
    // Three real servers: one answers after 80 ms, one with result 9, one at once. The refusing
    // one gets no entry, although it replies quickly.
    StandInServer slow, refusing, fast;
    ScriptedAnswer late = ScriptedAnswer::Packet(0);
    late.delayMs = 80;
    slow.Script(1000, late);
    refusing.Script(1000, ScriptedAnswer::Packet(9));
    fast.Script(1000, ScriptedAnswer::Packet(0));
    MainNetWork& main = Main();
    main.StoreLoginReply("S", L"u", "u", "10.0.0.8");
    main.SetKnsRows({kOwnRow, Server(std::to_string(slow.Port())), Server(std::to_string(refusing.Port())),
                     Server(std::to_string(fast.Port()))});
    ASSERT_EQ(main.SortKnsSrvList(), 0);
    EXPECT_EQ(KnsPort(main), fast.Port());
    using Entries = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(FileEntries(), (Entries{{"10.0.0.8", std::to_string(fast.Port())},
                                      {"10.0.0.8", std::to_string(slow.Port())}}));
}

TEST_F(KnsRanking, OwnAddressReplyPutsTheFirstRowsAddressAtTheHeadOfTheServerRows) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        size_t requests;
        std::string clientIp;   // empty: nothing changes
        // The result that the callback has to carry. Without a value no callback may come, so an
        // empty list and a refusal by the server both pass in silence.
        std::optional<int> failure;
    };
    const Case cases[] = {
        {"two rows", ScriptedAnswer::Compressed("<ROOT><ITEM><IP>10.1.2.3</IP></ITEM><ITEM><IP>10.4.4.4</IP></ITEM></ROOT>"),
         1, "10.1.2.3", std::nullopt},
        {"no rows", ScriptedAnswer::Compressed("<ROOT/>"), 1, "", std::nullopt},
        {"result code", ScriptedAnswer::Packet(4, ZlibCompress("<ROOT><ITEM><IP>1.1.1.1</IP></ITEM></ROOT>")), 1, "",
         std::nullopt},
        {"body that does not inflate", ScriptedAnswer::Packet(0, "junk"), 1, "", kResultBadReplyBody},
        {"server closes", ScriptedAnswer::CloseWithoutReply(), 3, "", kResultNetworkFailed},
    };
    MainNetWork& main = Main();
    const XmlRowSet earlierKns{Server("7001")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calls().Reset();
        // Every case starts from the same known state. Otherwise the rows set by a successful case
        // would hide that a later one changed something.
        main.SetClientIP("");
        main.SetKnsRows(earlierKns);
        main.SetKisRows({});
        m_server.Script(2010, c.answer);
        const size_t before = m_server.RequestsFor(2010).size();

        main.GetClientIP222();
        auto requests = m_server.RequestsFor(2010);
        ASSERT_EQ(requests.size() - before, c.requests);
        EXPECT_EQ(requests.back().headerBytes, BuildPacket(2010));
        EXPECT_EQ(main.GetClientIP(), c.clientIp);
        if (c.clientIp.empty()) {
            EXPECT_EQ(main.GetKnsRows(), earlierKns);
            EXPECT_TRUE(main.GetKisRows().empty());
        } else {
            EXPECT_EQ(main.GetKnsRows(), XmlRowSet{kOwnRow});
            EXPECT_EQ(main.GetKisRows(), XmlRowSet{kOwnRow});
        }
        if (c.failure) {
            ASSERT_EQ(Calls().Count(), 1u);   // already there: it runs on the caller's thread
            EXPECT_EQ(Calls().Calls()[0].event, 2010);
            EXPECT_EQ(Calls().Calls()[0].result, *c.failure);
            EXPECT_FALSE(Calls().Calls()[0].hadData);
        } else {
            EXPECT_EQ(Calls().Count(), 0u);
        }
    }
}

TEST_F(KnsRanking, OwnAddressWithoutAKmsServerReportsNetworkFailure) {
    // The configuration names only KIS, so the request has no server to go to. The result is the
    // same as for a broken connection, but nothing was opened.
    ConfigureServers({"KIS"});
    Main().GetClientIP222();
    ASSERT_EQ(Calls().Count(), 1u);
    EXPECT_EQ(Calls().Calls()[0].event, 2010);
    EXPECT_EQ(Calls().Calls()[0].result, kResultNetworkFailed);
    EXPECT_EQ(m_server.ConnectionCount(), 0);
}
