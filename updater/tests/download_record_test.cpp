/*
 * Checks the download queue from its text list to its binary file, and the figures shown while it
 * is worked off. The first test loads update.list, marks the records and reads the saved
 * uping.list back byte by byte, so it pins the file's layout. The second feeds byte counts and
 * times to ComputeProgress and compares the bar, the size text and the optional time text.
 */
#include "core/download_record.h"

#include <gtest/gtest.h>

#include "core/progress_text.h"
#include "support/updater_fixture.h"

namespace {

using namespace testing_support;

// Reads four bytes, least significant first, starting from the highest so that each shift makes
// room for the next lower one. The cast to unsigned char keeps bytes above 127 from spreading
// their sign over the value. The caller must leave four bytes from offset on.
int32_t Int32At(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[offset + static_cast<size_t>(i)]);
    return static_cast<int32_t>(value);
}

class DownloadQueueTest : public UpdaterFolderTest {};

TEST_F(DownloadQueueTest, LoadsUpdateListUpToItsFirstShortLineAndDeletesIt) {
    // The name with a slash drops its own line, while the short line "ab" ends the reading, so
    // after_short.exe is not loaded although it is well formed. In the third line the category
    // stands in the fifth field, not the fourth.
    WriteFile("update.list",
              "player_setup.exe,1048576,105,sys\r\nbad_name/x.exe,1,1,sys\r\nflash_a.exe,70000,9,x,flash\r\n"
              "ab\r\nafter_short.exe,5,5,sys\r\n");
    updater::DownloadQueue queue = updater::LoadUpdateQueue(m_paths);
    ASSERT_EQ(queue.records.size(), 2u);
    EXPECT_EQ(queue.records[1]->name, "flash_a.exe");
    EXPECT_EQ(queue.records[1]->size, 70000);
    EXPECT_EQ(queue.records[1]->version, "9");
    EXPECT_EQ(queue.records[1]->category, "flash");
    // The dropped lines add nothing to the total: 1048576 + 70000 = 1118576.
    EXPECT_EQ(queue.totalBytes, 1048576 + 70000);
    EXPECT_FALSE(Exists("update.list"));

    queue.records[0]->active = 1;
    queue.records[1]->finished = 1;
    ASSERT_TRUE(updater::SaveQueueFile(m_paths, queue));
    std::string saved = ReadFile("uping.list");
    // Two records of 100 bytes each. Within a record the name starts at 0, the size at 52, the
    // version at 56, the category at 76, active at 92 and finished at 96; unused bytes of the name
    // are zero.
    ASSERT_EQ(saved.size(), 200u);
    EXPECT_EQ(saved.substr(0, 17), std::string("player_setup.exe\0", 17));
    EXPECT_EQ(saved.substr(17, 35), std::string(35, '\0'));
    EXPECT_EQ(Int32At(saved, 52), 1048576);
    EXPECT_EQ(saved.substr(56, 4), std::string("105\0", 4));
    EXPECT_EQ(saved.substr(76, 4), std::string("sys\0", 4));
    EXPECT_EQ(Int32At(saved, 92), 1);
    EXPECT_EQ(Int32At(saved, 96), 0);
    EXPECT_EQ(Int32At(saved, 100 + 92), 0);
    EXPECT_EQ(Int32At(saved, 100 + 96), 1);
}

TEST(ComputeProgress, ShowsTheBarTheMegabytesAndTheTimeLeft) {
    struct Case {
        const char* why;
        int64_t left;
        // The cases give, in order, the size of the current file, the bytes of the files before
        // it, the bytes of the whole queue, the bytes already there at the start, and the
        // milliseconds since then.
        updater::DownloadFigures figures;
        int bar;
        const wchar_t* size;
        const wchar_t* time;   // nullptr: the time text stays
    };
    const int64_t mb = 1048576;
    // In the fourth case 1 MB is there, half of it from before the start, so 0.5 MB came in 5
    // seconds. The 9 MB left then take 90 seconds, shown as 1 minute 30. Without elapsed time or
    // new bytes there is no rate to divide by, and no time text.
    const Case cases[] = {
        {"1.58 of 10.0 MB, cut not rounded", 10 * mb - 1656750, {10 * mb, 0, 10 * mb, 0, 0}, 16, L"(1.5MB,共10.0MB)", nullptr},
        {"a second file counts the first", 500000, {1000000, 3 * mb, 3 * mb + 1000000, 0, 1000}, 50,
         L"(3.4MB,共3.9MB)", L"剩余:0秒"},
        {"minutes and seconds", 9 * mb, {10 * mb, 0, 10 * mb, 0, 10000}, 10, L"(1.0MB,共10.0MB)", L"剩余:1分30秒"},
        {"the rate counts only what came since the start", 9 * mb, {10 * mb, 0, 10 * mb, mb / 2, 5000}, 10,
         L"(1.0MB,共10.0MB)", L"剩余:1分30秒"},
        {"no byte since the start", 9 * mb, {10 * mb, 0, 10 * mb, mb, 5000}, 10, L"(1.0MB,共10.0MB)", nullptr},
        {"a whole file sets the bar back", 0, {mb, 0, mb, 0, 100}, 0, L"(1.0MB,共1.0MB)", L"剩余:0秒"},
        {"an empty file divides by nothing", 0, {0, 0, 0, 0, 100}, 0, L"(0.0MB,共0.0MB)", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        updater::ProgressDisplay display = updater::ComputeProgress(c.left, c.figures);
        EXPECT_EQ(display.barPos, c.bar);
        EXPECT_EQ(display.sizeText, c.size);
        EXPECT_EQ(display.timeText.has_value(), c.time != nullptr);
        // A failed EXPECT does not end the test, so the text is read only when it is there.
        if (c.time && display.timeText) {
            EXPECT_EQ(*display.timeText, c.time);
        }
    }
}

}  // namespace
