/*
 * Creates folder trees inside temporary folders and checks the result on disk. The paths mix both
 * kinds of slash and non-ASCII names, exist in part or in full, or are relative.
 */
#include "core/directory_tree.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "karvo/testing/temp_folder.h"

namespace fs = std::filesystem;

TEST(CreateDirectoryTree, CreatesMissingParentsWhateverTheSeparator) {
    TempFolder temp;
    CreateDirectoryTree(temp.Path().wstring() + L"\\Data\\headicon/歌");
    EXPECT_TRUE(fs::is_directory(temp.Path() / "Data" / "headicon" / "歌"));
}

TEST(CreateDirectoryTree, LeavesExistingDirectoriesAndTheirFilesAlone) {
    TempFolder temp;
    fs::create_directories(temp.Path() / "a" / "b");
    std::ofstream(temp.Path() / "a" / "b" / "keep.txt") << "kept";

    CreateDirectoryTree((temp.Path() / "a" / "b" / "c").wstring());
    CreateDirectoryTree((temp.Path() / "a" / "b").wstring());

    EXPECT_TRUE(fs::is_directory(temp.Path() / "a" / "b" / "c"));
    // Four bytes is the length of "kept", so the file was neither emptied nor replaced.
    EXPECT_EQ(fs::file_size(temp.Path() / "a" / "b" / "keep.txt"), 4u);
}

TEST(CreateDirectoryTree, CreatesARelativePathUnderTheCurrentFolder) {
    TempFolder temp;
    const fs::path before = fs::current_path();
    // The current folder belongs to the whole process. It is put back before the check, so a
    // failure cannot leave later tests in a folder that is about to vanish.
    fs::current_path(temp.Path());
    CreateDirectoryTree(L"Data\\UserData\\");
    fs::current_path(before);
    EXPECT_TRUE(fs::is_directory(temp.Path() / "Data" / "UserData"));
}
