/*
 * Covers the calls that store, list and remove a member's results and pictures on the server,
 * using scripted replies. Most requests are XML that starts with machine and member, while the
 * picture upload is a binary body with length fields. Fetched pictures are written to a temporary
 * folder, so those tests compare the files on disk as well as the callback. The rows of a picture
 * reply are handled in order, and a bad one ends the fetch with a single failure while files
 * already written remain.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "core/base64.h"
#include "core/result_codes.h"
#include "karvonet/voice_match_records.h"
#include "support/main_service_fixture.h"
#include "support/message_cases.h"
#include "support/message_test_helpers.h"
#include "karvo/testing/temp_folder.h"

using namespace testing_support;

namespace {

// Seventeen characters long, which the upload test relies on: it expects the length byte 0x11 in
// front of this text.
constexpr const char* kMachine = "00:1A:2B:3C:4D:5E";

}  // namespace

class VoiceMatchMessages : public MainServiceTest {
protected:
    // Signs the member in for each test. The override has to call the base step itself, and does
    // so before it touches Main().
    void SetUp() override {
        MainServiceTest::SetUp();
        Main().StoreLoginReply("S", L"user01", "user01", "");
        Main().SetMachineID(kMachine);
    }
    // Makes the call, expects the given return value and hands back the recorded callbacks. The
    // default of 0 fits calls with flag 1; synchronous or refused calls need -1.
    std::vector<RecordedCall> Run(const std::function<int(MainNetWork&)>& call, int returns = 0) {
        return RunRequest(Main(), call, returns);
    }
    // The folder the pictures go to, with its own separator at the end.
    std::string PictureFolder() const { return m_pictures.Path().string() + "/"; }
    // Lists the names directly inside the folder, subfolders included. Being a set, it can be
    // compared without regard to the order in which the file system returns entries.
    std::set<std::string> PictureFiles() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_pictures.Path()))
            names.insert(entry.path().filename().string());
        return names;
    }

    // GoogleTest builds a new fixture for each test, so no test sees the pictures of another.
    TempFolder m_pictures;
};

namespace {

// Builds one row of a picture reply. The name goes in without escaping, so a caller can pass a
// character reference such as &#10; and have it reach the parser. The bytes are Base64, which lets
// a picture hold zeros.
std::string PictureRow(int singer, const std::string& name, const std::string& bytes) {
    return "<ITEM><SINGNERID>" + std::to_string(singer) + "</SINGNERID><FILENAME>" + name + "</FILENAME><FILEBODY>" +
           Base64Encode(bytes.data(), bytes.size()) + "</FILEBODY></ITEM>";
}

}  // namespace

TEST_F(VoiceMatchMessages, RequestBodiesNameTheMachineAndTheMember) {
    // Most numbers differ from each other, so two swapped fields would show in the body: 7 is
    // SINGNERID, 1 to 6 run from TOPNOTE to AUTOKEYTIP, and 440 is HKFREQZ.
    DDResultRecord result{7, 1, 2, 3, 4, 5, 6, "face.png", L"高音", 440, 1};
    const std::string mu = "<MACHINENO>00:1A:2B:3C:4D:5E</MACHINENO><USERID>user01</USERID>";
    ExpectRequests(Main(), m_server, {
        {"result", [&](MainNetWork& m) { return m.AddOrChangeTone(&result, 1); }, 0, 2586,
         XmlBody(mu + "<SINGNERID>7</SINGNERID><TOPNOTE>1</TOPNOTE><HIGHKEY>2</HIGHKEY><DDTYPE>3</DDTYPE><SEX>4</SEX>"
                      "<ISMUSICTRAINING>5</ISMUSICTRAINING><AUTOKEYTIP>6</AUTOKEYTIP><TOUXIANG>face.png</TOUXIANG>"
                      "<RESULT>&#x9AD8;&#x97F3;</RESULT><HKFREQZ>440</HKFREQZ><HASDD>1</HASDD>")},
        {"remove result", [](MainNetWork& m) { return m.RemoveDDResult(9, 1); }, 0, 2587,
         XmlBody(mu + "<SINGNERID>9</SINGNERID>")},
        {"results", [](MainNetWork& m) { return m.GetDDResult(1); }, 0, 2588, XmlBody(mu)},
        {"remove picture", [](MainNetWork& m) { return m.RemoveDDPicture(9, 1); }, 0, 2590,
         XmlBody(mu + "<SINGNERID>9</SINGNERID>")},
        {"pictures", [this](MainNetWork& m) { return m.GetDDPictrue(PictureFolder(), 1); }, 0, 2591, XmlBody(mu)},
        {"clear all", [](MainNetWork& m) { return m.RemoveALLDD(1); }, 0, 2592, XmlBody(mu)},
    });
    EXPECT_EQ(Main().AddOrChangeTone(nullptr, 1), -1);
}

// The body is a row of little-endian 32-bit lengths and numbers with raw text between them.
// Without the picture's name it has 43 bytes: 4 + 17 for the machine, 4 + 6 for the member, 4 for
// the singer, 4 for the name's length and 4 for the file's length.
TEST_F(VoiceMatchMessages, PictureUploadBodyHoldsTheNarrowIdsTheNameAndTheFile) {
    // Opening and closing the stream is enough to create the file. Being empty, it adds nothing
    // after its zero length at the end of the body.
    std::ofstream("empty.png").close();
    const std::wstring path = (std::filesystem::current_path() / "empty.png").wstring();
    m_server.Script(2589, ScriptedAnswer::Packet(0));
    // The second member is the name's UTF-8 form. One wide character such as 图 takes three bytes
    // there, and the length field counts bytes, so that body has 46.
    struct Case { const wchar_t* name; std::string bytes; };
    for (const Case& c : {Case{L"pic", "pic"}, Case{L"图", "\xE5\x9B\xBE"}, Case{L"", ""}}) {
        SCOPED_TRACE(c.bytes);
        Run([&](MainNetWork& m) { return m.AddModifyDDPicture(-2, path, c.name, 1); });
        // Each pass adds a request for the same command; the last one belongs to this case.
        const std::string body = m_server.RequestsFor(2589).back().body;
        EXPECT_EQ(body.size(), 43 + c.bytes.size());
        // The singer -2 appears as FE FF FF FF, its two's complement with the low byte first. The
        // explicit sizes given to std::string keep the zero bytes, which would otherwise end the
        // literals.
        EXPECT_EQ(body, std::string("\x11\0\0\0", 4) + kMachine + std::string("\x06\0\0\0", 4) + "user01" +
                            std::string("\xFE\xFF\xFF\xFF", 4) + static_cast<char>(c.bytes.size()) +
                            std::string(3, '\0') + c.bytes + std::string(4, '\0'));
    }
}

TEST_F(VoiceMatchMessages, PictureUploadOfAFileThatCannotBeReadSendsNothing) {
    for (int async : {1, 0}) {
        SCOPED_TRACE(async);
        // With flag 0 a return of -1 is normal even on success, so for that pass the missing
        // callback and the untouched connection count are what prove the refusal.
        auto calls = Run([&](MainNetWork& m) { return m.AddModifyDDPicture(1, L"missing.png", L"n", async); }, -1);
        EXPECT_TRUE(calls.empty());
    }
    EXPECT_EQ(m_server.ConnectionCount(), 0);
}

TEST_F(VoiceMatchMessages, SynchronousVariantCallsBackOnTheCallersThreadBeforeReturning) {
    m_server.Script(2588, ScriptedAnswer::Compressed("<ROOT><ITEM><SINGNERID>3</SINGNERID><RESULT>r</RESULT>"
                                                     "<TOUXIANG>t</TOUXIANG></ITEM><ITEM/></ROOT>"));
    Calls().SetDecoder(VectorDecoder<DDResultRecord>());
    // The -1 is the usual return of the synchronous form; the list comes through the callback,
    // which has run by now.
    EXPECT_EQ(Main().GetDDResult(0), -1);
    auto calls = Calls().Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].thread, std::this_thread::get_id());
    // Two rows arrive, yet the count is 4, so the callback's count cannot be used as the length of
    // the list.
    EXPECT_EQ(calls[0].count, 4);
    EXPECT_EQ(calls[0].event, 2588);
    auto rows = std::any_cast<std::vector<DDResultRecord>>(calls[0].data);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].SINGNERID, 3);
    EXPECT_EQ(rows[0].RESULT, L"r");
    EXPECT_EQ(rows[0].TOUXIANG, "t");
    // A number absent from a row reads as 0, and the empty second row still gives a record, with 0
    // and empty text.
    EXPECT_EQ(rows[0].HKFREQZ, 0);
    EXPECT_EQ(rows[1].SINGNERID, 0);
    EXPECT_EQ(rows[1].RESULT, L"");
}

TEST_F(VoiceMatchMessages, AcknowledgementsPassTheBodyOnExceptTheClearAll) {
    // The last field tells whether the callback should receive data: yes for a reply with the body
    // "done", no for an empty body, and no for the clear-all even though its reply has one.
    struct Case { std::function<int(MainNetWork&)> call; uint16_t command; std::string body; bool passed; };
    const Case cases[] = {
        {[](MainNetWork& m) { return m.RemoveDDResult(1, 1); }, 2587, "done", true},
        {[](MainNetWork& m) { return m.RemoveDDPicture(1, 1); }, 2590, "", false},
        {[](MainNetWork& m) { return m.RemoveALLDD(1); }, 2592, "done", false},
    };
    Calls().SetDecoder([](void* data, int, int, int) -> std::any {
        // Reads exactly four bytes, the length of "done", because the callback reports a count of
        // 0 and so gives no length to go by. A longer or shorter body in the table would need
        // another number here.
        return data ? std::any(std::string(static_cast<char*>(data), 4)) : std::any();
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        m_server.Script(c.command, ScriptedAnswer::Packet(0, c.body));
        auto calls = Run(c.call);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].count, 0);
        EXPECT_EQ(calls[0].result, 0);
        // Must stop the test on a mismatch, since the cast below would throw on an empty any.
        ASSERT_EQ(calls[0].hadData, c.passed);
        if (c.passed) {
            EXPECT_EQ(std::any_cast<std::string>(calls[0].data), c.body);
        }
    }
}

TEST_F(VoiceMatchMessages, PictureFetchWritesEachPictureUnderItsPlainNameInTheFolder) {
    const std::string longName = std::string(120, 'n') + ".png";   // folder and name far past 99 bytes
    // The old file is longer than its replacement on purpose: if it were not cut to zero first,
    // its tail would follow "new".
    std::ofstream(PictureFolder() + "old.png") << "an older and longer picture";
    m_server.Script(2591, ScriptedAnswer::Compressed("<ROOT>" + PictureRow(1, "old.png", "new") +
                                                     PictureRow(2, "p2.png", std::string("\0\xFF", 2)) +
                                                     PictureRow(3, longName, "long") + PictureRow(4, "图.png", "cn") +
                                                     "</ROOT>"));
    Calls().SetDecoder(VectorDecoder<DDPictureRecord>());
    // The second pass meets the files of the first and has to overwrite them with the same result.
    for (int async : {1, 0}) {
        SCOPED_TRACE(async);
        Calls().Reset();
        // Set again after the reset, so that the pass does not depend on what Reset() keeps.
        Calls().SetDecoder(VectorDecoder<DDPictureRecord>());
        Run([&](MainNetWork& m) { return m.GetDDPictrue(PictureFolder(), async); }, async == 1 ? 0 : -1);
        auto calls = Calls().Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].count, 4);
        EXPECT_EQ(calls[0].event, 2591);
        auto pictures = std::any_cast<std::vector<DDPictureRecord>>(calls[0].data);
        ASSERT_EQ(pictures.size(), 4u);
        EXPECT_EQ(pictures[1].SINGNERID, 2);
        EXPECT_EQ(pictures[1].FILENAME, "p2.png");
        EXPECT_EQ(FileText(m_pictures.Path() / "old.png"), "new");
        EXPECT_EQ(FileText(m_pictures.Path() / "p2.png"), std::string("\0\xFF", 2));
        EXPECT_EQ(FileText(m_pictures.Path() / longName), "long");
        // Comparing the whole listing also shows that no helper file is left behind and that the
        // name outside ASCII is kept.
        EXPECT_EQ(PictureFiles(), (std::set<std::string>{"old.png", "p2.png", longName, "图.png"}));
    }
}

TEST_F(VoiceMatchMessages, PictureFetchThatFailsMidwayEndsInOneFailure) {
    // A folder of this name makes writing a picture called "taken" fail, although the name itself
    // is acceptable.
    std::filesystem::create_directory(m_pictures.Path() / "taken");
    // Each case gives the second of three rows. The first picture is on disk by then and stays;
    // the third is never written. An empty picture fails only after its file was created, which is
    // why second.png is in that list.
    struct Case { const char* name; std::string secondRow; int result; std::set<std::string> files; };
    const Case cases[] = {
        {"empty name", PictureRow(2, "", "x"), kResultBadReplyBody, {"first.png"}},
        {"dot", PictureRow(2, ".", "x"), kResultBadReplyBody, {"first.png"}},
        {"dot dot", PictureRow(2, "..", "x"), kResultBadReplyBody, {"first.png"}},
        {"dot dot behind a folder", PictureRow(2, "a\\..", "x"), kResultBadReplyBody, {"first.png"}},
        {"ends in a separator", PictureRow(2, "pics/", "x"), kResultBadReplyBody, {"first.png"}},
        {"folder part", PictureRow(2, "sub\\dir/p2.png", "x"), kResultBadReplyBody, {"first.png"}},
        {"absolute path", PictureRow(2, "/tmp/p2.png", "x"), kResultBadReplyBody, {"first.png"}},
        {"control character", PictureRow(2, "a\tb.png", "x"), kResultBadReplyBody, {"first.png"}},
        {"line break", PictureRow(2, "line&#10;break.png", "x"), kResultBadReplyBody, {"first.png"}},
        {"empty picture", PictureRow(2, "second.png", ""), kResultLocalFileFailed, {"first.png", "second.png"}},
        {"name of a folder", PictureRow(2, "taken", "x"), kResultLocalFileFailed, {"first.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // PictureFiles() returns a finished set, so removing files inside the loop does not
        // disturb the iteration.
        for (const std::string& name : PictureFiles())
            if (name != "taken") std::filesystem::remove(m_pictures.Path() / name);
        m_server.Script(2591, ScriptedAnswer::Compressed("<ROOT>" + PictureRow(1, "first.png", "1") + c.secondRow +
                                                         PictureRow(3, "third.png", "3") + "</ROOT>"));
        Calls().Reset();
        auto calls = Run([&](MainNetWork& m) { return m.GetDDPictrue(PictureFolder(), 1); });
        ASSERT_EQ(calls.size(), 1u);
        // One failure without data is all the caller hears; the picture that was written is not
        // reported.
        EXPECT_FALSE(calls[0].hadData);
        EXPECT_EQ(calls[0].count, 0);
        EXPECT_EQ(calls[0].event, 2591);
        EXPECT_EQ(calls[0].result, c.result);
        std::set<std::string> expected = c.files;
        // The listing includes folders, so the one made at the start belongs to each expected set.
        expected.insert("taken");
        EXPECT_EQ(PictureFiles(), expected);
    }
}

TEST_F(VoiceMatchMessages, PictureAndResultListsThatCannotBeReadGiveTheirCodes) {
    // Separates three outcomes: a missing body is a bad reply, a body that yields no rows, even
    // "no xml", is a lack of rows, and a negative server result such as -5 passes through
    // unchanged although a body came with it.
    struct Case { uint16_t command; ScriptedAnswer answer; int result; };
    const Case cases[] = {
        {2591, ScriptedAnswer::Compressed("<ROOT/>"), kResultNoRowsFamily},
        {2591, ScriptedAnswer::Packet(0), kResultBadReplyBody},
        {2591, ScriptedAnswer::Packet(-5, "body"), -5},
        {2588, ScriptedAnswer::Packet(0), kResultBadReplyBody},
        {2588, ScriptedAnswer::Compressed("no xml"), kResultNoRowsFamily},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        m_server.Script(c.command, c.answer);
        auto calls = Run([&](MainNetWork& m) {
            return c.command == 2591 ? m.GetDDPictrue(PictureFolder(), 1) : m.GetDDResult(1);
        });
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_FALSE(calls[0].hadData);
        EXPECT_EQ(calls[0].count, 0);
        EXPECT_EQ(calls[0].event, c.command);
        EXPECT_EQ(calls[0].result, c.result);
    }
    EXPECT_TRUE(PictureFiles().empty());
}
