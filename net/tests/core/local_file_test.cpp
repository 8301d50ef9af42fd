#include "core/local_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "core/xml_doc.h"
#include "support/file_size_limit.h"
#include "karvo/testing/fifo_reader.h"
#include "karvo/testing/temp_folder.h"

using testing_support::RunWithFileSizeLimit;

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

// The new file takes the old one's place with its permissions, not those of a
// temporary file.
TEST(LocalFile, AReplacedFileKeepsItsPermissions) {
    TempFolder folder;
    const std::string path = folder.File("shared.xml");
    ASSERT_TRUE(WriteWholeFile(path, "old"));
    for (const mode_t mode : {mode_t{0640}, mode_t{0604}}) {
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(WriteWholeFile(path, "new"));
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
    }
    EXPECT_EQ(FileText(path), "new");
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

TEST(LocalFile, APipeInAFilesPlaceIsRefusedWithoutWaitingForAWriter) {
    TempFolder folder;
    std::optional<std::string> bytes = std::string("unread");
    EXPECT_TRUE(karvo::testing::ReturnsWithoutAWriter(folder.File("pipe.ini"),
                                                      [&] { bytes = ReadWholeFile(folder.File("pipe.ini"), 1024); }));
    EXPECT_FALSE(bytes);
    bool loaded = true;
    EXPECT_TRUE(karvo::testing::ReturnsWithoutAWriter(folder.File("pipe.xml"),
                                                      [&] { loaded = static_cast<bool>(XmlDoc::LoadFile(folder.File("pipe.xml"))); }));
    EXPECT_FALSE(loaded);
}

// Every local file is replaced whole or not at all: a write that fails midway (here on
// a full disk) leaves the old file as it was and nothing else in its folder.
TEST(LocalFile, AWriteThatFailsMidwayLeavesTheOldFileWhole) {
    TempFolder folder;
    const std::string path = folder.File("list.xml");
    XmlDoc large = XmlDoc::Create();
    XmlAddChild(XmlNewTextNode("ROW", std::string(64 * 1024, 'n')), large.CreateRoot("ROOT"));
    struct Case { const char* name; std::function<bool()> write; };
    const Case cases[] = {
        {"bytes", [&] { return WriteWholeFile(path, std::string(64 * 1024, 'b')); }},
        {"xml", [&] { return large.SaveFile(path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteWholeFile(path, "old"));
        EXPECT_EQ(RunWithFileSizeLimit(16 * 1024, [&] { return c.write() ? 1 : 0; }), 0);
        EXPECT_EQ(FileText(path), "old");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
        ASSERT_TRUE(c.write());
        EXPECT_GE(FileText(path).size(), 64u * 1024);
    }
}
