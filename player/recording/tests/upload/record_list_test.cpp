// The record list file: its layout as written, what reading keeps and drops (the files a
// list names are deleted and uploaded, so only the record folder's own count), and a
// failed write that leaves the old file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "record_list_file.h"
#include "recording/upload_manager.h"
#include "support/file_size_limit.h"

namespace {

// Local times are read and written in UTC here, so the figures do not depend on the
// machine's zone.
class RecordListTest : public ::testing::Test {
protected:
    // The zone must be set before a test converts a time, because the expected figures, such as
    // hour 5 for 1330837629, hold in UTC only.
    void SetUp() override {
        const char* zone = std::getenv("TZ");
        // An unset TZ is kept apart from an empty one, so that TearDown can remove the variable
        // instead of leaving it set to nothing.
        m_zone = zone ? std::optional<std::string>(zone) : std::nullopt;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        // Temp is the record folder; Data lies beside it and holds the list, and also serves as a
        // place outside the record folder.
        std::filesystem::create_directories(m_folder.Path() / "Temp");
        std::filesystem::create_directories(m_folder.Path() / "Data");
    }
    // The environment belongs to the whole process, so the old zone is put back for whatever runs
    // next; tzset makes the C library take up the change.
    void TearDown() override {
        if (m_zone) ::setenv("TZ", m_zone->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }

    std::wstring RecordFolder() const { return karvo::Utf8ToWide(m_folder.File("Temp")); }
    // The file is really created, with a few bytes in it, because reading a list drops a record
    // whose file is not there.
    std::wstring RecordingFile(const std::string& name) const {
        const std::string path = m_folder.File("Temp/" + name);
        std::ofstream(path) << "wmv";
        return karvo::Utf8ToWide(path);
    }
    std::wstring ListPath() const { return karvo::Utf8ToWide(m_folder.File("Data/42_File.xml")); }
    // The callbacks hold this fixture, so a manager must not outlive it. Each call gives a new
    // manager with an empty memory over the same list path, which lets a second one stand for a
    // restarted player. The other callbacks stay unset, as these tests only put, save, load and
    // list.
    CUploadManager Manager() const {
        UploadManagerSetup setup;
        setup.recordListPath = [this] { return ListPath(); };
        setup.recordFolder = [this] { return RecordFolder(); };
        return CUploadManager(std::move(setup));
    }

    TempFolder m_folder;
    std::optional<std::string> m_zone;
};

// Each stored field gets a value that can be recognised when read back. The song name holds an
// ampersand and quotes to bring out the escaping, and wavePath, uploading and uploadAttempts
// differ from their defaults so that their loss in the file can be seen.
UploadRecord Sample(const std::wstring& key, const std::wstring& filePath) {
    UploadRecord record;
    record.FileKey = key;
    record.FilePath = filePath;
    record.SongName = L"月亮 & \"星\"";
    record.SongID = L"s1";
    record.Pinyin = L"yl";
    record.FileUploadPackets = 3;
    record.FileBlockTotal = 9;
    record.RecMode = 4;
    record.FileuploadID = 17;
    record.FiletotalRecTime = 212;
    record.UploadUrl = L"http://u/1.wmv";
    record.Weighted_Score = 88;
    record.ScoreOfGVolShape = 70;
    record.ScoreOfPitch = 91;
    record.ScoreOfBeatOn = 85;
    record.recordTime = 1330837629;   // 2012-03-04 05:07:09 UTC
    record.wavePath = L"/not/in/the/file.wav";
    record.uploading = 1;
    record.uploadAttempts = 2;
    return record;
}

TEST_F(RecordListTest, IsWrittenInTheListLayoutWithCrLfAndReadBack) {
    recording::RecordList records;
    const std::wstring path = RecordingFile("20120304050709_s1End.wmv");
    records[L"20120304050709_s1"] = Sample(L"20120304050709_s1", path);
    const std::string filePath = karvo::WideToUtf8(path);
    // The text is compared byte for byte: attribute order, indents and line ends all count. The
    // song name is spelled out in its UTF-8 bytes, and the time parts carry no leading zeros, so
    // 05:07:09 becomes 5, 7 and 9.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
        "<Root>\r\n"
        // TinyXML's printer quotes a value holding '"' with single quotes.
        "    <Task SongName='\xE6\x9C\x88\xE4\xBA\xAE &amp; &quot;\xE6\x98\x9F&quot;' SongID=\"s1\" Pinyin=\"yl\" "
        "FileUploadPackets=\"3\" FileBlockTotal=\"9\" RecMode=\"4\" FileKey=\"20120304050709_s1\" FilePath=\"" +
        filePath +
        "\" FileuploadID=\"17\" FiletotalRecTime=\"212\" UploadUrl=\"http://u/1.wmv\" Weighted_Score=\"88\" "
        "ScoreOfGVolShape=\"70\" ScoreOfPitch=\"91\" ScoreOfBeatOn=\"85\">\r\n"
        "        <Time Year=\"2012\" Month=\"3\" Day=\"4\" Hour=\"5\" Minute=\"7\" Second=\"9\" />\r\n"
        "    </Task>\r\n"
        "</Root>\r\n";
    const std::string text = recording::RecordListText(records);
    EXPECT_EQ(text, expected);
    // An empty list still gives a whole document, with a self-closing root.
    EXPECT_EQ(recording::RecordListText({}), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<Root />\r\n");

    // The record survives the reading only because RecordingFile made its file in this folder.
    const recording::RecordList read = recording::ReadRecordList(text, RecordFolder());
    ASSERT_EQ(read.size(), 1u);
    const UploadRecord& back = read.begin()->second;
    const UploadRecord written = Sample(L"20120304050709_s1", path);
    EXPECT_EQ(back.SongName, written.SongName);
    EXPECT_EQ(back.recordTime, written.recordTime);
    EXPECT_EQ(back.FileuploadID, 17);
    EXPECT_EQ(back.FileUploadPackets, 3);
    EXPECT_EQ(back.ScoreOfBeatOn, 85);
    EXPECT_EQ(back.UploadUrl, written.UploadUrl);
    // What the list does not keep.
    EXPECT_TRUE(back.wavePath.empty());
    EXPECT_EQ(back.uploading, 0);
    EXPECT_EQ(back.uploadAttempts, 0);
    // The text form pads each part to two digits, unlike the numbers in the file.
    EXPECT_EQ(back.GetRecordTimeText(), L"2012-03-04 05:07:09");
}

TEST_F(RecordListTest, ReadingKeepsOnlyRecordsWhoseMusicVideoIsARegularFileOfTheRecordFolder) {
    const std::string inFolder = karvo::WideToUtf8(RecordingFile("aEnd.wmv"));
    const std::string other = m_folder.File("Data/elsewhere.wmv");
    std::ofstream(other) << "x";
    const std::string link = m_folder.File("Temp/linkEnd.wmv");
    ::symlink(other.c_str(), link.c_str());
    // The last separator is a backslash, as in a Windows path; the record must be kept, so it has
    // to be taken as a separator.
    const std::string backslashed = m_folder.File("Temp") + "\\aEnd.wmv";
    // Taken before any list is read; a record without a usable time gets its construction time,
    // which the check below allows to lie up to 5 seconds away.
    const time_t now = std::time(nullptr);

    struct Case {
        const char* name;
        std::string tasks;
        int count;                  // records read
        std::int64_t time = -1;     // -1: not checked; 0: left as constructed (now)
    };
    // Key and path go in unescaped, so they must not hold quotes, ampersands or angle brackets.
    const auto task = [](const std::string& key, const std::string& path, const std::string& time = "") {
        return "<Task FileKey=\"" + key + "\" FilePath=\"" + path + "\">" + time + "</Task>";
    };
    // This is 2012-03-04 05:07:09, which is 1330837629 in UTC.
    const std::string march7 = "<Time Year=\"2012\" Month=\"3\" Day=\"4\" Hour=\"5\" Minute=\"7\" Second=\"9\"/>";
    // Of the two tasks with one key only the second has a time, so reading 1330837629 shows that
    // the later one replaced the earlier. The way out starts with the record folder's own path,
    // and the link lies inside it, so comparing the start of the path would let both through.
    // February 31st must not roll over into March: the record stays, with the time it was
    // constructed with.
    const Case cases[] = {
        {"a file of the folder", task("k", inFolder, march7), 1, 1330837629},
        {"two tasks of one key: the later", task("k", inFolder) + task("k", inFolder, march7), 1, 1330837629},
        {"two keys", task("k1", inFolder) + task("k2", inFolder), 2},
        {"a deleted file", task("k", m_folder.File("Temp/goneEnd.wmv")), 0},
        {"a file outside the folder", task("k", other), 0},
        {"a way out of the folder", task("k", m_folder.File("Temp/../Data/elsewhere.wmv")), 0},
        {"a link out of the folder", task("k", link), 0},
        {"the folder itself", task("k", m_folder.File("Temp")), 0},
        {"backslashes", task("k", backslashed), 1},
        {"February 31st", task("k", inFolder, "<Time Year=\"2012\" Month=\"2\" Day=\"31\" Hour=\"5\" Minute=\"7\" Second=\"9\"/>"), 1, 0},
        {"the failed-conversion time", task("k", inFolder, "<Time Year=\"0\" Month=\"0\" Day=\"0\" Hour=\"-1\" Minute=\"-1\" Second=\"-1\"/>"), 1, 0},
        {"no time", task("k", inFolder), 1, 0},
        {"other elements passed over", "<Other FilePath=\"" + inFolder + "\"/>" + task("k", inFolder), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const recording::RecordList read =
            recording::ReadRecordList("<?xml version='1.0'?><Root>" + c.tasks + "</Root>", RecordFolder());
        // This has to stop the test on a mismatch, since the time checks below read the first
        // record.
        ASSERT_EQ(static_cast<int>(read.size()), c.count);
        if (c.time > 0) {
            EXPECT_EQ(read.begin()->second.recordTime, c.time);
        } else if (c.time == 0) {
            EXPECT_NEAR(static_cast<double>(read.begin()->second.recordTime), static_cast<double>(now), 5.0);
        }
    }

    // Alone this text would give one record, so the cases built on it come back empty because of
    // what was added or cut off.
    const std::string valid = "<Root>" + task("k", inFolder) + "</Root>";
    // The cases cover no document at all, a document type, a run of opening brackets, a task
    // buried under nine extra levels, an end tag cut to its first four characters, and a valid
    // list pushed past the size cap by leading blanks.
    const std::string hostile[] = {
        "",
        "not xml",
        "<!DOCTYPE r [<!ENTITY e \"x\">]>" + valid,
        "<Root>" + std::string(40, '<') + "</Root>",
        std::string(30, ' ') + "<Root><a><b><c><d><e><f><g><h><i>" + task("k", inFolder) + "</i></h></g></f></e></d></c></b></a></Root>",
        valid.substr(0, valid.size() - 3),
        std::string(recording::kRecordListFileCap + 1, ' ') + valid,
    };
    for (const std::string& text : hostile) EXPECT_TRUE(recording::ReadRecordList(text, RecordFolder()).empty()) << text.substr(0, 60);
}

// The id becomes part of a file name, so a separator, dots, a letter or a blank must give an empty
// path; so must no digits at all, or 21 of them.
TEST_F(RecordListTest, OnlyAPlainDigitUserIdNamesAListFile) {
    EXPECT_EQ(RecordListPath(L"/p", L"123456"), L"/p/Data/123456_File.xml");
    for (const wchar_t* userId : {L"", L"../x", L"12/3", L"a1", L" 1", L"123456789012345678901"})
        EXPECT_TRUE(RecordListPath(L"/p", userId).empty()) << karvo::WideToUtf8(userId);
}

// The keys are put in as k2, then k1, and must come back sorted.
TEST_F(RecordListTest, TheManagerSavesWholeAndAFailedWriteLeavesTheOldFile) {
    CUploadManager manager = Manager();
    manager.PutRecord(Sample(L"k2", RecordingFile("k2End.wmv")));
    manager.PutRecord(Sample(L"k1", RecordingFile("k1End.wmv")));
    ASSERT_TRUE(manager.SaveRecordList());
    const std::string saved = FileText(karvo::WideToUtf8(ListPath()));

    // A disk that is full: the new list does not fit, the old one stays whole.
    manager.PutRecord(Sample(L"k3", RecordingFile("k3End.wmv")));
    // The limit is half of the two-record list, so a list of three cannot fit. The callback turns
    // the result of the save into a number, and 0 means that it reported the failure.
    const int failed = testing_support::RunWithFileSizeLimit(saved.size() / 2, [&] { return manager.SaveRecordList() ? 1 : 0; });
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(FileText(karvo::WideToUtf8(ListPath())), saved);

    // The second manager knows only what the file holds; k3 stayed in the memory of the first.
    CUploadManager reader = Manager();
    reader.LoadRecordList();
    EXPECT_EQ(reader.Keys(), (std::vector<std::wstring>{L"k1", L"k2"}));
    // A list the member's folder no longer holds files for empties on reading, and the
    // next save writes it so.
    std::filesystem::remove(m_folder.File("Temp/k1End.wmv"));
    // Loading again replaces what the manager held: k1 was there after the first load and is gone
    // now.
    reader.LoadRecordList();
    EXPECT_EQ(reader.Keys(), std::vector<std::wstring>{L"k2"});
    ASSERT_TRUE(reader.SaveRecordList());
    EXPECT_EQ(FileText(karvo::WideToUtf8(ListPath())).find("k1End"), std::string::npos);
}

}  // namespace
