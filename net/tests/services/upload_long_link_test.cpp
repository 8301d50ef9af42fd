// The upload service's long link against the stand-in server: pushed packets, a lost
// link, and closing and reopening it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/result_codes.h"
#include "services/upload_fixture.h"

using namespace testing_support;
using Clock = std::chrono::steady_clock;

// Covers the connection that stays open so the server can push packets at any time. Open() makes
// it and waits for the server's side, after which a test pushes packets, drops the connection or
// closes it, and then reads the recorded callbacks. A link lost from outside is reported as event
// 70001, while one closed by the program is not reported. After either end the same service can
// open a new link.
class UploadLongLink : public UploadServiceTest {
protected:
    // Opens the link and waits until the server holds its connection.
    void Open() {
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_EQ(Upload().CreateUpLoadLongLink(), 0);
        ASSERT_TRUE(WaitForOpenConnections(1));
    }
    // Waits until n links are open and, in all, at least accepted links were made (so a
    // dropped link still winding down is not taken for its successor).
    bool WaitForOpenConnections(int n, int accepted = 0) {
        return testing_support::WaitUntil(
            [&] { return m_server.OpenConnectionCount() == n && m_server.ConnectionCount() >= accepted; });
    }
    static ScriptedPacket Pushed(uint16_t command, std::string body, int16_t result = 0) {
        return ScriptedPacket{command, result, std::move(body), 0};
    }
    // Row replies travel zlib-compressed, so a test that wants an unreadable body passes plain
    // text to Pushed instead.
    static std::string Rows(const std::string& rows) {
        return ZlibCompress("<?xml version=\"1.0\"?><ROOT>" + rows + "</ROOT>");
    }
};

TEST_F(UploadLongLink, CannotOpenWithoutCallbackServerOrConnection) {
    struct Case { const char* name; bool callback; std::vector<std::string> servers; bool closedPort; bool event4; };
    const Case cases[] = {
        {"no callback", false, {"KUS"}, false, false},
        {"no upload server", true, {"KMS"}, false, true},
        {"nobody listens", true, {"KUS"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.closedPort) {
            // A second server is started only to obtain a port and then stopped, so that nobody
            // listens there; the port is read while it still runs.
            StandInServer gone;
            const uint16_t port = gone.Port();
            gone.Stop();
            WriteConfig(c.servers, "127.0.0.1", port);
        } else {
            ConfigureServers(c.servers);
        }
        Restart();
        ResetEvents();
        // This has to follow Restart, because Upload() installs the recording callback on each
        // service it creates.
        if (!c.callback) Upload().SetCallBackFunc(nullptr);
        EXPECT_EQ(Upload().CreateUpLoadLongLink(), -1);
        if (c.event4) {
            ASSERT_EQ(Calls().Count(), 1u);
            EXPECT_EQ(Events().at(0).event, 4);
            EXPECT_EQ(Events().at(0).result, kResultNetworkFailed);
        } else {
            EXPECT_EQ(Calls().Count(), 0u);
        }
    }
    EXPECT_EQ(m_server.ConnectionCount(), 0);
}

TEST_F(UploadLongLink, PushedPacketsReachTheCallback) {
    Open();
    // Pushed grants carry just the last row's id as one 32-bit value, hence count 4 below, not the
    // 40 of a requested grant.
    m_server.Push(Pushed(6201, Rows("<ITEM><UPLOADID>11</UPLOADID></ITEM><ITEM><UPLOADID>12</UPLOADID></ITEM>")));
    m_server.Push(Pushed(6202, Rows(ResultRowsXml(3, "http://store/3.wmv"))));
    m_server.Push(Pushed(6202, Rows("")));
    m_server.Push(Pushed(6202, "not compressed"));
    m_server.Push(Pushed(7777, "dropped"));
    m_server.Push(Pushed(6299, "", -2));
    // Six packets are pushed but five callbacks expected. They arrive in order, so if 7777 were
    // reported it would take the fifth place and the check for 6299 would fail.
    ASSERT_TRUE(Calls().WaitFor(5));

    std::vector<UploadEvent> events = Events();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].event, 6201);
    EXPECT_EQ(events[0].count, 4);
    EXPECT_EQ(events[0].ints, std::vector<int32_t>{12});
    EXPECT_EQ(Upload().LastUploadID(), 12);
    EXPECT_EQ(events[1].event, 6202);
    ASSERT_EQ(events[1].items.size(), 1u);
    EXPECT_EQ(events[1].items[0].URL, L"http://store/3.wmv");
    EXPECT_GT(events[1].count, 0);
    // An empty row list is still a success with a data pointer to an empty vector; a body that
    // cannot be inflated has no data at all.
    EXPECT_TRUE(events[2].hadData);
    EXPECT_TRUE(events[2].items.empty());
    EXPECT_EQ(events[2].count, 0);
    EXPECT_EQ(events[3].result, kResultBadReplyBody);
    EXPECT_FALSE(events[3].hadData);
    // A packet without body carries the current resume record's block.
    EXPECT_EQ(events[4].event, 6299);
    EXPECT_EQ(events[4].result, -2);
    // No transfer has run on this service, so the current record's block is 0.
    EXPECT_EQ(events[4].ints, std::vector<int32_t>{0});
}

