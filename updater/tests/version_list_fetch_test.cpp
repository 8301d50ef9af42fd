/*
 * Checks how FetchVersionList turns update.cfg and an HTTP reply into all.list, or into a failure
 * that leaves no such file. The tests write a configuration where one is needed, script the reply
 * of a local server, run the fetch, and compare the returned ListFetchResult with the folder and
 * the requests the server recorded. A reply handler has to be set before the fetch begins, because
 * the fetch asks as soon as it has read the address.
 */
#include "core/version_list_fetch.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "karvo/testing/fifo_reader.h"
#include "support/updater_fixture.h"

namespace {

using namespace testing_support;
using updater::FetchVersionList;
using updater::ListFetchResult;

class VersionListFetchTest : public UpdaterFolderTest {
protected:
    ListFetchResult Fetch() {
        // Nothing raises this flag, so a result that comes through Fetch is not due to cancelling.
        std::atomic<bool> cancel{false};
        return FetchVersionList(m_paths, cancel);
    }
};

TEST_F(VersionListFetchTest, StoresExactlyTheAnnouncedListAndAsksForTheStarredAddress) {
    WriteFile("update.cfg", "address: *" + m_server.Url("/v.asp?client=2&x=*y") + "* the new server\r\n*p*\r\n*c*\r\n");
    std::string list(1205, 'L');
    // The frame is one byte with the number of digits, here 4, then the digits 1205, then that
    // many list bytes; what follows is dropped. The literal is split because "\x041205" would be
    // read as one long hex escape.
    m_server.Serve([&](const HttpRequestSeen&) { return HttpAnswer::Ok("\x04" "1205" + list + "after the list"); });

    EXPECT_EQ(Fetch(), ListFetchResult::Ready);
    EXPECT_EQ(ReadFile("all.list"), list);
    ASSERT_EQ(m_server.Requests().size(), 1u);
    EXPECT_EQ(m_server.Requests()[0].requestLine, "GET /v.asp?client=2&x=*y HTTP/1.1");
}

TEST_F(VersionListFetchTest, FailsWithoutLeavingAListWhenTheReplyIsNotAWholeList) {
    struct Case {
        const char* why;
        HttpAnswer answer;
    };
    std::string list(1205, 'L');
    HttpAnswer cut = HttpAnswer::Ok(FramedList(list));
    cut.sendBytes = 5 + 1000;   // the connection closes after 1000 of 1205 list bytes
    // The HTTP length matches what is sent, so only the 1205 in the frame shows that 205 bytes are
    // missing.
    cut.announcedLength = 5 + 1000;
    HttpAnswer lying = HttpAnswer::Ok(FramedList(list));
    lying.sendBytes = 5 + 1000;   // announces the whole reply, sends less
    HttpAnswer overCap = HttpAnswer::Ok("\x09" "999999999" + list);
    HttpAnswer hangUp;
    hangUp.action = HttpAnswer::Action::CloseWithoutReply;
    const Case cases[] = {
        {"cut short", cut},
        {"a lying length", lying},
        {"an error page", HttpAnswer::Ok("<html>busy</html>")},
        {"a length over the cap", overCap},
        {"404 with a framed body", HttpAnswer::Status(404, FramedList(list))},
        {"500 with a framed body", HttpAnswer::Status(500, FramedList(list))},
        {"an empty reply", HttpAnswer::Ok("")},
        {"no reply at all", hangUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        WriteConfig();
        // An old list must go too, or a failed fetch could be taken for a fresh one.
        WriteFile("all.list", "left from before");
        m_server.Serve([&](const HttpRequestSeen&) { return c.answer; });
        EXPECT_EQ(Fetch(), ListFetchResult::Failed);
        EXPECT_FALSE(Exists("all.list"));
    }
}

TEST_F(VersionListFetchTest, ReportsAMissingConfigurationWithoutAsking) {
    EXPECT_EQ(Fetch(), ListFetchResult::NoConfig);
    EXPECT_TRUE(m_server.Requests().empty());
    // A pipe in the configuration's place is no configuration, and nobody waits on it.
    ListFetchResult piped = ListFetchResult::Ready;
    EXPECT_TRUE(karvo::testing::ReturnsWithoutAWriter(m_paths.ConfigFile().string(), [&] { piped = Fetch(); }));
    // piped started as Ready, so NoConfig here proves that Fetch ran and came back.
    EXPECT_EQ(piped, ListFetchResult::NoConfig);
}

TEST_F(VersionListFetchTest, EndsAtOnceWhenCancelledWhileTheServiceHangs) {
    WriteConfig();
    m_server.Serve([](const HttpRequestSeen&) {
        HttpAnswer hang;
        hang.action = HttpAnswer::Action::Hang;
        return hang;
    });
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        // Cancelling waits for the request to arrive, so the fetch is stopped while waiting for a
        // reply and not before it asked.
        m_server.WaitForRequests(1);
        cancel = true;
    });
    EXPECT_EQ(FetchVersionList(m_paths, cancel), ListFetchResult::Cancelled);
    canceller.join();
    EXPECT_FALSE(Exists("all.list"));
}

TEST_F(VersionListFetchTest, GoesThroughTheProxyTheEnvironmentNames) {
    // The address names a host that does not exist; only the proxy can answer it.
    WriteFile("update.cfg", "*http://update.invalid/list*\r\n*p*\r\n*c*\r\n");
    m_server.Serve([](const HttpRequestSeen&) { return HttpAnswer::Ok(FramedList("a_b,1,1,sys\r\n")); });
    setenv("http_proxy", m_server.Url("").c_str(), 1);
    ListFetchResult result = Fetch();
    // The variable belongs to the whole process, so it is removed before an ASSERT can leave the
    // test.
    unsetenv("http_proxy");
    EXPECT_EQ(result, ListFetchResult::Ready);
    ASSERT_EQ(m_server.Requests().size(), 1u);
    // A proxy is sent the full address as the target, where a direct request carries just the
    // path.
    EXPECT_EQ(m_server.Requests()[0].target, "http://update.invalid/list");
}

}  // namespace
