#include "core/file_download.h"

#include <gtest/gtest.h>

#include "core/download_address.h"
#include "support/updater_fixture.h"

namespace {

using namespace testing_support;
using updater::DownloadOutcome;

// The letters repeat every 26 bytes, and 4096 is not a multiple of 26, so a piece written at the
// wrong offset shows: byte 0 is 'a', byte 4096 is 'u'.
std::string Content(size_t size) {
    std::string content(size, '\0');
    for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>('a' + i * 7 % 26);
    return content;
}

class FileDownloadTest : public UpdaterFolderTest {
protected:
    void SetUp() override { WriteConfig(); }

    std::shared_ptr<updater::DownloadRecord> Record(const std::string& name, int32_t size, const std::string& category = "sys") {
        auto record = std::make_shared<updater::DownloadRecord>();
        record->name = name;
        record->fileName = name;
        record->size = size;
        record->version = "7";
        record->category = category;
        // A record that is not active makes the download stop instead of fetching.
        record->active = 1;
        return record;
    }

    DownloadOutcome Download(updater::DownloadRecord& record) {
        // Stays false, so a test can stop a download only through the record. The callback
        // collects the bytes still missing at each report.
        std::atomic<bool> ending{false};
        return updater::DownloadFile(m_paths, record, ending, [this](int64_t left) { m_left.push_back(left); });
    }

