/*
 * Checks the three picture requests of the main service object against a scripted server: upload
 * (2530), fetch (2531) and change of address (2532). Each test that reaches the server scripts an
 * answer, makes the call and then compares two things: the bytes the server recorded and the
 * callbacks the program would have received. Upload is the only one whose request carries a binary
 * body and whose reply has to be inflated; fetch hands its reply over unchanged, and change
 * reports a result without data.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/result_codes.h"
#include "karvonet/head_image_records.h"
#include "main/file_request.h"
#include "support/main_service_fixture.h"
#include "support/message_test_helpers.h"

using namespace testing_support;

class HeadImageMessages : public MainServiceTest {
protected:
    // Binds the fixture's object, so a test passes only the call. A test that needs the third
    // argument of RunRequest calls it directly.
    std::vector<RecordedCall> Run(const std::function<int(MainNetWork&)>& call) { return RunRequest(Main(), call); }
};

namespace {

// Least significant byte first, as the upload body has it: 1000 is 0x3E8 and becomes E8 03 00 00.
std::string U32(uint32_t value) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(value >> shift));
    return bytes;
}

}  // namespace

TEST_F(HeadImageMessages, UploadBodyIsTheSessionTheTwoValuesAndTheFile) {
    std::string image(1000, '\0');
    // 7 and 256 share no factor, so the first 256 bytes already hold each byte value once, zero
    // included. A body cut at a zero byte would fail at once, as image[0] is zero.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7);
    std::ofstream("image.png", std::ios::binary) << image;
    const std::wstring path = (std::filesystem::current_path() / "image.png").wstring();
    m_server.Script(2530, ScriptedAnswer::Packet(0));

    struct Case { std::string session; };
    for (const Case& c : {Case{std::string(32, 'S')}, Case{""}}) {
        SCOPED_TRACE(c.session.size());
        Main().SetSessionInfo(c.session, L"me");
        // The record holds a bare pointer into path, so path has to outlive the request.
        HeadImageFileRecord file{0x0102, 0xFFFE, path.c_str()};
        Run([&](MainNetWork& m) { return m.UploadHeadImg(&file); });
        const RecordedRequest sent = m_server.RequestsFor(2530).back();
        // The fixed part is 12 bytes: session length (4), two 16-bit values (2 + 2) and file
        // length (4). With the 32-character session the body has 12 + 32 + 1000 = 1044 bytes. An
        // empty session still sends its length, as four zero bytes.
        EXPECT_EQ(sent.header.bodyLength, 12 + c.session.size() + 1000);
        EXPECT_EQ(sent.body, U32(static_cast<uint32_t>(c.session.size())) + c.session + "\x02\x01\xFE\xFF" +
                                 U32(1000) + image);
    }
}

TEST_F(HeadImageMessages, UploadOfAFileThatCannotBeReadSendsNothingAndReportsNoSuccess) {
    std::filesystem::create_directory("folder");
    std::ofstream("huge.png").close();
    // The size equals the cap exactly and is still refused, so the largest file that can be sent
    // is one byte smaller.
    std::filesystem::resize_file("huge.png", kFileBodyCap);   // sparse
    struct Case { const char* name; const wchar_t* path; };
    const Case cases[] = {{"missing", L"missing.png"}, {"a folder", L"folder"}, {"over the cap", L"huge.png"},
                          {"no path", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadImageFileRecord file{1, 2, c.path};
        auto calls = RunRequest(Main(), [&](MainNetWork& m) { return m.UploadHeadImg(&file); }, -1);
        EXPECT_TRUE(calls.empty());
    }
    EXPECT_EQ(Main().UploadHeadImg(nullptr), -1);
    // Counts over all five calls above: each one fails before a connection is opened.
    EXPECT_EQ(m_server.ConnectionCount(), 0);
}

TEST_F(HeadImageMessages, UploadReplyIsTheInflatedTextUpToItsFirstZero) {
    struct Case { ScriptedAnswer answer; int count; std::string text; int result; };
    // The count is the inflated size while the text ends at the first zero: "ab\0cd" gives count 5
    // and text "ab". An empty or uncompressed body fails, and a server result such as -4 is passed
    // on without looking at the body.
    const Case cases[] = {
        {ScriptedAnswer::Compressed("http://img/1.png"), 16, "http://img/1.png", 0},
        {ScriptedAnswer::Compressed(std::string("ab\0cd", 5), Compression::Gzip), 5, "ab", 0},
        {ScriptedAnswer::Packet(0), 0, "", kResultBadReplyBody},
        {ScriptedAnswer::Packet(0, "plain"), 0, "", kResultBadReplyBody},
        {ScriptedAnswer::Packet(-4, "body"), 0, "", -4},
    };
    std::ofstream("i.png") << "x";
    const std::wstring path = (std::filesystem::current_path() / "i.png").wstring();
    // Copies the text while the callback runs, so the checks below do not depend on the pointer it
    // was given.
    Calls().SetDecoder([](void* data, int, int, int) -> std::any {
        return data ? std::any(*static_cast<std::string*>(data)) : std::any();
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::to_string(c.result));
        m_server.Script(2530, c.answer);
        HeadImageFileRecord file{0, 0, path.c_str()};
        auto calls = Run([&](MainNetWork& m) { return m.UploadHeadImg(&file); });
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].event, 2530);
        EXPECT_EQ(calls[0].result, c.result);
        EXPECT_EQ(calls[0].count, c.count);
        EXPECT_EQ(calls[0].hadData, c.result == 0);
        if (c.result == 0) {
            EXPECT_EQ(std::any_cast<std::string>(calls[0].data), c.text);
        }
    }
}

TEST_F(HeadImageMessages, FetchHandsTheBodyOverAsItCame) {
    Main().SetSessionInfo("S", L"歌");
    std::string image(1000, '\0');
    // Counts down from 255 and reaches zero at index 255, so the decoder has to take the length
    // from count and not from a terminator.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(255 - i % 256);
    Calls().SetDecoder([](void* data, int count, int, int) -> std::any {
        return data ? std::any(std::string(static_cast<char*>(data), static_cast<size_t>(count))) : std::any();
    });
    // The two answers are used in order: the first fetch gets the picture, the second an empty
    // body, which is a success with null data.
    m_server.ScriptOnce(2531, ScriptedAnswer::Packet(0, image));
    m_server.ScriptOnce(2531, ScriptedAnswer::Packet(0));
    auto full = Run([](MainNetWork& m) { return m.GetHeadImg(L"u1"); });
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0].count, 1000);
    EXPECT_EQ(std::any_cast<std::string>(full[0].data), image);
    auto empty = Run([](MainNetWork& m) { return m.GetHeadImg(L"u1"); });
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_FALSE(empty[0].hadData);
    EXPECT_EQ(empty[0].count, 0);
    EXPECT_EQ(empty[0].result, 0);
    // The id is the one passed to GetHeadImg, not the user of the session.
    EXPECT_EQ(BodiesFor(2531).back(), XmlBody("<SESSIONID>S</SESSIONID><USERID>u1</USERID>"));
}

TEST_F(HeadImageMessages, ChangeSendsTheAddressAndIsAcknowledged) {
    Main().SetSessionInfo("S", L"me");
    m_server.Script(2532, ScriptedAnswer::Packet(0, "ignored"));
    // The & has to arrive escaped as &amp; or the request would not be valid XML. The text in the
    // reply is not handed to the callback.
    auto calls = Run([](MainNetWork& m) { return m.ChangeHeadImg("http://img/a&b.png"); });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].hadData);
    EXPECT_EQ(calls[0].result, 0);
    EXPECT_EQ(BodiesFor(2532).back(),
              XmlBody("<SESSIONID>S</SESSIONID><HEADIMGURL>http://img/a&amp;b.png</HEADIMGURL>"));
}