TEST_F(UploadLongLink, AnOrderlyCloseIsReportedOnceInsteadOfSpinning) {
    Open();
    m_server.DropConnections();
    ASSERT_TRUE(WaitForEvent(70001));
    // A read on a closed connection returns at once each time, so a loop that went on reading
    // would pile up reports during this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(Calls().Count(), 1u);
    EXPECT_EQ(Events().at(0).result, kResultNetworkFailed);
    EXPECT_FALSE(Events().at(0).hadData);

    // The link can be made again, and it carries pushed packets again.
    ResetEvents();
    Open();
    // This counts connections ever accepted: the lost one and its successor.
    EXPECT_EQ(m_server.ConnectionCount(), 2);
    m_server.Push(Pushed(6201, Rows("<ITEM><UPLOADID>4</UPLOADID></ITEM>")));
    ASSERT_TRUE(WaitForEvent(6201));
}

TEST_F(UploadLongLink, AResetIsReportedWithItsWinsockNumberAndThenAsALostLink) {
    Open();
    // The argument asks for a reset instead of an orderly close. The socket error then comes
    // first, as event 0 with 10054, and the lost-link event second.
    m_server.DropConnections(true);
    ASSERT_TRUE(WaitForEvent(70001));
    std::vector<UploadEvent> events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, 0);
    EXPECT_EQ(events[0].result, 10054);
    EXPECT_EQ(events[1].event, 70001);
}

TEST_F(UploadLongLink, ClosingWakesTheBlockedReadAndReportsNothing) {
    Open();
    const auto start = Clock::now();
    Upload().CloseUpLoadLongLink();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));   // the link thread's one-second stop, with room
    EXPECT_TRUE(WaitForOpenConnections(0));
    // Leaves time for a late report from the link's thread, which would break the count of 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(Calls().Count(), 0u);
    Open();   // and it opens again
}

TEST_F(UploadLongLink, ARunningLinkIsNotOpenedTwice) {
    Open();
    // A second call while the link runs succeeds without connecting again, so the server still
    // counts one connection.
    EXPECT_EQ(Upload().CreateUpLoadLongLink(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(m_server.ConnectionCount(), 1);
}

namespace {

// A program that reconnects from inside its lost-link report.
std::atomic<UploadNetWork*> g_reconnecting{nullptr};
// Starts at 1 so that a later 0 proves the callback ran and its reconnect succeeded.
std::atomic<int> g_reconnectResult{1};

// Reconnects before it records the event, so once WaitForEvent(70001) returns, g_reconnectResult
// is already set.
int ReconnectOnLoss(void* data, int count, int event, int result) {
    if (event == 70001) g_reconnectResult = g_reconnecting.load()->CreateUpLoadLongLink();
    return CallbackRecorder::Callback(data, count, event, result);
}

}  // namespace

TEST_F(UploadLongLink, TheLostLinkReportMayReopenTheLink) {
    Upload().SetCallBackFunc(&ReconnectOnLoss);
    // Set before the link opens, since the callback uses the pointer without testing it.
    g_reconnecting = &Upload();
    Open();
    m_server.DropConnections();
    ASSERT_TRUE(WaitForEvent(70001));
    // One open connection alone could still be the dropped link; a total of 2 proves the successor
    // was accepted.
    ASSERT_TRUE(WaitForOpenConnections(1, 2));
    EXPECT_EQ(g_reconnectResult, 0);
    m_server.Push(Pushed(6201, Rows("<ITEM><UPLOADID>9</UPLOADID></ITEM>")));
    ASSERT_TRUE(WaitForEvent(6201));
    // The service is destroyed before the pointer is cleared, so a report made while it shuts down
    // still finds a valid pointer.
    m_upload.reset();
    g_reconnecting = nullptr;
}
