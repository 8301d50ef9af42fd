// The update service's version requests, asynchronous and synchronous.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/result_codes.h"
#include "services/update_fixture.h"

using namespace testing_support;

// Asks the scripted server for scene and software versions and checks the request bodies, the
// reported version and the code for each kind of failure. The asynchronous calls return 0 and
// answer later through the callback, so tests wait for it before reading events. The synchronous
// call gives its code as the return value and the version through a pointer, without a callback.
// The two forms report some failures with different codes, which the case tables set out.
class UpdateVersions : public UpdateServiceTest {};

namespace {

// An empty list still gives a well-formed document, just without rows, which is how the no-rows
// cases are made. The field is VERNO for scenes and VER for software.
std::string VersionRows(const char* field, const std::vector<std::string>& values) {
    std::string xml = "<?xml version=\"1.0\"?><ROOT>";
    for (const std::string& v : values) xml += std::string("<ITEM><") + field + ">" + v + "</" + field + "></ITEM>";
    return xml + "</ROOT>";
}

}  // namespace

TEST_F(UpdateVersions, RequestsCarryTheirFieldsAndReportTheLastRowsVersion) {
    // Two rows are sent so that the choice shows: the version reported is 2.5, from the last row,
    // not 1.0.
    m_server.Script(5605, ScriptedAnswer::Compressed(VersionRows("VERNO", {"1.0", "2.5"})));
    m_server.Script(5607, ScriptedAnswer::Compressed(VersionRows("VER", {"3.1"}), Compression::Gzip));
    ASSERT_EQ(Update().GetSceneVersion(1, 42, 3), 0);
    // Waiting here before the second request fixes the order of the events, so index 0 is surely
    // the scene version.
    ASSERT_TRUE(Calls().WaitFor(1));
    ASSERT_EQ(Update().GetSoftVersion(6, L"2.0\u00e4"), 0);
    ASSERT_TRUE(Calls().WaitFor(2));

    EXPECT_EQ(BodiesFor(5605).at(0), "<?xml version=\"1.0\"?>\n<NewDataSet><T_MusicList><SessionId/>"
                                     "<downtype>1</downtype><sceneid>42</sceneid><fileext>3</fileext>"
                                     "</T_MusicList></NewDataSet>\n");
    EXPECT_EQ(BodiesFor(5607).at(0), XmlBody("<DEVTYPE>6</DEVTYPE><VER>2.0&#xE4;</VER>"));
    std::vector<UpdateEvent> events = Events();
    EXPECT_EQ(events[0].event, 5605);
    EXPECT_EQ(events[0].version, L"2.5");
    EXPECT_EQ(events[1].event, 5608);   // the software version answers as 5608
    EXPECT_EQ(events[1].version, L"3.1");
}

TEST_F(UpdateVersions, FailuresReachTheCallbackWithTheirCodes) {
    struct Case { const char* name; ScriptedAnswer answer; int result; };
    // The callback tells an unreadable body from a readable one without rows, and a refusal keeps
    // the server's own -12.
    const Case cases[] = {
        {"refused", ScriptedAnswer::Packet(-12), -12},
        {"not compressed", ScriptedAnswer::Packet(0, "<ROOT/>"), kResultBadReplyBody},
        {"no rows", ScriptedAnswer::Compressed(VersionRows("VER", {})), kResultNoRows},
        {"server closes", ScriptedAnswer::CloseWithoutReply(), kResultNetworkFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetEvents();
        m_server.Script(5607, c.answer);
        ASSERT_EQ(Update().GetSoftVersion(6, L"1"), 0);
        ASSERT_TRUE(Calls().WaitFor(1));
        EXPECT_EQ(Events().at(0).event, 5608);
        EXPECT_EQ(Events().at(0).result, c.result);
        EXPECT_FALSE(Events().at(0).hadData);
    }
}

TEST_F(UpdateVersions, TheSynchronousVersionReturnsItsResultOnTheCallersThread) {
    struct Case { const char* name; std::optional<ScriptedAnswer> answer; int result; std::wstring version; };
    // A refusal or a lost connection empties the version, while an answer without rows or one that
    // cannot be read leaves it as it was. Both of those return -1 here, where the callback form
    // has a separate code for each.
    const Case cases[] = {
        {"answered", ScriptedAnswer::Compressed(VersionRows("VER", {"1", "4.2"})), 0, L"4.2"},
        {"refused", ScriptedAnswer::Packet(-12), -12, L""},
        {"no rows", ScriptedAnswer::Compressed(VersionRows("VER", {})), -1, L"old"},
        {"not compressed", ScriptedAnswer::Packet(0, "x"), -1, L"old"},
        {"server closes", ScriptedAnswer::CloseWithoutReply(), kResultNetworkFailed, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.Script(5607, *c.answer);
        // The preset text makes a version left alone distinguishable from one that was emptied.
        std::wstring version = L"old";
        EXPECT_EQ(Update().SynGetSoftVersion(6, L"1", &version), c.result);
        EXPECT_EQ(version, c.version);
    }
    EXPECT_EQ(Calls().Count(), 0u);
}

TEST_F(UpdateVersions, WithoutServerNothingIsSent) {
    struct Case { const char* name; bool config; std::vector<std::string> servers; int synResult; bool event; };
    // Without a configuration there is no address, so the synchronous call gives -1 and the
    // asynchronous one stays silent. With a port but no IP there is an address that cannot be
    // reached, which counts as a network failure and is reported.
    const Case cases[] = {
        {"no config.ini: no address", false, {}, -1, false},
        {"no SUSSrv_ip: an address without IP", true, {"KMS"}, kResultNetworkFailed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseServers(c.servers);
        if (!c.config) std::filesystem::remove("config.ini");
        else WriteConfig({}, m_server.IP(), m_server.Port(), "SUSSrv_port = " + std::to_string(m_server.Port()) + "\n");
        ResetEvents();
        std::wstring version;
        EXPECT_EQ(Update().SynGetSoftVersion(6, L"1", &version), c.synResult);
        // The return value is 0 even when no callback will follow, so a caller cannot take it as a
        // promise of an event.
        ASSERT_EQ(Update().GetSoftVersion(6, L"1"), 0);
        if (c.event) {
            ASSERT_TRUE(Calls().WaitFor(1));
            EXPECT_EQ(Events().at(0).result, kResultNetworkFailed);
        } else {
            // An absent call cannot be waited for, so the test allows a short time in which a
            // wrong one would arrive.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            EXPECT_EQ(Calls().Count(), 0u);
        }
    }
    EXPECT_EQ(m_server.ConnectionCount(), 0);
}
