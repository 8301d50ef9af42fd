// Scene blocks and file fragments as read from the server and written to disk.
#include "services/update_packets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/local_file.h"
#include "services/update_fixture.h"
#include "support/file_size_limit.h"
#include "karvo/testing/temp_folder.h"

using testing_support::FragmentBody;
using testing_support::SceneBlockBody;

// Feeds byte bodies straight to the parsers and the fragment writer, with no server or client
// between. A parser accepts a body only when the lengths inside it fit the bytes given, and the
// record it fills is what WriteFragToFile puts on disk. The caller places the target folder in
// savePath after parsing, and the writer completes it with the fragment's name. The later tests
// check that a failed write leaves the earlier file whole.
TEST(UpdatePackets, LengthsFromTheServerMustFitWhatArrived) {
    const std::string fragment = FragmentBody("name", 1, true, "data");
    const std::string scene = SceneBlockBody(1, true, 1, "data");
    FILE_DOWNLOAD_INFO_T record;
    SCENE_INFO_T block;
    // Each shorter length is tried: the fragment has 33 bytes, so cuts 0 to 32 must all fail,
    // wherever they fall in the numbers, the name or the data.
    for (size_t cut = 0; cut < fragment.size(); ++cut)
        EXPECT_FALSE(ParseFileFragment(fragment.data(), cut, record)) << cut;
    // The count is handed on from block to block of one download. At 0 there is none to compare
    // with yet, so the full block with count 1 is accepted.
    uint32_t blockCount = 0;
    for (size_t cut = 0; cut < scene.size(); ++cut)
        EXPECT_FALSE(ParseSceneBlock(scene.data(), cut, blockCount, block)) << cut;
    ASSERT_TRUE(ParseFileFragment(fragment.data(), fragment.size(), record));
    // The name arrives without a terminator but must end in one in the record. The data is
    // compared by its length instead.
    EXPECT_STREQ(record.name, "name");
    EXPECT_EQ(std::string(record.data, 4), "data");
    ASSERT_TRUE(ParseSceneBlock(scene.data(), scene.size(), blockCount, block));
    EXPECT_EQ(std::string(block.data, 4), "data");

    // This body is complete and its lengths agree, so the cap on the name is the only reason to
    // refuse it.
    const std::string longName = FragmentBody(std::string(kFragmentNameCap + 1, 'n'), 1, true, "");
    EXPECT_FALSE(ParseFileFragment(longName.data(), longName.size(), record));
}

TEST(UpdatePackets, PlainFileNamesStayInTheirFolder) {
    struct Case { std::string name; bool plain; };
    // Only the whole names . and .. are refused, so ..setup passes. The last name is built with
    // length 3, since as ordinary C text it would end at the zero byte and look like a plain a.
    const Case cases[] = {
        {"setup.exe", true}, {"..setup", true}, {"a b.txt", true},
        {"", false}, {".", false}, {"..", false}, {"../x", false}, {"a/b", false},
        {"/etc/passwd", false}, {"a\\b", false}, {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPlainFileName(c.name), c.plain) << c.name;
}

TEST(WriteFragToFile, AnEmptyFirstFragmentTruncatesAndAPathThatDoesNotFitIsRefused) {
    TempFolder folder;
    const std::string path = folder.File("f.bin");
    std::ofstream(path) << "old";
    FILE_DOWNLOAD_INFO_T fragment;
    const std::string body = FragmentBody("f.bin", 1, true, "");
    ASSERT_TRUE(ParseFileFragment(body.data(), body.size(), fragment));
    std::string folderPath = folder.Path().string() + "/";
    std::strcpy(fragment.savePath, folderPath.c_str());
    EXPECT_EQ(WriteFragToFile(fragment), 0);
    // savePath goes in as a folder ending in a slash and comes back as the full path of the file.
    EXPECT_EQ(fragment.savePath, path);
    std::ifstream written(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "");

    // The folder text itself fits with 2 bytes to spare after its terminator, but the 5 letters of
    // f.bin no longer do.
    std::string deep(sizeof fragment.savePath - 3, 'd');
    std::strcpy(fragment.savePath, deep.c_str());
    EXPECT_EQ(WriteFragToFile(fragment), -1);
}

// Fragments gather beside the file, which the last one replaces whole: until then, and
// whatever fails on the way (here a full disk), the old file stays as it was.
TEST(WriteFragToFile, OnlyTheLastFragmentReplacesTheFile) {
    TempFolder folder;
    const std::string path = folder.File("f.bin");
    std::ofstream(path) << "old content";
    auto write = [&](int number, bool last, const std::string& data) {
        FILE_DOWNLOAD_INFO_T fragment;
        const std::string body = FragmentBody("f.bin", number, last, data);
        // A body that does not parse gives -2, so it cannot be mistaken for the -1 of a failed
        // write that the test expects further down.
        if (!ParseFileFragment(body.data(), body.size(), fragment)) return -2;
        std::strcpy(fragment.savePath, (folder.Path().string() + "/").c_str());
        return WriteFragToFile(fragment);
    };
    ASSERT_EQ(write(1, false, "AB"), 0);
    EXPECT_EQ(FileText(path), "old content");
    ASSERT_EQ(write(2, true, "CD"), 0);
    EXPECT_EQ(FileText(path), "ABCD");
    // One entry in the folder means that the file used for gathering is gone once the last
    // fragment has replaced the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);

    const std::string large(64 * 1024, 'x');
    // The 64 KiB fragment cannot fit under the 16 KiB limit. The lambda turns the expected -1 into
    // 0, so 0 here means that the write failed as it should.
    EXPECT_EQ(testing_support::RunWithFileSizeLimit(16 * 1024, [&] { return write(1, true, large) == -1 ? 0 : 1; }), 0);
    EXPECT_EQ(FileText(path), "ABCD");
    // Here the first fragment of 2 bytes fits and only the last one fails, so the gathered part
    // exists already when the error comes, and ABCD must still survive.
    EXPECT_EQ(testing_support::RunWithFileSizeLimit(16 * 1024, [&] {
        return write(1, false, "EF") == 0 && write(2, true, large) == -1 ? 0 : 1;
    }), 0);
    EXPECT_EQ(FileText(path), "ABCD");
}
