/*
 * Sends record sets through the generic calls KisPublicFun and KpsPublicFun and checks which
 * server gets the request, what body it carries and what the callback hands back. A test fills an
 * ICParsePacket, sets its command and waits for the callback, mostly through SendAndWait. Answers
 * are scripted by command, in m_server or in further StandInServer objects entered in config.ini.
 * Tests that change the configuration do so before they first use Main(). The login commands and
 * the server list also change the state of the service, which their tests read back from Main().
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/result_codes.h"
#include "core/xml_rows.h"
#include "karvonet/parse_packet.h"
#include "main/parse_packet_impl.h"
#include "support/gbk_text.h"
#include "support/main_service_fixture.h"
#include "karvo/testing/temp_folder.h"

using namespace testing_support;

namespace {

// What a callback saw of the record set it was handed: rows of the asked fields.
struct SeenRecords {
    int rowCount = 0;
    // The values in the order GetListHeader gives them; the cases below expect -1 for all three
    // when the reply has no list header.
    int first = 0, second = 0, third = 0;
    std::vector<std::vector<std::string>> rows;
};

// The decoder runs inside the callback and copies the rows out, so the tests never touch the
// record set later. The field list is captured by value because the decoder outlives this call.
CallbackRecorder::Decoder RecordSetDecoder(std::vector<std::string> fields) {
    return [fields](void* data, int, int, int) -> std::any {
        if (!data) return {};
        auto* records = static_cast<ICParsePacket*>(data);
        SeenRecords seen;
        seen.rowCount = records->GetRowCount();
        records->GetListHeader(&seen.first, &seen.second, &seen.third);
        // Record set rows are numbered from 1, while seen.rows starts at 0 like any vector.
        for (int row = 1; row <= seen.rowCount; ++row) {
            std::vector<std::string> values;
            for (const std::string& field : fields) {
                char out[200];
                records->GetValue(field.c_str(), out, static_cast<unsigned>(row));
                values.push_back(out);
            }
            seen.rows.push_back(values);
        }
        return seen;
    };
}

// A record set as a program fills it: released by the caller through the factory.
struct ProgramRecords {
    explicit ProgramRecords(bool wide = false) : records(ICParsePacket::CreateInstance(wide)) {}
    ~ProgramRecords() { ICParsePacket::ReleaseInstance(records); }
    // Lets a test write records->SetCmd(...) on the wrapper; the bare pointer is still needed for
    // SendAndWait.
    ICParsePacket* operator->() { return records; }
    ICParsePacket* records;
};

}  // namespace

class GenericChannel : public MainServiceTest {
protected:
    // Sends one record set and waits for its callback; the call.
    RecordedCall SendAndWait(ICParsePacket* records, bool kps = false) {
        // Read before sending, since a quick callback would otherwise be counted already and the
        // wait would ask for one too many. Counting on from here lets a test send again without a
        // reset.
        const size_t before = Calls().Count();
        MainNetWork& main = Main();
        // 0 is expected even in the tests of failing exchanges: those failures come through the
        // callback, not the return value.
        EXPECT_EQ(kps ? main.KpsPublicFun(records) : main.KisPublicFun(records), 0);
        EXPECT_TRUE(Calls().WaitFor(before + 1));
        // The last call belongs to this request because the tests send one at a time.
        return Calls().Calls().back();
    }

    // Adds servers of their own to config.ini, after ConfigureServers.
    void AddServer(const char* name, const StandInServer& server) {
        // Appending keeps the entries that ConfigureServers wrote. The name is the key prefix, so
        // "KPS" gives KPSSrv_ip and KPSSrv_port. The temporary stream closes at the end of the
        // statement, so the file is complete when the service reads it.
        std::ofstream("config.ini", std::ios::app)
            << name << "Srv_ip = 127.0.0.1\n" << name << "Srv_port = " << server.Port() << "\n";
    }
};

TEST_F(GenericChannel, ProfileSaveGoesToTheKpsServerEvenWhenReleasedAtOnce) {
    StandInServer kps;
    ConfigureServers({"KMS", "KIS"});
    AddServer("KPS", kps);
    kps.Script(6315, ScriptedAnswer::Packet(0));

    ICParsePacket* records = ICParsePacket::CreateInstance(false);
    records->SetNodeName("ROOT", "ITEM");
    records->SetValue("USERID", "12");
    records->SetValue("EMAIL", "x");
    records->AddRow();
    records->SetCmd(6315);
    // Must take its own copy before it returns, because the record set is released on the next
    // line while the request may still be under way.
    ASSERT_EQ(Main().KpsPublicFun(records), 0);
    ICParsePacket::ReleaseInstance(records);   // as the lobby does, before the request ends

    ASSERT_TRUE(Calls().WaitFor(1));
    RecordedCall call = Calls().Calls()[0];
    EXPECT_EQ(call.event, 6315);
    EXPECT_EQ(call.result, 0);
    ASSERT_EQ(kps.RequestsFor(6315).size(), 1u);
    // EMAIL comes first although it was set second: the body does not follow the order of the
    // SetValue calls.
    EXPECT_EQ(kps.RequestsFor(6315)[0].body, XmlBody("<EMAIL>x</EMAIL><USERID>12</USERID>"));
    // KMS and KIS both point at m_server, so a request sent to either of them by mistake would be
    // counted here.
    EXPECT_EQ(m_server.Requests().size(), 0u);
}

TEST_F(GenericChannel, BodyCarriesTheCompletedRowsUpToTheRowCount) {
    m_server.ScriptDefault(ScriptedAnswer::Packet(0));
    struct Case {
        const char* name;
        uint16_t command;
        bool wide;
        int rows;             // completed rows: {USERID 12, EMAIL x}, then {NAME 歌}
        int rowCount;         // 0 leaves the record set's default
        std::string body;
    };
    // Rows are merged into one ITEM: with count 2 the NAME of the second row follows the fields of
    // the first, and with count 1 it is left out. No rows under the default count still give a
    // document with an empty ITEM, whereas a count of 0 or the wide kind's -1 gives no body at
    // all.
    const Case cases[] = {
        {"one row, default count", 3001, false, 1, 0, XmlBody("<EMAIL>x</EMAIL><USERID>12</USERID>")},
        {"two rows share the one item", 3002, false, 2, 2,
         XmlBody("<EMAIL>x</EMAIL><USERID>12</USERID><NAME>&#x6B4C;</NAME>")},
        {"count below the rows", 3003, false, 2, 1, XmlBody("<EMAIL>x</EMAIL><USERID>12</USERID>")},
        {"no completed row", 3004, false, 0, 0, "<?xml version=\"1.0\"?>\n<ROOT><ITEM/></ROOT>\n"},
        {"count zero", 3005, false, 1, -100, ""},
        {"wide kind keeps its default -1", 3006, true, 1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRecords records(c.wide);
        records->SetNodeName("ROOT", "ITEM");
        if (c.rows >= 1) {
            records->SetValue("USERID", "12");
            records->SetValue("EMAIL", "x");
            records->AddRow();
        }
        if (c.rows >= 2) {
            // The name goes in as GBK bytes and has to leave as the character reference &#x6B4C;.
            records->SetValue("NAME", Gbk(L"歌").c_str());
            records->AddRow();
        }
        // 0 already means "leave the default", so -100 marks the case that really calls
        // SetRowCount(0).
        if (c.rowCount != 0) records->SetRowCount(c.rowCount == -100 ? 0 : c.rowCount);
        records->SetCmd(c.command);
        RecordedCall call = SendAndWait(records.records);
        EXPECT_EQ(call.event, c.command);
        auto requests = m_server.RequestsFor(c.command);
        // Exactly one, because each case has a command of its own and the server still holds the
        // requests of earlier cases.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].body, c.body);
        EXPECT_EQ(requests[0].header.bodyLength, c.body.size());
        EXPECT_EQ(requests[0].header.result, 0);
    }
}

TEST_F(GenericChannel, EachSlotSendsToItsServer) {
    StandInServer kms, kps;
    // Gives each slot a different server, KIS keeping m_server, so that the place where a request
    // arrives shows the slot that was chosen.
    ConfigureServers({"KIS"});
    AddServer("KMS", kms);
    AddServer("KPS", kps);
    for (StandInServer* server : {&m_server, &kms, &kps}) server->ScriptDefault(ScriptedAnswer::Packet(0));
    struct Case { uint16_t command; bool kps; StandInServer* server; };
    // KisPublicFun sends 2010 and 2011 to KMS and their neighbours 2008 and 2012 to KIS.
    // KpsPublicFun goes to KPS whatever the command, even for 2010, and 6315 reaches KIS when sent
    // by KisPublicFun: the call decides on KPS, not the command.
    const Case cases[] = {
        {2010, false, &kms}, {2011, false, &kms}, {2012, false, &m_server}, {2008, false, &m_server},
        {6315, false, &m_server}, {2010, true, &kps}, {6314, true, &kps},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + (c.kps ? " by KpsPublicFun" : " by KisPublicFun"));
        ProgramRecords records;
        records->SetCmd(c.command);
        // Compares with the count before sending, so the check holds even if the server has seen
        // the command already.
        const size_t before = c.server->RequestsFor(c.command).size();
        SendAndWait(records.records, c.kps);
        EXPECT_EQ(c.server->RequestsFor(c.command).size(), before + 1);
    }
    // One request per case over all three servers, so none was also sent to a second server.
    EXPECT_EQ(m_server.Requests().size() + kms.Requests().size() + kps.Requests().size(), std::size(cases));
}

TEST_F(GenericChannel, FailedRepliesReachTheCallerWithoutData) {
    struct Case {
        const char* name;
        uint16_t command;
        ScriptedAnswer answer;
        // Kept apart from command because the callback reports the command of the reply: 3010
        // answered as 3011 arrives as event 3011.
        int event;
        int result;
    };
    // A code other than 0 is reported before the body is looked at, so the valid rows sent with -7
    // are dropped. With code 0 the body matters: a login without one has its own result, and the
    // lists 2549 and 2578 need a full header followed by compressed rows.
    const Case cases[] = {
        {"server code, body ignored", 6315, ScriptedAnswer::Packet(-7, ZlibCompress("<ROOT><ITEM/></ROOT>")), 6315, -7},
        {"server code on another command", 3010, ScriptedAnswer::Packet(12, "", uint16_t{3011}), 3011, 12},
        {"login without body", 1001, ScriptedAnswer::Packet(0), 1001, kResultNoLoginBody},
        {"list reply without body", 2549, ScriptedAnswer::Packet(0), 2549, kResultBadReplyBody},
        {"list reply shorter than its header", 2549, ScriptedAnswer::Packet(0, std::string(11, '\1')), 2549,
         kResultBadReplyBody},
        {"list reply not compressed", 2578,
         ScriptedAnswer::Compressed("<ROOT/>", Compression::None, 0, ListHeader(1, 1, 1)), 2578,
         kResultBadReplyBody},
        {"reply not compressed", 6314, ScriptedAnswer::Packet(0, "<ROOT><ITEM><A>1</A></ITEM></ROOT>"), 6314,
         kResultBadReplyBody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.Script(c.command, c.answer);
        ProgramRecords records;
        records->SetCmd(c.command);
        RecordedCall call = SendAndWait(records.records);
        EXPECT_FALSE(call.hadData);
        EXPECT_EQ(call.count, 0);
        EXPECT_EQ(call.event, c.event);
        EXPECT_EQ(call.result, c.result);
    }
}

TEST_F(GenericChannel, ReplyRowsComeBackInARecordSetWithChineseIntact) {
    Calls().SetDecoder(RecordSetDecoder({"A", "B"}));
    const std::string rowsXml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ROOT><ITEM><A>1</A><B>\xE6\xAD\x8C\xE6\x89\x8B</B></ITEM>"
        "<ITEM><A>2</A><B>b</B></ITEM></ROOT>";
    // The reply is UTF-8, but values come back from the record set as GBK, so B of the first row
    // is expected in that encoding.
    const std::vector<std::vector<std::string>> rows = {{"1", Gbk(L"歌手")}, {"2", "b"}};
    struct Case {
        const char* name;
        uint16_t command;
        ScriptedAnswer answer;
        int count;
        std::vector<std::vector<std::string>> rows;
        int first, second, third;
    };
    // The count means different things. For plain replies it is the length of the unpacked text;
    // for the lists it is the number of rows, 0 for the empty one and not 7, the length of
    // "<ROOT/>". A reply without a body still hands over a record set, with no rows. ListHeader(5,
    // 6, 7) is read back as 5, 7, 6.
    const Case cases[] = {
        {"no body", 6315, ScriptedAnswer::Packet(0), 0, {}, -1, -1, -1},
        {"zlib rows: count is the text length", 6314, ScriptedAnswer::Compressed(rowsXml), int(rowsXml.size()), rows,
         -1, -1, -1},
        {"gzip rows", 3020, ScriptedAnswer::Compressed(rowsXml, Compression::Gzip), int(rowsXml.size()), rows, -1, -1,
         -1},
        {"album list: count is the rows, header first, third, second", 2549,
         ScriptedAnswer::Compressed(rowsXml, Compression::Zlib, 0, ListHeader(5, 6, 7)), 2, rows, 5, 7, 6},
        {"other list", 2578, ScriptedAnswer::Compressed("<ROOT/>", Compression::Zlib, 0, ListHeader(1, 2, 3)), 0, {},
         1, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.Script(c.command, c.answer);
        ProgramRecords records;
        records->SetCmd(c.command);
        RecordedCall call = SendAndWait(records.records);
        EXPECT_EQ(call.event, c.command);
        EXPECT_EQ(call.result, 0);
        EXPECT_EQ(call.count, c.count);
        // Stops here on a null callback, since the cast below would throw on an empty any.
        ASSERT_TRUE(call.hadData);
        const auto& seen = std::any_cast<const SeenRecords&>(call.data);
        EXPECT_EQ(seen.rowCount, static_cast<int>(c.rows.size()));
        EXPECT_EQ(seen.rows, c.rows);
        EXPECT_EQ(seen.first, c.first);
        EXPECT_EQ(seen.second, c.second);
        EXPECT_EQ(seen.third, c.third);
    }
}

TEST_F(GenericChannel, LoginRowsSetTheSessionFromTheLastRowAndReachTheCaller) {
    Calls().SetDecoder(RecordSetDecoder({"SESSIONID"}));
    // Both commands count as logins. The second row carries the command in its session id, S1001
    // and then S2576, so the second pass cannot succeed on a session left by the first.
    for (uint16_t command : {uint16_t{1001}, uint16_t{2576}}) {
        SCOPED_TRACE(command);
        m_server.Script(command, ScriptedAnswer::Compressed(
                                     "<ROOT><ITEM><SESSIONID>S1</SESSIONID><USERID>u1</USERID></ITEM>"
                                     "<ITEM><SESSIONID>S" + std::to_string(command) +
                                     "</SESSIONID><USERID>\xE5\xB0\x8F\xE6\x98\x8E</USERID></ITEM></ROOT>"));
        ProgramRecords records;
        records->SetCmd(command);
        RecordedCall call = SendAndWait(records.records);
        EXPECT_EQ(call.result, 0);
        // The caller still gets both rows, although the session is taken from the last one alone.
        EXPECT_EQ(std::any_cast<const SeenRecords&>(call.data).rowCount, 2);
        EXPECT_EQ(Main().SessionIDText(), "S" + std::to_string(command));
        EXPECT_EQ(Main().UserIDText(), L"小明");
        std::string ansi;
        Main().GetUserIDAnsi(ansi);
        EXPECT_EQ(ansi, Gbk(L"小明"));
    }
}

TEST_F(GenericChannel, ServerListFollowsTheOwnAddressAndSetsTheServers) {
    m_server.Script(2010, ScriptedAnswer::Compressed(
                              "<ROOT><ITEM><IP>10.1.2.3</IP></ITEM><ITEM><IP>10.9.9.9</IP></ITEM></ROOT>"));
    // SERVTYPE 3, 2 and 8 set the KNS, KIS and KPS addresses. Type 3 comes twice and the later row
    // wins, so KNS ends at port 7002. The row of type 4 must not move KDS, which keeps the port of
    // m_server.
    m_server.Script(2009, ScriptedAnswer::Compressed(
                              "<ROOT>"
                              "<ITEM><SERVTYPE>3</SERVTYPE><IP>127.0.0.1</IP><PORT>7001</PORT></ITEM>"
                              "<ITEM><SERVTYPE>3</SERVTYPE><IP>127.0.0.1</IP><PORT>7002</PORT></ITEM>"
                              "<ITEM><SERVTYPE>2</SERVTYPE><IP>127.0.0.1</IP><PORT>7003</PORT></ITEM>"
                              "<ITEM><SERVTYPE>8</SERVTYPE><IP>127.0.0.1</IP><PORT>7004</PORT></ITEM>"
                              "<ITEM><SERVTYPE>4</SERVTYPE><IP>127.0.0.1</IP><PORT>7005</PORT></ITEM>"
                              "</ROOT>"));
    ProgramRecords records;
    records->SetCmd(2009);
    RecordedCall call = SendAndWait(records.records);
    // The rows are used inside the service and not handed over; the caller learns only that the
    // list has arrived.
    EXPECT_FALSE(call.hadData);
    EXPECT_EQ(call.count, 0);
    EXPECT_EQ(call.event, 2009);
    EXPECT_EQ(call.result, 0);

    auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header.command, 2010);   // asked first, on the caller's thread
    EXPECT_EQ(requests[0].body, "");
    EXPECT_EQ(requests[1].header.command, 2009);

    MainNetWork& main = Main();
    EXPECT_EQ(main.GetClientIP(), "10.1.2.3");
    // sin_port is in network byte order, so it is converted before comparing.
    EXPECT_EQ(ntohs(main.GetServerAddress(ServerKind::KNS)->sin_port), 7002);
    EXPECT_EQ(ntohs(main.GetServerAddress(ServerKind::KIS)->sin_port), 7003);
    EXPECT_EQ(ntohs(main.GetServerAddress(ServerKind::KPS)->sin_port), 7004);
    EXPECT_EQ(ntohs(main.GetServerAddress(ServerKind::KDS)->sin_port), m_server.Port());
    // Each saved list opens with this row, which has the key CIP instead of IP and an empty port.
    // The servers follow it.
    const XmlRow own{{"CIP", "10.1.2.3"}, {"PORT", ""}};
    EXPECT_EQ(main.GetKisRows(), (XmlRowSet{own, {{"IP", "127.0.0.1"}, {"PORT", "7003"}}}));
    // The list keeps both KNS servers, 7001 and 7002, although only the last became the address in
    // use.
    const XmlRowSet knsRows{own, {{"IP", "127.0.0.1"}, {"PORT", "7001"}}, {{"IP", "127.0.0.1"}, {"PORT", "7002"}}};
    EXPECT_EQ(main.GetKnsRows(), knsRows);
    // Compared as exact text, so indentation, element order and the short form of the empty PORT
    // are all fixed by this test.
    EXPECT_EQ(FileText("zt71_kns.xml"),
              "<?xml version=\"1.0\"?>\n<ROOT>\n"
              "  <ITEM>\n    <CIP>10.1.2.3</CIP>\n    <PORT/>\n  </ITEM>\n"
              "  <ITEM>\n    <IP>127.0.0.1</IP>\n    <PORT>7001</PORT>\n  </ITEM>\n"
              "  <ITEM>\n    <IP>127.0.0.1</IP>\n    <PORT>7002</PORT>\n  </ITEM>\n"
              "</ROOT>\n");
}

TEST_F(GenericChannel, ServerListWithoutAKnsServerReportsNetworkFailure) {
    // KNS is left out here and the scripted list names only SERVTYPE 2, so neither source supplies
    // a KNS address.
    ConfigureServers({"KMS", "KIS"});
    m_server.Script(2010, ScriptedAnswer::Packet(3));   // no own address: the list is asked anyway
    m_server.Script(2009, ScriptedAnswer::Compressed(
                              "<ROOT><ITEM><SERVTYPE>2</SERVTYPE><IP>127.0.0.1</IP><PORT>7003</PORT></ITEM></ROOT>"));
    ProgramRecords records;
    records->SetCmd(2009);
    RecordedCall call = SendAndWait(records.records);
    EXPECT_EQ(call.event, 2009);
    EXPECT_EQ(call.result, kResultNetworkFailed);
    EXPECT_EQ(Calls().Count(), 1u);   // the refused own-address request calls nobody
    // The list file must not be written when the reply brings no KNS server.
    EXPECT_FALSE(std::filesystem::exists("zt71_kns.xml"));
}

TEST_F(GenericChannel, ExchangeFailuresCarryTheRequestCommand) {
    // Only KIS gets an address, so the commands bound for KPS and KMS have nowhere to go.
    ConfigureServers({"KIS"});
    m_server.Script(6400, ScriptedAnswer::CloseWithoutReply());
    struct Case { uint16_t command; bool kps; int result; size_t attempts; };
    const Case cases[] = {
        {6400, false, kResultNetworkFailed, 3},   // three tries, then the failure
        {6401, true, kResultNoServerAddress, 0},  // no KPS address
        {2011, false, kResultNoServerAddress, 0}, // no KMS address
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ProgramRecords records;
        records->SetCmd(c.command);
        RecordedCall call = SendAndWait(records.records, c.kps);
        EXPECT_FALSE(call.hadData);
        EXPECT_EQ(call.event, c.command);
        EXPECT_EQ(call.result, c.result);
        // m_server is the one server configured, so 0 attempts also shows that a request without
        // an address is not diverted to KIS.
        EXPECT_EQ(m_server.RequestsFor(c.command).size(), c.attempts);
    }
}

// A null record set is the one failure here told by the return value: -1 at once, with no
// connection and no callback to wait for.
TEST_F(GenericChannel, RefusesWhatItCannotCopy) {
    EXPECT_EQ(Main().KisPublicFun(nullptr), -1);
    EXPECT_EQ(Main().KpsPublicFun(nullptr), -1);
    EXPECT_EQ(m_server.ConnectionCount(), 0);
    EXPECT_EQ(Calls().Count(), 0u);
}
