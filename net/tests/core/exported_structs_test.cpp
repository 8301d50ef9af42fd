/*
 * Checks that the exported structs which own heap buffers copy them deeply. The destructor of the
 * MIDI list prints a line when it frees a buffer, so the captured output also counts the releases.
 */
#include "karvonet/exported_structs.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(SynMidiFileList, DefaultOneDestroysSilently) {
    testing::internal::CaptureStdout();
    { SYN_MIDIFILE_LIST_T empty; }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(SynMidiFileList, CopiesOwnTheirBuffers) {
    testing::internal::CaptureStdout();
    {
        // The inner scope destroys the three objects before the output is read.
        SYN_MIDIFILE_LIST_T original;
        original.headValue = 7;
        original.data = new char[3]{'a', 'b', 'c'};
        original.dataLength = 3;
        SYN_MIDIFILE_LIST_T copy(original);
        SYN_MIDIFILE_LIST_T assigned;
        assigned = original;
        EXPECT_NE(copy.data, original.data);   // two owners of one block would free it twice
        EXPECT_EQ(std::memcmp(copy.data, "abc", 3), 0);
        EXPECT_EQ(assigned.headValue, 7u);
        EXPECT_EQ(std::memcmp(assigned.data, "abc", 3), 0);
    }
    // One line for each of original, copy and assigned: three owners, three blocks, each released
    // once.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "释放歌曲MIDI内存成功\n释放歌曲MIDI内存成功\n释放歌曲MIDI内存成功\n");
}

TEST(FileDownloadInfo, CopyDuplicatesNameDataAndPath) {
    FILE_DOWNLOAD_INFO_T original;
    original.name = new char[4]{'a', '.', 'b', '\0'};
    // The length leaves out the closing zero, but the copy has to carry it, since the name is
    // compared as a C string below.
    original.nameLength = 3;
    original.data = new char[2]{1, 2};
    original.dataLength = 2;
    std::strcpy(original.savePath, "dir/");
    FILE_DOWNLOAD_INFO_T copy(original);
    EXPECT_NE(copy.name, original.name);
    EXPECT_STREQ(copy.name, "a.b");
    EXPECT_NE(copy.data, original.data);
    EXPECT_STREQ(copy.savePath, "dir/");
}
