/*
 * Checks how head images are uploaded (2530), fetched (2531) and made current (2532), both on the
 * wire and in the local folder and cache. An upload reply leaves the server's file name in the
 * service; an accepted change then copies the uploaded file under that name and points the cached
 * path at the copy, so a change depends on an earlier upload by the same service. A fetch first
 * reports the image the cache points to, then checks the server's record before it writes the file
 * and the path. Most failures reach the callback as a result code while the call itself returns 0.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/result_codes.h"
#include "support/file_size_limit.h"
#include "user_data_fixture.h"

using namespace testing_support;

// Signs bob in before the service is first used, so that a newly made cache file holds his entry,
// with an empty image path.
class UserDataHeadImage : public UserDataTest {
protected:
    void SetUp() override {
        UserDataTest::SetUp();
        SignIn(L"bob");
    }
};

namespace {

// Copies the bytes in the machine's own order; on a little-endian machine 3 becomes 03 00 00 00.
std::string U32(uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
std::string U16(uint16_t value) { return std::string(reinterpret_cast<const char*>(&value), 2); }

// Each part follows its own length word: me.png with old-image takes 4 + 6 + 4 + 9 = 23 bytes.
std::string ImageRecord(const std::string& name, const std::string& image) {
    return U32(static_cast<uint32_t>(name.size())) + name + U32(static_cast<uint32_t>(image.size())) + image;
}

}  // namespace

TEST_F(UserDataHeadImage, UploadSendsSessionCodesAndTheFileAsStored) {
    struct Case { const char* name; std::string session; std::string image; };
    // The first image holds a zero byte, so its length of 7 is given; built from the bare literal,
    // the string would end after PNG.
    const Case cases[] = {
        {"an image", "S-1", std::string("\x89PNG\0\r\n", 7)},
        {"an empty file", "S-1", ""},
        {"no session", "", "img"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Main().SetSessionInfo(c.session, L"u-1");
        WriteFile("face.png", c.image);
        // The server keeps the requests of earlier cases, so the wait below asks for one more than
        // there were.
        const size_t before = m_server.RequestsFor(2530).size();
        UploadImageRecord record{2, 3, L"face.png"};
        ASSERT_EQ(Service().UploadHeadImg(&record), 0);
        ASSERT_TRUE(m_server.WaitForRequests(before + 1));
        // No request of this case may still be running when the next one changes the session and
        // the file.
        ASSERT_TRUE(WaitIdle());
        // For the first case that is 4 + 3 bytes of session, 2 + 2 of codes and 4 + 7 of image, 22
        // in all.
        EXPECT_EQ(BodiesFor(2530).back(), U32(static_cast<uint32_t>(c.session.size())) + c.session + U16(2) + U16(3) +
                                              U32(static_cast<uint32_t>(c.image.size())) + c.image);
    }
}

TEST_F(UserDataHeadImage, UploadOfAnUnreadableFileReportsLocalFileFailure) {
    UploadImageRecord record{2, 3, L"missing.png"};
    // Attached before the capture starts, so that anything printed while loading stays out of the
    // exact comparison.
    Service();
    testing::internal::CaptureStdout();
    EXPECT_EQ(Service().UploadHeadImg(&record), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "File Not extcmissing.png\n");
    ASSERT_EQ(Calls().Count(), 1u);
    EXPECT_EQ(Calls().Calls()[0].event, 2530);
    EXPECT_EQ(Calls().Calls()[0].result, 15101);
    // The failure is reported within the call: no worker was started and nothing was sent.
    EXPECT_EQ(Service().RunningRequestCount(), 0u);
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(UserDataHeadImage, AcceptedUploadIsCopiedUnderTheServersNameAndBecomesTheHeadImage) {
    WriteFile("face.png", "pixels");
    // The length of 12 keeps the zero byte and the tail in the body. The name must end at the
    // zero, which gives the count of 7 below.
    m_server.Script(2530, ScriptedAnswer::Compressed(std::string("abc.png\0tail", 12)));
    UploadImageRecord record{2, 3, L"face.png"};
    ASSERT_EQ(Service().UploadHeadImg(&record), 0);
    // The change needs the name from this reply, so it must not be sent before the reply has been
    // handled.
    ASSERT_TRUE(Calls().WaitFor(1));
    EXPECT_EQ(Calls().Calls()[0].event, 2530);
    EXPECT_EQ(std::any_cast<std::string>(Calls().Calls()[0].data), "abc.png");
    EXPECT_EQ(Calls().Calls()[0].count, 7);

    m_server.Script(2532, ScriptedAnswer::Packet(0));
    ASSERT_EQ(Service().ChangeHeadImg("http://h/abc.png"), 0);
    ASSERT_TRUE(Calls().WaitFor(2));
    EXPECT_EQ(Calls().Calls()[1].event, 2532);
    EXPECT_EQ(Calls().Calls()[1].result, 0);
    EXPECT_EQ(BodiesFor(2532).back(), XmlBody("<SESSIONID>S-1</SESSIONID><HEADIMGURL>http://h/abc.png</HEADIMGURL>"));
    EXPECT_EQ(FileText("Data/headicon/abc.png"), "pixels");
    EXPECT_EQ(CachedField("bob", "HEADIMG", "PATH"), "Data/headicon/abc.png");
}

// The kept image is replaced whole or not at all: a copy that fails midway (here on a
// full disk) leaves the cache pointing at the old image, whole.
TEST_F(UserDataHeadImage, ACopyThatFailsMidwayLeavesTheCachedImageWhole) {
    WriteFile("face.png", "pixels");
    m_server.Script(2530, ScriptedAnswer::Compressed("abc.png"));
    UploadImageRecord record{2, 3, L"face.png"};
    ASSERT_EQ(Service().UploadHeadImg(&record), 0);
    ASSERT_TRUE(Calls().WaitFor(1));
    ASSERT_EQ(Service().StoreUploadedHeadImage(), 0);
    ASSERT_EQ(CachedField("bob", "HEADIMG", "PATH"), "Data/headicon/abc.png");

    // The new image would go under the same name as the kept one. At 64 KiB against a limit of 16
    // KiB the copy breaks off after a quarter, and writing straight over the old file would have
    // destroyed it.
    WriteFile("face.png", std::string(64 * 1024, 'p'));
    // The expected -1 is turned into 0 here, so that the helper's result of 0 means the copy
    // failed as planned.
    EXPECT_EQ(RunWithFileSizeLimit(16 * 1024, [&] { return Service().StoreUploadedHeadImage() == -1 ? 0 : 1; }), 0);
    EXPECT_EQ(FileText("Data/headicon/abc.png"), "pixels");
    EXPECT_EQ(CachedField("bob", "HEADIMG", "PATH"), "Data/headicon/abc.png");
}

TEST_F(UserDataHeadImage, ChangeWhoseLocalCopyFailsReportsLocalFileFailure) {
    struct Case { const char* name; const char* storedName; bool uploadFirst; const char* image; };
    const Case cases[] = {
        {"no upload reply before", nullptr, false, "pixels"},
        {"name with separators", "../../escaped.png", true, "pixels"},
        {"name that is a folder", "..", true, "pixels"},
        {"empty uploaded file", "abc.png", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new service forgets the name from the last case's upload; without this, a later case
        // could succeed or fail for the wrong reason.
        Restart();
        WriteFile("face.png", c.image);
        if (c.uploadFirst) {
            m_server.Script(2530, ScriptedAnswer::Compressed(c.storedName));
            UploadImageRecord record{2, 3, L"face.png"};
            ASSERT_EQ(Service().UploadHeadImg(&record), 0);
            ASSERT_TRUE(Calls().WaitFor(1));
        }
        const size_t before = Calls().Count();
        // The server accepts the change in every case, so the 15101 below can come only from the
        // local copy.
        m_server.Script(2532, ScriptedAnswer::Packet(0));
        ASSERT_EQ(Service().ChangeHeadImg("x"), 0);
        ASSERT_TRUE(Calls().WaitFor(before + 1));
        EXPECT_EQ(Calls().Calls().back().event, 2532);
        EXPECT_EQ(Calls().Calls().back().result, 15101);
        EXPECT_EQ(CachedField("bob", "HEADIMG", "PATH"), "");
    }
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path().parent_path() / "escaped.png"));
    // A failed copy leaves nothing behind, neither a partial image nor a temporary file.
    EXPECT_TRUE(std::filesystem::is_empty(CUserDataBase::kHeadIconFolder));
}

TEST_F(UserDataHeadImage, UploadAndChangeRepliesPassRefusalsAndBadBodiesOn) {
    WriteFile("face.png", "pixels");
    // The status is success and only the body is bad, so the error comes from unpacking it.
    m_server.Script(2530, ScriptedAnswer::Packet(0, "not compressed"));
    UploadImageRecord record{2, 3, L"face.png"};
    ASSERT_EQ(Service().UploadHeadImg(&record), 0);
    ASSERT_TRUE(Calls().WaitFor(1));
    EXPECT_EQ(Calls().Calls()[0].result, kResultBadReplyBody);
    m_server.Script(2532, ScriptedAnswer::Packet(-42));
    ASSERT_EQ(Service().ChangeHeadImg("x"), 0);
    ASSERT_TRUE(Calls().WaitFor(2));
    EXPECT_EQ(Calls().Calls()[1].event, 2532);
    // No name was kept from the bad upload reply, so trying the local copy would have given 15101;
    // -42 shows that a refusal is passed on before that step.
    EXPECT_EQ(Calls().Calls()[1].result, -42);
    EXPECT_FALSE(Calls().Calls()[1].hadData);
}

TEST_F(UserDataHeadImage, FetchReportsTheStoredImageThenTheServersAndKeepsIt) {
    struct Case { const char* name; std::string path; };
    std::filesystem::create_directories("Data/headicon");
    WriteFile("Data/headicon/me.png", "old-image");
    const std::string absolute = (std::filesystem::current_path() / "Data/headicon/me.png").string();
    // Three spellings of one file. Each must open it and yield the bare name me.png in the
    // reported record.
    const Case cases[] = {
        {"relative path", "Data/headicon/me.png"},
        {"absolute path", absolute},
        {"path with backslashes", ".\\Data\\headicon\\me.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        std::filesystem::remove(CUserDataBase::kCachePath);
        {
            // Attaching and ending a service is a short way to a file with bob's entry. The path
            // is edited while no service is alive, since a closing save would overwrite the edit.
            Service();
            m_service.reset();   // a file with the account's entry
            std::string file = FileText(CUserDataBase::kCachePath);
            file.replace(file.find("<PATH/>"), 7, "<PATH>" + c.path + "</PATH>");
            WriteFile(CUserDataBase::kCachePath, file);
        }
        const std::string reply = ImageRecord("new.png", "new-image");
        m_server.Script(2531, ScriptedAnswer::Packet(0, reply));
        ASSERT_EQ(Service().GetHeadImg(L"小明"), 0);
        // The reply may already have arrived as well, so only a lower bound holds here.
        ASSERT_GE(Calls().Count(), 1u);
        EXPECT_EQ(Calls().Calls()[0].thread, std::this_thread::get_id());
        EXPECT_EQ(Calls().Calls()[0].event, 2531);
        EXPECT_EQ(Calls().Calls()[0].count, 9);   // the image's length, not the record's
        EXPECT_EQ(std::any_cast<std::string>(Calls().Calls()[0].data), ImageRecord("me.png", "old-image"));

        ASSERT_TRUE(Calls().WaitFor(2));
        // Unlike the cached report, the reply is counted as the whole record: 4 + 7 + 4 + 9 = 24.
        EXPECT_EQ(Calls().Calls()[1].count, static_cast<int>(reply.size()));
        EXPECT_EQ(std::any_cast<std::string>(Calls().Calls()[1].data), reply);
        // Characters outside ASCII travel as numeric references, one for each of the two in the
        // name.
        EXPECT_EQ(BodiesFor(2531).back(), XmlBody("<SESSIONID>S-1</SESSIONID><USERID>&#x5C0F;&#x660E;</USERID>"));
        const std::string stored = (std::filesystem::current_path() / "Data/headicon/new.png").string();
        EXPECT_EQ(FileText(stored), "new-image");
        // A fetched image is cached under its absolute path, while an uploaded one is cached under
        // a relative path.
        EXPECT_EQ(CachedField("bob", "HEADIMG", "PATH"), stored);
    }
}

TEST_F(UserDataHeadImage, FetchedEmptyImageIsNeitherKeptNorReported) {
    std::filesystem::create_directories("Data/headicon");
    WriteFile("Data/headicon/same.png", "kept");
    // The record is well formed and names a file that exists, so writing the empty image would
    // wipe that file.
    m_server.Script(2531, ScriptedAnswer::Packet(0, ImageRecord("same.png", "")));
    ASSERT_EQ(Service().GetHeadImg(L"u-2"), 0);
    ASSERT_TRUE(m_server.WaitForRequests(1));
    // No callback is due, so the end of the worker is the only sign that the reply has been dealt
    // with.
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Calls().Count(), 0u);
    EXPECT_EQ(FileText("Data/headicon/same.png"), "kept");
    EXPECT_EQ(CachedField("bob", "HEADIMG", "PATH"), "");
}

TEST_F(UserDataHeadImage, FetchWithoutStoredImageOnlyAsks) {
    m_server.Script(2531, ScriptedAnswer::Packet(-3));
    ASSERT_EQ(Service().GetHeadImg(L"u-2"), 0);
    ASSERT_TRUE(Calls().WaitFor(1));
    // After this no further report can come, which makes the count of one final.
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(Calls().Count(), 1u);
    EXPECT_EQ(Calls().Calls()[0].result, -3);
}

TEST_F(UserDataHeadImage, FetchReplyIsCheckedBeforeAnythingIsWritten) {
    struct Case { const char* name; std::string body; };
    // The first five bodies break the lengths: one announces a name of 1000 bytes where 7 follow,
    // another an image of 10 where 5 follow. The last four have correct lengths but a name that is
    // empty or holds a separator, and a backslash counts as one too.
    const Case cases[] = {
        {"empty body", ""},
        {"only the name length", U32(3)},
        {"name length past the body", U32(1000) + "abc" + U32(0)},
        {"image length past the body", U32(3) + "abc" + U32(10) + "short"},
        {"image length word missing", U32(3) + "abc" + "\x01\x00"},
        {"name with a separator", ImageRecord("../evil.png", "x")},
        {"name that is a path", ImageRecord("/tmp/evil.png", "x")},
        {"name with a backslash", ImageRecord("..\\evil.png", "x")},
        {"empty name", ImageRecord("", "x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        m_server.Script(2531, ScriptedAnswer::Packet(0, c.body));
        ASSERT_EQ(Service().GetHeadImg(L"u-2"), 0);
        ASSERT_TRUE(Calls().WaitFor(1));
        EXPECT_EQ(Calls().Calls()[0].event, 2531);
        EXPECT_EQ(Calls().Calls()[0].result, kResultBadReplyBody);
        EXPECT_EQ(CachedField("bob", "HEADIMG", "PATH"), "");
    }
    // This is where ../evil.png would land when joined to Data/headicon.
    EXPECT_FALSE(std::filesystem::exists("Data/evil.png"));
    EXPECT_TRUE(std::filesystem::is_empty("Data/headicon"));
}
