/*
 * Checks the tone requests, which identify the caller by machine id: the XML bodies they send, the
 * records made from row replies, and the binary body of an image upload. SetUp stores the session
 * and the machine id before each test, because the expected bodies depend on both. Run then sends
 * one call and hands back the callbacks it caused, which the tests compare with the scripted
 * answer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/result_codes.h"
#include "karvonet/tone_records.h"
#include "support/main_service_fixture.h"
#include "support/message_cases.h"
#include "support/message_test_helpers.h"

using namespace testing_support;

class ToneMessages : public MainServiceTest {
protected:
    void SetUp() override {
        // The base has to be set up first, since Main() belongs to it.
        MainServiceTest::SetUp();
        Main().SetSessionInfo("S", L"me");
        Main().SetMachineID(kMachine);
    }
    // The second parameter is what the call itself should return: 0 for a request that was sent,
    // -1 for one that was refused.
    std::vector<RecordedCall> Run(const std::function<int(MainNetWork&)>& call, int returns = 0) {
        return RunRequest(Main(), call, returns);
    }
    // These 17 characters also fix the numbers in the upload test, 0x11 for the length and 39 for
    // the whole body. Change them together.
    static constexpr const char* kMachine = "00:1A:2B:3C:4D:5E";
};

TEST_F(ToneMessages, RequestBodiesSendTheMachineIdInPlaceOfTheRecords) {
    ToneUserRecord user;
    // Differs from kMachine on purpose: a body built from the record's own MACHINENO would not
    // match.
    user.MACHINENO = "someone else's";
    // Set here but absent from userFields, so a body that sent this flag for a tone user would
    // fail. Only the personal tone calls send it, from their own argument.
    user.ISTONEASK = 1;
    user.TONEUSERID = "t1";
    user.PITCH = -3;
    user.SEX = 1;
    user.AUTOKEYTIP = 1;
    user.HEADIMG = "h.png";
    user.RESULT = L"好";
    user.ISTONED = 1;
    const std::string m = "<MACHINENO>00:1A:2B:3C:4D:5E</MACHINENO>";
    const std::string userFields = m + "<TONEUSERID>t1</TONEUSERID><PITCH>-3</PITCH><SEX>1</SEX><AUTOKEYTIP>1</AUTOKEYTIP>"
                                       "<HEADIMG>h.png</HEADIMG><RESULT>&#x597D;</RESULT><ISTONED>1</ISTONED>";
    ExpectRequests(Main(), m_server, {
        {"add personal tone", [](MainNetWork& x) { return x.AddPersonalTone(1, "t1"); }, 0, 2567,
         XmlBody(m + "<USERID>me</USERID><ISTONEASK>1</ISTONEASK><TONEUSERID>t1</TONEUSERID>")},
        {"get personal tone", [](MainNetWork& x) { return x.GetPersonalTone(); }, 0, 2568,
         XmlBody(m + "<USERID>me</USERID>")},
        {"change personal tone", [](MainNetWork& x) { return x.ChangePersonalTone(0, "t2"); }, 0, 2569,
         XmlBody(m + "<USERID>me</USERID><ISTONEASK>0</ISTONEASK><TONEUSERID>t2</TONEUSERID>")},
        {"add tone user", [&](MainNetWork& x) { return x.AddToneUser(&user); }, 0, 2570, XmlBody(userFields)},
        {"get tone users", [](MainNetWork& x) { return x.GetToneUser(); }, 0, 2571, XmlBody(m)},
        {"change tone user", [&](MainNetWork& x) { return x.ChangeToneUser(&user); }, 0, 2572, XmlBody(userFields)},
        {"get image", [](MainNetWork& x) { return x.GetUserToneHeadimg("t1"); }, 0, 2573,
         XmlBody(m + "<TONEUSERID>t1</TONEUSERID>")},
        {"set image", [](MainNetWork& x) { return x.ChangeToneUserImg("t1", "http://i/1"); }, 0, 2583,
         XmlBody(m + "<TONEUSERID>t1</TONEUSERID><HEADIMGURL>http://i/1</HEADIMGURL>")},
    });
    EXPECT_EQ(Main().AddToneUser(nullptr), -1);
}

TEST_F(ToneMessages, RowsKeepNarrowTextsAsBytesAndCountFourWhateverTheRows) {
    // The bytes E4 BA BA are one Chinese character in UTF-8. The narrow TONEUSERID keeps the three
    // bytes as they are, while the wide RESULT turns them into a single character.
    const std::string rows = "<ROOT><ITEM><MACHINENO>m</MACHINENO><ISTONEASK>1</ISTONEASK><TONEUSERID>\xE4\xBA\xBA"
                             "</TONEUSERID><PITCH>-2</PITCH><HEADIMG>h</HEADIMG><RESULT>\xE4\xBA\xBA</RESULT>"
                             "<ISTONED>1</ISTONED></ITEM><ITEM><ISTONEASK>2</ISTONEASK></ITEM></ROOT>";
    m_server.Script(2568, ScriptedAnswer::Compressed(rows));
    m_server.Script(2571, ScriptedAnswer::Compressed(rows));
    Calls().SetDecoder(VectorDecoder<ToneUserRecord>());
    // Both commands get identical rows, so a difference between the records can only come from how
    // each reply is handled.
    for (uint16_t command : {2568, 2571}) {
        SCOPED_TRACE(command);
        auto calls = Run([&](MainNetWork& x) { return command == 2568 ? x.GetPersonalTone() : x.GetToneUser(); });
        ASSERT_EQ(calls.size(), 1u);
        // The count is 4 although two rows came back. The number of records has to be taken from
        // the vector, never from this value.
        EXPECT_EQ(calls[0].count, 4);
        auto records = std::any_cast<std::vector<ToneUserRecord>>(calls[0].data);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].TONEUSERID, "\xE4\xBA\xBA");
        EXPECT_EQ(records[0].RESULT, L"人");
        EXPECT_EQ(records[0].PITCH, -2);
        EXPECT_EQ(records[0].MACHINENO, "m");
        EXPECT_EQ(records[1].HEADIMG, "");
        EXPECT_EQ(records[1].ISTONED, 0);
        // Only the personal tone rows carry the ask flag.
        EXPECT_EQ(records[0].ISTONEASK, command == 2568 ? 1 : 0);
        EXPECT_EQ(records[1].ISTONEASK, command == 2568 ? 2 : 0);
    }
}

TEST_F(ToneMessages, RowFailuresCountZero) {
    struct Case { ScriptedAnswer answer; int result; };
    // An empty list gives kResultNoRowsFamily here, not the kResultNoRows of the song book pages.
    // A positive result such as 3 is passed on like an error, without data.
    const Case cases[] = {{ScriptedAnswer::Packet(0), kResultBadReplyBody},
                          {ScriptedAnswer::Compressed("<ROOT/>"), kResultNoRowsFamily},
                          {ScriptedAnswer::Packet(3), 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        m_server.Script(2571, c.answer);
        auto calls = Run([](MainNetWork& x) { return x.GetToneUser(); });
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_FALSE(calls[0].hadData);
        EXPECT_EQ(calls[0].count, 0);
        EXPECT_EQ(calls[0].result, c.result);
    }
}

TEST_F(ToneMessages, ImageUploadBodyIsTheMachineIdTheLowValuesAndTheFile) {
    // Ten bytes, which appear in the body as the file length 0x0A.
    std::ofstream("ten.png", std::ios::binary) << "0123456789";
    const std::wstring path = (std::filesystem::current_path() / "ten.png").wstring();
    m_server.Script(2574, ScriptedAnswer::Compressed("abc"));
    // This reply reaches the callback as a pointer to a std::string, not to characters, so the
    // decoder has to cast to that type.
    Calls().SetDecoder([](void* data, int, int, int) -> std::any {
        return data ? std::any(*static_cast<std::string*>(data)) : std::any();
    });
    // 0x10002 doesn't fit into 16 bits; only its low half, 0x0002, is sent.
    auto calls = Run([&](MainNetWork& x) { return x.UploadToneUserHeadimg(0x10002, 3, path); });
    ASSERT_EQ(calls.size(), 1u);
    // For an image the count is the length of the unpacked data: "abc" gives 3.
    EXPECT_EQ(calls[0].count, 3);
    EXPECT_EQ(std::any_cast<std::string>(calls[0].data), "abc");
    const std::string body = m_server.RequestsFor(2574).back().body;
    // 4 bytes of id length, 17 of id, 8 of numbers and 10 of file make 39.
    EXPECT_EQ(body.size(), 39u);
    // The numbers are little-endian: a 32-bit id length, then after the id two 16-bit values and
    // the 32-bit file length. The explicit sizes 4 and 8 are needed because the literals contain
    // zero bytes, at which a plain conversion to std::string would stop.
    EXPECT_EQ(body, std::string("\x11\0\0\0", 4) + kMachine + std::string("\x02\0\x03\0\x0A\0\0\0", 8) + "0123456789");

    // A file that can't be found is refused before anything is sent, so the server still has only
    // the first upload.
    Run([](MainNetWork& x) { return x.UploadToneUserHeadimg(1, 1, L"missing.png"); }, -1);
    EXPECT_EQ(m_server.RequestsFor(2574).size(), 1u);
}