    std::vector<int64_t> m_left;
};

TEST_F(FileDownloadTest, ResumesFromThePartialFilesLength) {
    const std::string content = Content(10000);
    WriteFile("sys/player_setup.exe", content.substr(0, 4096));
    ServeListAndFiles("", {{"player_setup.exe", content}});
    auto record = Record("player_setup.exe", 10000);

    EXPECT_EQ(Download(*record), DownloadOutcome::Complete);
    EXPECT_EQ(ReadFile("sys/player_setup.exe"), content);
    ASSERT_EQ(m_server.Requests().size(), 1u);
    const HttpRequestSeen request = m_server.Requests()[0];
    EXPECT_EQ(request.path, "/get");
    // The index is the length of the partial file. The two padding signs of the Base64 name travel
    // as %3D.
    EXPECT_EQ(request.query, "name=cGxheWVyX3NldHVwLmV4ZQ%3D%3D&index=4096");
    EXPECT_EQ(m_left.back(), 0);
    EXPECT_EQ(record->finished.load(), 1);
    // Name, version and a closing 1, written when the file is complete.
    EXPECT_EQ(ReadFile("version_check.list"), "player_setup.exe,7,1\r\n");
}

TEST_F(FileDownloadTest, KeepsThePartialFileAndRecordsNothingWhenTheFileDoesNotComeWhole) {
    struct Case {
        const char* why;
        HttpAnswer answer;
        size_t onDiskAfter;
    };
    const std::string rest = Content(10000).substr(4096);
    HttpAnswer cut = HttpAnswer::Ok(rest);
    // The reply announces all 5904 remaining bytes but the connection ends after 3000, which
    // leaves 4096 + 3000 = 7096 on disk for a later resume.
    cut.sendBytes = 3000;
    HttpAnswer lying = HttpAnswer::Ok(rest.substr(0, 3000));
    lying.closeDelimited = true;   // a whole reply, but 2904 bytes short of the file
    HttpAnswer hangUp;
    hangUp.action = HttpAnswer::Action::CloseWithoutReply;
    // The error replies and the 206 carry the right bytes as their body, so an unchanged length of
    // 4096 proves that the status is judged before anything is written.
    const Case cases[] = {
        {"404", HttpAnswer::Status(404, rest), 4096},
        {"500", HttpAnswer::Status(500, rest), 4096},
        {"206 is not 200", HttpAnswer::Status(206, rest), 4096},
        {"cut after 3000 bytes", cut, 7096},
        {"a reply shorter than the file", lying, 7096},
        {"no reply", hangUp, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Put back for each case, since a cut reply leaves a longer file behind.
        WriteFile("sys/player_setup.exe", Content(10000).substr(0, 4096));
        m_server.Serve([&](const HttpRequestSeen&) { return c.answer; });
        auto record = Record("player_setup.exe", 10000);
        EXPECT_EQ(Download(*record), DownloadOutcome::Failed);
        EXPECT_EQ(ReadFile("sys/player_setup.exe"), Content(10000).substr(0, c.onDiskAfter));
        EXPECT_EQ(record->finished.load(), 0);
        EXPECT_FALSE(Exists("version_check.list"));
    }
}

TEST_F(FileDownloadTest, AResumeAnsweredWithAnotherLengthStartsOverFromTheFirstByte) {
    const std::string content = Content(10000);
    HttpAnswer whole = HttpAnswer::Ok(content);
    HttpAnswer wholeUnannounced = whole;
    wholeUnannounced.closeDelimited = true;
    // It announces 3000 bytes where 5904 are missing, which shows before the body is used that it
    // is not the rest. In the test above, the same count without an announced length is kept as a
    // partial file.
    HttpAnswer shorter = HttpAnswer::Ok(content.substr(4096, 3000));
    struct Case {
        const char* why;
        HttpAnswer resumeAnswer;   // to index=4096; index=0 gets the whole file
    };
    const Case cases[] = {
        {"the whole file, its length announced", whole},
        {"the whole file, no length announced", wholeUnannounced},
        {"a length other than the rest's", shorter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A line left by the case before would otherwise pass for this one's.
        std::filesystem::remove(m_temp.Path() / "version_check.list");
        WriteFile("sys/player_setup.exe", content.substr(0, 4096));
        // The server keeps the requests of all cases, so this one's are counted from here.
        const size_t requestsBefore = m_server.Requests().size();
        m_server.Serve([&](const HttpRequestSeen& request) {
            return QueryValue(request.query, "index") == "0" ? HttpAnswer::Ok(content) : c.resumeAnswer;
        });
        auto record = Record("player_setup.exe", 10000);
        EXPECT_EQ(Download(*record), DownloadOutcome::Complete);
        EXPECT_TRUE(ReadFile("sys/player_setup.exe") == content);
        const std::vector<HttpRequestSeen> requests = m_server.Requests();
        // One request to resume and one to start over. ASSERT stops here if either is missing, as
        // both are indexed below.
        ASSERT_EQ(requests.size(), requestsBefore + 2);
        EXPECT_EQ(QueryValue(requests[requestsBefore].query, "index"), "4096");
        EXPECT_EQ(QueryValue(requests[requestsBefore + 1].query, "index"), "0");
        EXPECT_EQ(ReadFile("version_check.list"), "player_setup.exe,7,1\r\n");
    }
}

TEST_F(FileDownloadTest, TakesNoMoreThanTheFilesSizeAndStartsOverAFileThatIsTooLong) {
    const std::string content = Content(5000);
    WriteFile("flash/pack_a.exe", Content(6000));   // longer than the file can be: not its start
    // The server offers 5014 bytes; the file must end at the 5000 its record gives.
    m_server.Serve([&](const HttpRequestSeen&) { return HttpAnswer::Ok(content + "and more bytes"); });
    auto record = Record("pack_a.exe", 5000, "flash");
    EXPECT_EQ(Download(*record), DownloadOutcome::Complete);
    EXPECT_EQ(ReadFile("flash/pack_a.exe"), content);
    EXPECT_EQ(QueryValue(m_server.Requests().at(0).query, "index"), "0");
}

TEST_F(FileDownloadTest, RefusesACategoryOutsideTheTableAndALinkInPlaceOfTheFile) {
    ServeListAndFiles("", {{"a_x.exe", "data"}});
    auto outside = Record("a_x.exe", 4, "elsewhere");
    EXPECT_EQ(Download(*outside), DownloadOutcome::Failed);

    WriteFile("target", "keep");
    std::filesystem::create_directory(m_temp.Path() / "sys");
    // Writing through the link would overwrite a file outside the category's folder.
    std::filesystem::create_symlink(m_temp.Path() / "target", m_temp.Path() / "sys" / "a_x.exe");
    auto linked = Record("a_x.exe", 4);
    EXPECT_EQ(Download(*linked), DownloadOutcome::Failed);
    EXPECT_EQ(ReadFile("target"), "keep");
    // Both refusals come before any request is sent.
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(FileDownloadTest, StopsQuietlyWhenItsRecordIsNoLongerActive) {
    auto record = Record("slow_x.exe", 100000);
    m_server.Serve([&](const HttpRequestSeen&) {
        HttpAnswer hang;
        hang.action = HttpAnswer::Action::Hang;
        return hang;
    });
    // Clears the flag only after the request has arrived, so the download is stopped while it
    // waits for a reply that does not come.
    std::thread freer([&] {
        m_server.WaitForRequests(1);
        record->active = 0;
    });
    EXPECT_EQ(Download(*record), DownloadOutcome::Stopped);
    // Must come before the thread object goes out of scope, since destroying a joinable thread
    // ends the program.
    freer.join();
    EXPECT_FALSE(Exists("version_check.list"));
}

TEST(Base64EncodeMime, BreaksLinesAfterEvery76Characters) {
    struct Case {
        size_t bytes;
        std::vector<size_t> lineLengths;   // characters between the line breaks, the last one after the last break
    };
    // 57 bytes code to 57 / 3 * 4 = 76 characters. The break follows each full group of 57 bytes,
    // even at the very end, which leaves an empty last line. 56 bytes also give 76 characters,
    // through padding, but no break.
    const Case cases[] = {
        {1, {4}}, {3, {4}}, {56, {76}}, {57, {76, 0}}, {58, {76, 4}}, {114, {76, 76, 0}}, {115, {76, 76, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::string coded = updater::Base64EncodeMime(std::string(c.bytes, 'n').data(), c.bytes);
        std::vector<size_t> lengths;
        size_t start = 0;
        for (size_t end; (end = coded.find("\r\n", start)) != std::string::npos; start = end + 2) lengths.push_back(end - start);
        // What follows the last break, or the whole text when there is none; it can be 0.
        lengths.push_back(coded.size() - start);
        EXPECT_EQ(lengths, c.lineLengths);
    }
    // Bytes above 127 must be taken as unsigned, or their sign bits would spoil the neighbouring
    // characters.
    EXPECT_EQ(updater::Base64EncodeMime("\xE6\x98\x9E", 3), "5pie");
}

TEST(DownloadAddress, PercentEncodesTheCodedNameSoTheRequestLineStaysWhole) {
    // One byte more than a full line of 57, so the coded text holds a line break and ends in two
    // padding signs.
    std::string name(58, 'n');
    name[0] = '\xFB';   // makes '+' and '/' in the Base64 text
    std::string address = updater::DownloadAddress("http://h/get.asp?x=1&", name, 4096);
    std::string expectedCoded = updater::Base64EncodeMime(name.data(), name.size());
    ASSERT_NE(expectedCoded.find("\r\n"), std::string::npos);
    // Searching from the start of the name's value, the first raw special character must be the
    // equals sign of "&index=", six places into it. An unescaped one inside the name would be
    // found earlier.
    EXPECT_EQ(address.find_first_of("\r\n +/=", address.find("name=") + 5), address.find("&index=") + 6);
    EXPECT_EQ(QueryValue(address.substr(address.find('?') + 1), "name"), expectedCoded);
    EXPECT_TRUE(address.ends_with("&index=4096"));
}

}  // namespace
