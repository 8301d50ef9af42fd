// The upload resume file on disk.
#include "services/break_info_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/file_size_limit.h"
#include "karvo/testing/temp_folder.h"

// Gives each test an empty folder and a path in it where no file exists yet. Text and WriteText
// bypass the code under test, so the exact file content can be checked and broken files can be set
// up.
class BreakInfoFile : public ::testing::Test {
protected:
    // Binary mode keeps line ends as they are on disk, which the exact comparisons need. A missing
    // file reads as an empty string.
    std::string Text() const {
        std::ifstream file(m_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    // The temporary stream is closed at the end of the statement, so the text is on file before
    // the next read.
    void WriteText(const std::string& text) const { std::ofstream(m_path, std::ios::binary) << text; }
    // The row goes in with only its id set and comes back filled. The result placed in found is 1
    // for a row, 0 for a readable path without that row, and -1 for a refusal.
    BreakInfo Read(int uploadId, int* found = nullptr) const {
        BreakInfo row;
        row.uploadID = uploadId;
        int result = ReadBreakInfoRow(m_path, row);
        if (found) *found = result;
        return row;
    }

    // Must be declared before m_path, whose initializer uses it.
    TempFolder m_folder;
    std::string m_path = m_folder.File("resume.xml");
};

TEST_F(BreakInfoFile, KeepsOneRowPerUploadWithTheLatestValues) {
    ASSERT_EQ(WriteBreakInfoRow(m_path, {7, 2, "a.wav"}), 0);
    ASSERT_EQ(WriteBreakInfoRow(m_path, {8, 5, "b.wav"}), 0);
    // A second write for upload 7 removes its old row and appends the new one. That is why 8 comes
    // before 7 in the text below.
    ASSERT_EQ(WriteBreakInfoRow(m_path, {7, 3, "c.wav"}), 0);
    int found = 0;
    BreakInfo row = Read(7, &found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(row.blockseq, 3);
    EXPECT_EQ(row.filename, "c.wav");
    EXPECT_EQ(Read(8).blockseq, 5);
    EXPECT_EQ(Text(),
              "<?xml version=\"1.0\"?>\n<NewDataSet>\n"
              "  <V_MusicList>\n    <UploadID>8</UploadID>\n    <Filename>b.wav</Filename>\n"
              "    <Blockseq>5</Blockseq>\n  </V_MusicList>\n"
              "  <V_MusicList>\n    <UploadID>7</UploadID>\n    <Filename>c.wav</Filename>\n"
              "    <Blockseq>3</Blockseq>\n  </V_MusicList>\n</NewDataSet>\n");
}

// Rows are the root's children only: a row inside a row (or a field) makes the file
// malformed, and a malformed file counts as an unreadable one. No row is ever freed twice
// through its parent.
TEST_F(BreakInfoFile, FilesWithoutOurRowsCountAsEmptyAndAreReplacedOnWrite) {
    const char* contents[] = {
        "<?xml version=\"1.0\"?>\n<NewDataSet/>\n",         // no row
        "garbage that is no XML",                            // unreadable
        "<Other><V_MusicList><UploadID>7</UploadID></V_MusicList></Other>",   // not our root
        "",                                                  // empty
        "<NewDataSet><V_MusicList><UploadID>7</UploadID><Blockseq>2</Blockseq>"
        "<V_MusicList><UploadID>7</UploadID><Blockseq>3</Blockseq></V_MusicList></V_MusicList></NewDataSet>",
        "<NewDataSet><V_MusicList><UploadID>7</UploadID><Filename><V_MusicList><UploadID>7</UploadID>"
        "</V_MusicList></Filename></V_MusicList></NewDataSet>",
    };
    for (const char* content : contents) {
        SCOPED_TRACE(content);
        WriteText(content);
        // Starts at a value that the expected results do not include, so a result that was not
        // stored would be noticed.
        int found = -2;
        Read(7, &found);
        EXPECT_EQ(found, 0);
        DeleteBreakInfoRows(m_path, 7);
        EXPECT_EQ(Text(), content);   // nothing to delete in a file without rows of ours
        ASSERT_EQ(WriteBreakInfoRow(m_path, {7, 4, "x.wav"}), 0);
        EXPECT_EQ(Read(7, &found).blockseq, 4);
        EXPECT_EQ(found, 1);
        const std::string text = Text();
        // Equal positions mean one row. Both searches would also agree if there were none, but the
        // read above has already found the row.
        EXPECT_EQ(text.find("<V_MusicList>"), text.rfind("<V_MusicList>"));   // the new row alone
    }
}

TEST_F(BreakInfoFile, ReadingNeedsAPathAnIdAndAFile) {
    struct Case { std::string path; int uploadId; };
    // One thing is missing in each case: the path, then the id, then the file itself.
    const Case cases[] = {{"", 7}, {m_path, 0}, {m_path, 7}};
    for (const Case& c : cases) {
        BreakInfo row;
        row.uploadID = c.uploadId;
        EXPECT_EQ(ReadBreakInfoRow(c.path, row), -1);
    }
    // A failed read must not leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(m_path));
    EXPECT_EQ(WriteBreakInfoRow("", {7, 1, "a"}), -1);
}

TEST_F(BreakInfoFile, TheFirstOfTwoRowsOfOneUploadIsRead) {
    // Written by hand, because WriteBreakInfoRow keeps one row per upload and could not produce
    // this file.
    WriteText("<NewDataSet><V_MusicList><UploadID>7</UploadID><Filename>first</Filename><Blockseq>2</Blockseq>"
              "</V_MusicList><V_MusicList><UploadID>7</UploadID><Filename>second</Filename><Blockseq>9</Blockseq>"
              "</V_MusicList></NewDataSet>");
    BreakInfo row = Read(7);
    EXPECT_EQ(row.filename, "first");
    EXPECT_EQ(row.blockseq, 2);
}

TEST_F(BreakInfoFile, DeletingRemovesOnlyThatUploadsRows) {
    WriteBreakInfoRow(m_path, {7, 2, "a.wav"});
    WriteBreakInfoRow(m_path, {8, 5, "b.wav"});
    const std::string before = Text();
    // An id that is not listed leaves the text exactly the same, and deleting from a missing file
    // must not create it.
    DeleteBreakInfoRows(m_path, 99);
    EXPECT_EQ(Text(), before);
    DeleteBreakInfoRows(m_path, 7);
    int found = 0;
    Read(7, &found);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(Read(8).blockseq, 5);
    DeleteBreakInfoRows(m_folder.File("none.xml"), 8);
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("none.xml")));
}

TEST_F(BreakInfoFile, AWriteThatCannotFinishLeavesTheOldFileWhole) {
    WriteBreakInfoRow(m_path, {7, 2, "a.wav"});
    const std::string before = Text();
    // A full disk: the new file cannot be written whole.
    EXPECT_EQ(testing_support::RunWithFileSizeLimit(before.size() / 2, [&] {
        // The new row is as long as the old one, 3 in place of 2, so half the old size cannot hold
        // it. The callback turns the expected -1 into 0, which the outer check compares.
        return WriteBreakInfoRow(m_path, {7, 3, "a.wav"}) == -1 ? 0 : 1;
    }), 0);
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(Read(7).blockseq, 2);
    EXPECT_EQ(WriteBreakInfoRow(m_path, {7, 3, "a.wav"}), 0);
    EXPECT_EQ(Read(7).blockseq, 3);
    // One entry in the folder means that neither the failed write nor the good one left a second
    // file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path()), {}), 1);
}
