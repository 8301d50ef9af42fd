/*
 * Checks how BinaryBody builds a request body from length-prefixed text, little-endian integers
 * and whole files, and that a refused file adds nothing to the bytes. Each test compares the exact
 * bytes or the size of the body. Files are made in a TempFolder, except for one read from sysfs.
 */
#include "main/file_request.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "karvo/testing/temp_folder.h"

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

TEST(BinaryBody, LaysOutLengthsAndValuesLittleEndianBeforeTheFile) {
    TempFolder folder;
    // The explicit count keeps the bytes after the embedded zero; the literal alone would end at
    // 0x01.
    WriteFile(folder.File("f.bin"), std::string("\x01\x00\xFF", 3));
    BinaryBody body;
    body.AddText("ab").AddU16(0x0102).AddI32(-2);
    ASSERT_TRUE(body.AddFile(folder.File("f.bin")));
    // Text and file get a four-byte length, integers none, which makes 19 bytes. The literal is
    // split so that "ab" is not read as part of the hex escape before it.
    EXPECT_EQ(body.Bytes(), std::string("\x02\x00\x00\x00" "ab" "\x02\x01" "\xFE\xFF\xFF\xFF"
                                        "\x03\x00\x00\x00" "\x01\x00\xFF",
                                        4 + 2 + 2 + 4 + 4 + 3));
}

TEST(BinaryBody, FileThatCannotBeReadInFullLeavesTheBodyAsItWas) {
    TempFolder folder;
    std::filesystem::create_directory(folder.File("a folder"));
    // Sparse: its size passes the cap without using the disk.
    std::ofstream(folder.File("huge.bin")).close();
    std::filesystem::resize_file(folder.File("huge.bin"), kFileBodyCap);
    WriteFile(folder.File("fits.bin"), "");

    struct Case { const char* name; std::string path; };
    const Case cases[] = {
        {"missing", folder.File("missing.bin")},
        {"a folder", folder.File("a folder")},
        {"over the body cap with its head", folder.File("huge.bin")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BinaryBody body;
        // Bytes already in the body show whether a refused file left its length or part of its
        // data behind.
        body.AddText("id");
        EXPECT_FALSE(body.AddFile(c.path));
        EXPECT_EQ(body.Bytes(), std::string("\x02\x00\x00\x00" "id", 6));
    }
    BinaryBody empty;
    EXPECT_TRUE(empty.AddFile(folder.File("fits.bin")));
    EXPECT_EQ(empty.Bytes(), std::string(4, '\0'));
}

TEST(BinaryBody, WidePathThatDoesNotConvertWholeIsRefused) {
    TempFolder folder;
    // Exists so that a path cut at the bad character would open a real file and be accepted by
    // mistake.
    WriteFile(folder.File("cut"), "another file");
    const std::wstring base = folder.Path().wstring() + L"/cut";
    BinaryBody body;
    EXPECT_FALSE(body.AddFile(base + L"\xD800.png"));   // would be cut to ".../cut"
    EXPECT_FALSE(body.AddFile(std::wstring()));
    EXPECT_EQ(body.Size(), 0u);
    EXPECT_TRUE(body.AddFile(base));
}

TEST(BinaryBody, FileShorterThanItsSizeIsRefusedRatherThanZeroFilled) {
    // A sysfs attribute announces 4096 bytes and holds a few: a read that ends early.
    const char* path = "/sys/class/net/lo/address";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no sysfs here";
    BinaryBody body;
    EXPECT_FALSE(body.AddFile(path));
    EXPECT_EQ(body.Size(), 0u);
}
