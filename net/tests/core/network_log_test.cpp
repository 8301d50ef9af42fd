/*
 * Exercises the log through what it leaves in the current folder: a test sets the targets and the
 * highest level, writes messages, then reads the files back. The fixture moves the whole process
 * into a temporary folder and back, so these tests cannot share a process with threads that rely
 * on the current folder.
 */
#include "core/network_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "karvo/testing/temp_folder.h"

// Runs each test in a fresh folder, since the log writes into the current folder.
class NetWorkLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder.Path());
    }
    // This runs before the fixture's members are destroyed, so the process has left the folder by
    // the time m_folder goes.
    void TearDown() override { std::filesystem::current_path(m_previous); }

    std::filesystem::path m_previous;
    TempFolder m_folder;
};

TEST_F(NetWorkLogTest, StartUpSettingsWriteNothing) {
    NetWorkLog log;
    testing::internal::CaptureStdout();
    EXPECT_EQ(log.Write(1, "hidden %d", 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.Path()));
}

TEST_F(NetWorkLogTest, DatedFileCarriesLevelAndTimePrefixes) {
    NetWorkLog log;
    log.Configure(NetWorkLog::kDatedFile | NetWorkLog::kTimePrefix | NetWorkLog::kLevelPrefix, 5);
    EXPECT_GT(log.Write(3, "first %s", "line"), 0);
    EXPECT_GT(log.Write(5, "second"), 0);
    // The limit of 5 is inclusive: level 5 was written, level 6 returns 0.
    EXPECT_EQ(log.Write(6, "too detailed"), 0);

    std::vector<std::filesystem::path> files(std::filesystem::directory_iterator(m_folder.Path()), {});
    ASSERT_EQ(files.size(), 1u);
    // The date changes daily, so only the name's length is compared.
    EXPECT_EQ(files[0].filename().string().size(), std::string("20261217.log").size());
    std::string text = FileText(files[0]);
    // Searching backwards from position 0 can match only at the very start.
    EXPECT_EQ(text.rfind("Level(3) ", 0), 0u);
    EXPECT_NE(text.find("###first line\n"), std::string::npos);
    EXPECT_NE(text.find("Level(5) "), std::string::npos);
    EXPECT_NE(text.find("###second\n"), std::string::npos);
}

TEST_F(NetWorkLogTest, FixedFileGrowsAndIsNeverTruncated) {
    std::ofstream("NetWorkLog.log") << "kept\n";
    NetWorkLog log;
    log.Configure(NetWorkLog::kFixedFile, 5);
    log.Write(1, "one");
    log.Write(2, "two");
    EXPECT_EQ(FileText("NetWorkLog.log"), "kept\none\ntwo\n");
}

TEST_F(NetWorkLogTest, CutsAnOverlongMessage) {
    NetWorkLog log;
    log.Configure(NetWorkLog::kFixedFile, 5);
    std::string huge(200000, 'x');
    log.Write(1, "%s", huge.c_str());
    EXPECT_EQ(FileText("NetWorkLog.log").size(), NetWorkLog::kMessageCapacity - 1 + 1);   // cut text + line break
}
