#include "core/local_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.h"

TEST(IsPlainFileName, AcceptsOnlyNamesThatStayInTheirFolder) {
    struct Case { std::wstring name; bool plain; };
    const Case cases[] = {
        {L"abc.png", true}, {L"头像 1.jpg", true}, {L"..a", true}, {L"", false}, {L".", false}, {L"..", false},
        {L"../x", false}, {L"a/b", false}, {L"/abs", false}, {L"..\\x", false}, {std::wstring(L"a\0b", 3), false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPlainFileName(c.name), c.plain) << c.name.size();
}

TEST(LocalFile, WholeFileRoundTripWithinItsCap) {
    TempFolder folder;
    const std::string path = folder.File("f.bin");
    const std::string bytes("a\0b\xff", 4);
    ASSERT_TRUE(WriteWholeFile(path, bytes));
    EXPECT_EQ(ReadWholeFile(path, 4), bytes);
    EXPECT_FALSE(ReadWholeFile(path, 3));   // over the cap: refused, not cut
    EXPECT_FALSE(ReadWholeFile(folder.File("missing"), 10));
    EXPECT_FALSE(ReadWholeFile(folder.Path().string(), 10));   // a folder is no file
    EXPECT_FALSE(WriteWholeFile(folder.File("no/such/folder"), "x"));
    ASSERT_TRUE(WriteWholeFile(path, ""));
    EXPECT_EQ(ReadWholeFile(path, 0), "");
}

TEST(LocalFile, ReadsFilesThatDoNotTellTheirSizeWithinTheCap) {
    // Files under /proc report a size of 0; the mappings list of a test runs well past
    // the first read block.
    const std::optional<std::string> maps = ReadWholeFile("/proc/self/smaps", 64 * 1024 * 1024);
    ASSERT_TRUE(maps);
    EXPECT_GT(maps->size(), 16u * 1024);
    EXPECT_EQ(maps->back(), '\n');
    EXPECT_FALSE(ReadWholeFile("/proc/self/smaps", maps->size() / 2));
}
