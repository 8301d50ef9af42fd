// The video transfer service against the stand-in server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "services/tcp_net_work.h"
#include "support/main_service_fixture.h"

using namespace testing_support;

// Drives the video transfer client against a scripted server and judges it by what reaches that
// server. Each request call here returns -1 whether or not it sent something, so the recorded
// requests and the connection count tell the outcomes apart. Tcp() makes the client on first use,
// which lets a test write another server list beforehand, and TearDown drops it ahead of the base
// fixture.
class VideoTransfer : public MainServiceTest {
protected:
    void SetUp() override {
        MainServiceTest::SetUp();
        ConfigureServers({"KVS"});
    }
    void TearDown() override {
        m_tcp.reset();
        MainServiceTest::TearDown();
    }
    TcpNetWork& Tcp() {
        if (!m_tcp) m_tcp = std::make_unique<TcpNetWork>();
        return *m_tcp;
    }
    std::unique_ptr<TcpNetWork> m_tcp;
};

TEST_F(VideoTransfer, EachLinkConnectsBeforeItsFirstRequestAndNoAnswerIsRead) {
    m_server.ScriptDefault(ScriptedAnswer());   // keeps every link open, answers nothing
    EXPECT_EQ(Tcp().UploadVedioReq(L"user\u00e9", 3), -1);
    EXPECT_EQ(Tcp().DownLoadVedioReq(L"user", 4), -1);
    ASSERT_TRUE(m_server.WaitForRequests(2));

    // The non-ASCII letter U+00E9 must arrive as the numeric reference &#xE9;, so the body stays
    // plain ASCII.
    EXPECT_EQ(BodiesFor(6001).at(0), XmlBody("<USERID>user&#xE9;</USERID><DATATYPE>3</DATATYPE>"));
    const std::string download = BodiesFor(6003).at(0);
    EXPECT_NE(download.find("<ITEM><USERID>user</USERID><DATATYPE>4</DATATYPE><WANIP>127.0.0.1</WANIP><WANPORT>"),
              std::string::npos);
    EXPECT_NE(download.find("<LANIP>127.0.0.1</LANIP><LANPORT>"), std::string::npos);
    // Upload and download each hold their own connection. The third request reuses the upload one,
    // which is why the count stays at 2.
    EXPECT_NE(m_server.RequestsFor(6001).at(0).connection, m_server.RequestsFor(6003).at(0).connection);
    EXPECT_EQ(Tcp().UploadVedioReq(L"user", 3), -1);   // the same upload link again
    ASSERT_TRUE(m_server.WaitForRequests(3));
    EXPECT_EQ(m_server.ConnectionCount(), 2);

    Tcp().CloseUploadLink();
    Tcp().CloseDownloadLink();
    Tcp().CloseDownloadLink();   // closing a closed link only sets and clears its flag
}

TEST_F(VideoTransfer, WithoutAVideoServerRequestsSendNothing) {
    ConfigureServers({"KMS"});
    EXPECT_EQ(Tcp().UploadVedioReq(L"user", 3), -1);
    EXPECT_EQ(Tcp().DownLoadVedioReq(L"user", 3), -1);
    EXPECT_EQ(Tcp().UploadFile(), -1);
    EXPECT_EQ(m_server.ConnectionCount(), 0);
}

TEST_F(VideoTransfer, TheTestUploadSendsThePictureAndWritesItsCopy) {
    m_server.ScriptDefault(ScriptedAnswer());   // keeps every link open, answers nothing
    EXPECT_EQ(Tcp().UploadFile(), -1);   // no picture: nothing happens
    // The length is given because the text holds a zero byte: 8 signature bytes, the zero and 7
    // letters make 16. Without it the string would end after 8 bytes.
    const std::string picture("\x89PNG\r\n\x1a\n\0picture", 16);
    // The temporary stream closes at the end of this statement, so the picture is complete on disk
    // before UploadFile reads it.
    std::ofstream(kTestPicturePath, std::ios::binary) << picture;
    EXPECT_EQ(Tcp().UploadFile(), -1);
    ASSERT_TRUE(m_server.WaitForRequests(1));
    EXPECT_EQ(m_server.RequestsFor(6005).at(0).body, picture);
    std::ifstream copy(kTestPictureCopyPath, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), picture);
}
