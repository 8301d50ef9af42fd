/*
 * Checks how a skin package and its index are read back, using pairs of files built byte by byte
 * or by the package writer. Record makes one index record and Entry one length-prefixed body, so a
 * test can place an offset or a length wherever it likes. The reader is opened with the package's
 * path alone and finds the index beside it, then Read turns each lookup into a string. A refused
 * read and an empty entry both come back as an empty string.
 */
#include "uikit/skin_package_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "karvo/testing/fifo_reader.h"
#include "karvo/text_codec.h"
#include "support/kit_fixtures.h"
#include "support/temp_dir.h"
#include "uikit/skin_package_writer.h"

namespace {

using uikit::test::ReadFile;
using uikit::test::WriteFile;

// Lays out one index record: the name, padded with zero bytes to kIndexNameSize, then the offset
// as four bytes, lowest first. Offset 8 ends the record as 08 00 00 00. A name longer than the
// field is cut to it, and one of exactly that size leaves no zero byte.
std::string Record(const std::string& name, std::uint32_t offset) {
    std::string record(SkinPackageReader::kIndexNameSize, '\0');
    record.replace(0, std::min(name.size(), record.size()), name.substr(0, record.size()));
    for (int shift = 0; shift < 32; shift += 8) record.push_back(char((offset >> shift) & 0xFF));
    return record;
}

// Puts the body's length in front as four bytes, lowest first. An entry takes four bytes more than
// its text, which is what the offsets in the tests are counted from: Entry("zero") fills bytes 0
// to 7, so the next entry starts at 8.
std::string Entry(const std::string& bytes) {
    std::string entry;
    const auto length = std::uint32_t(bytes.size());
    for (int shift = 0; shift < 32; shift += 8) entry.push_back(char((length >> shift) & 0xFF));
    return entry + bytes;
}

// The string is built from the returned count and not up to a zero byte, so bodies may hold any
// bytes. The capacity is a parameter so that a test can offer a buffer that is just too small.
std::string Read(const SkinPackageReader& reader, const std::string& name, std::size_t capacity = 64) {
    std::vector<char> buffer(capacity);
    const unsigned count = reader.ReadEntry(buffer.data(), buffer.size(), name);
    return std::string(buffer.data(), count);
}

class SkinPackage : public testing::Test {
protected:
    std::wstring Package() const { return m_folder.Path("KarvoSkin.kvsk"); }
    // Must stay the package's full file name with .sini added, since Open is given only the
    // package's path.
    std::wstring Index() const { return m_folder.Path("KarvoSkin.kvsk.sini"); }
    kvgdi::test::TempDir m_folder;
};

TEST_F(SkinPackage, FindsEntriesByNameWithoutRegardToTheCaseOfAToZ) {
    std::string error;
    ASSERT_TRUE(WriteSkinPackage(karvo::WideToUtf8(Package()),
                                 {{"first.png", "AAAA"}, {"Button\\Normal.png", "BB"}, {"\xb0\xb4\xc5\xa5.png", "CCC"}},
                                 &error))
        << error;
    SkinPackageReader reader;
    ASSERT_TRUE(reader.Open(Package()));
    EXPECT_EQ(reader.IndexSize(), 3u);
    EXPECT_EQ(Read(reader, "button\\NORMAL.PNG"), "BB");
    EXPECT_EQ(Read(reader, "\xb0\xb4\xc5\xa5.PNG"), "CCC");   // bytes past ASCII are compared as they are
    // A name the index does not hold reads the entry at offset 0.
    EXPECT_EQ(Read(reader, "missing.png"), "AAAA");
    EXPECT_EQ(Read(reader, ""), "AAAA");
    // The name exists, so the zero comes from the missing buffer alone.
    EXPECT_EQ(reader.ReadEntry(nullptr, 64, "first.png"), 0u);
}

TEST_F(SkinPackage, ReadsTheIndexOneWholeRecordAtATime) {
    // The entries start at 0, 8 (4 + 4 bytes of "zero") and 15 (4 + 3 bytes of "one"), the offsets
    // used in the index below.
    WriteFile(Package(), Entry("zero") + Entry("one") + Entry("two"));
    // A repeated name keeps the later offset; a record without a zero byte has a 128-byte
    // name; a trailing partial record gives no name at all.
    const std::string longName(SkinPackageReader::kIndexNameSize, 'n');
    // Four records are written but two names remain: A.PNG folds onto a.png and moves it from
    // offset 0 to 8, and the last record is cut to 100 bytes, short of even its name field.
    WriteFile(Index(), Record("a.png", 0) + Record("A.PNG", 8) + Record(longName, 15) + Record("cut.png", 8).substr(0, 100));
    SkinPackageReader reader;
    ASSERT_TRUE(reader.Open(Package()));
    EXPECT_EQ(reader.IndexSize(), 2u);
    EXPECT_EQ(Read(reader, "a.png"), "one");
    EXPECT_EQ(Read(reader, longName), "two");
    EXPECT_EQ(Read(reader, "cut.png"), "zero");   // not indexed: offset 0

    WriteFile(Index(), "");   // no record at all: every name reads the first entry
    // The same reader is opened again, and the names of the earlier index must be gone: a.png
    // falls back from "one" to the entry at offset 0.
    ASSERT_TRUE(reader.Open(Package()));
    EXPECT_EQ(reader.IndexSize(), 0u);
    EXPECT_EQ(Read(reader, "a.png"), "zero");
}

TEST_F(SkinPackage, RefusesEntriesWhoseOffsetOrLengthLiesPastThePackageOrTheBuffer) {
    // The first entry takes 8 bytes and the second 104, so the one with the wrong length starts at
    // 112.
    const std::string body = Entry("good") + Entry(std::string(100, 'x'));
    std::string cut = Entry("short");
    cut.resize(cut.size() - 2);   // length says 5, 3 bytes follow
    WriteFile(Package(), body + cut + "\x01\x00");
    const std::uint32_t cutOffset = std::uint32_t(body.size());
    WriteFile(Index(), Record("good", 0) + Record("big", 8) + Record("cut", cutOffset) +
                           Record("field", cutOffset + std::uint32_t(cut.size())) + Record("past", 0xFFFFFFF0u) +
                           Record("end", std::uint32_t(body.size() + cut.size() + 2)));
    SkinPackageReader reader;
    ASSERT_TRUE(reader.Open(Package()));
    EXPECT_EQ(Read(reader, "good"), "good");
    // A buffer of exactly the entry's length is enough; no room is needed for a closing zero.
    EXPECT_EQ(Read(reader, "big", 100), std::string(100, 'x'));
    EXPECT_EQ(Read(reader, "big", 99), "");   // longer than the buffer: refused, never cut
    EXPECT_EQ(Read(reader, "cut"), "");
    EXPECT_EQ(Read(reader, "field"), "");     // half a length field
    EXPECT_EQ(Read(reader, "past"), "");
    EXPECT_EQ(Read(reader, "end"), "");
}

TEST_F(SkinPackage, FailsToOpenWithoutBothFilesOrWithAnIndexLargerThanAnySkins) {
    SkinPackageReader reader;
    EXPECT_FALSE(reader.Open(Package()));
    WriteFile(Package(), Entry("a"));
    EXPECT_FALSE(reader.Open(Package()));   // no index
    // One record more than the cap, in whole records, so the size is what fails the open and not a
    // partial record at the end.
    WriteFile(Index(), std::string(SkinPackageReader::kIndexRecordSize * (SkinPackageReader::kIndexRecordCap + 1), 'a'));
    EXPECT_FALSE(reader.Open(Package()));
    // After failed opens the reader must hold nothing to read, not even the entry at offset 0 that
    // unknown names otherwise get.
    EXPECT_EQ(Read(reader, "a"), "");
    EXPECT_FALSE(reader.Open(m_folder.Path("")));   // a folder is not a package
}

TEST_F(SkinPackage, APipeInPlaceOfEitherFileFailsTheOpenAtOnce) {
    SkinPackageReader reader;
    // Starts as true so that a false afterwards proves Open ran to its end and reported failure.
    bool opened = true;
    WriteFile(Index(), Record("a", 0));
    EXPECT_TRUE(karvo::testing::ReturnsWithoutAWriter(karvo::WideToUtf8(Package()), [&] { opened = reader.Open(Package()); }));
    EXPECT_FALSE(opened);

    // Both paths are cleared before the roles change: the package now has to be an ordinary file
    // and the index the pipe. Opening a pipe for writing would wait for a reader.
    std::filesystem::remove(karvo::WideToUtf8(Package()));
    std::filesystem::remove(karvo::WideToUtf8(Index()));
    WriteFile(Package(), Entry("a"));
    opened = true;
    EXPECT_TRUE(karvo::testing::ReturnsWithoutAWriter(karvo::WideToUtf8(Index()), [&] { opened = reader.Open(Package()); }));
    EXPECT_FALSE(opened);
}

TEST_F(SkinPackage, WriterRefusesNamesTheIndexCannotHold) {
    std::string error;
    // A name of 128 bytes fills the whole field and leaves no zero byte. The reader accepts such a
    // record, so the writer is the stricter side here.
    EXPECT_FALSE(WriteSkinPackage(karvo::WideToUtf8(Package()), {{std::string(128, 'a'), "x"}}, &error));
    EXPECT_FALSE(error.empty());
    // ReadFile returns an empty string for a missing file as well as for an empty one, so either
    // outcome passes.
    EXPECT_TRUE(ReadFile(Package()).empty());   // nothing half-written
}

}  // namespace
