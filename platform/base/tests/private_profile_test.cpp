/*
 * Tests reading and writing single keys of ini files, byte for byte on real files. Most tests
 * write a file, call GetPrivateProfileString or WritePrivateProfileString, and compare the
 * returned text or the whole file. Together they fix that a write changes no more than the asked
 * line, keeps the file's encoding and line breaks, and leaves the file as it was when it is
 * refused.
 */
#include "karvo/private_profile.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "karvo/testing/fifo_reader.h"

using namespace karvo;

namespace {

// Gives each test a fresh folder under /tmp and removes it with all its files afterwards.
class ProfileFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the made name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/karvo-profile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + m_folder + "'").c_str()); }
    std::string Path(const char* name) const { return m_folder + "/" + name; }
    static void Write(const std::string& path, const std::string& bytes) {
        // Binary mode and the string's own length keep CRLF, zero bytes and broken encodings
        // exactly as the test gives them. The temporary stream is closed at the end of the
        // statement, before the code under test opens the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string Read(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::string m_folder;
};

TEST_F(ProfileFolder, ReadsKeysAsThePrivateProfileReaderDoes) {
    // In "  language =  2  " the blanks around name and value fall away, which gives "2", and the
    // later Language=3 is not reached. Quotes protect the inner blanks of Quoted, while the single
    // quote in Half stays part of the value.
    Write(Path("a.ini"),
          "; the lobby's part\r\n[Lobby]\r\nLanguage=7\r\n\r\n"
          "[ LanguageSet ]\r\n  language =  2  \r\nLanguage=3\r\n;Quoted=no\r\nQuoted=\"  spaced  \"\r\nHalf=\"x\r\n"
          "Empty=\r\nNoEquals\r\n[languageset]\r\nLate=1\r\n");
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;   // null: the default
    };
    const Case cases[] = {
        {L"LanguageSet", L"Language", L"2"},   // names without regard to case, the first wins
        {L"LANGUAGESET", L"LANGUAGE", L"2"},   {L"Lobby", L"Language", L"7"},
        {L"LanguageSet", L"Quoted", L"  spaced  "},   // one pair of quotes comes off
        {L"LanguageSet", L"Half", L"\"x"},     {L"LanguageSet", L"Empty", L""},
        {L"LanguageSet", L"NoEquals", nullptr}, {L"LanguageSet", L"Late", nullptr},   // only the first section counts
        {L"Missing", L"Language", nullptr},    {L"LanguageSet", L";Quoted", nullptr},
    };
    for (const Case& c : cases) {
        // Names the failing section and key, since all cases share one check.
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.section) + L"/" + c.key));
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, L"default", Path("a.ini")),
                  c.value != nullptr ? std::wstring(c.value) : L"default");
    }
    Write(Path("long.ini"), "[S]\nK=" + std::string(400, 'v') + "\n");
    // Of the 400 characters 259 come back when no size is passed: the result is cut, not refused.
    EXPECT_EQ(GetPrivateProfileString(L"S", L"K", L"", Path("long.ini")), std::wstring(259, L'v'));
    // The size counts a closing zero, so 3 leaves room for two characters. The default is cut in
    // the same way as a value read from the file.
    EXPECT_EQ(GetPrivateProfileString(L"S", L"K", L"dflt", Path("missing.ini"), 3), L"df");
}

TEST_F(ProfileFolder, WritesOnlyTheChangedLineAndKeepsEncodingAndLineBreaks) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    // A new line takes the line break the file already uses, LF or CRLF. A new key goes before the
    // blank line that ends its section, and a new section is set off by a blank line. 新 is U+65B0:
    // bytes D0 C2 in the ANSI code page, B0 65 in UTF-16 little-endian. The UTF-16 texts hold zero
    // bytes, so their lengths, 10 and 44, are given explicitly.
    const Case cases[] = {
        {"replaces a key", "[Lobby]\r\nPath=keep\r\n[MainBK]\r\nPath=old\r\nVer=1\r\n",
         "[Lobby]\r\nPath=keep\r\n[MainBK]\r\nPath=新\r\nVer=1\r\n"},
        {"adds a key after the section's last entry", "[MainBK]\nVer=1\n\n[Other]\nX=1",
         "[MainBK]\nVer=1\nPath=新\n\n[Other]\nX=1"},
        {"adds a section", "[Other]\r\nX=1\r\n", "[Other]\r\nX=1\r\n\r\n[MainBK]\r\nPath=新\r\n"},
        {"keeps the ANSI code page", "[A]\r\nName=\xb8\xe8\r\n[MainBK]\r\n",
         "[A]\r\nName=\xb8\xe8\r\n[MainBK]\r\nPath=\xd0\xc2\r\n"},
        {"keeps UTF-16", std::string("\xFF\xFE[\0A\0]\0\n\0", 10),
         std::string("\xFF\xFE[\0A\0]\0\n\0\n\0[\0M\0a\0i\0n\0B\0K\0]\0\n\0P\0a\0t\0h\0=\0\xB0\x65\n\0", 44)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(Path("s.ini"), c.before);
        ASSERT_TRUE(WritePrivateProfileString(L"MainBK", L"Path", L"新", Path("s.ini")));
        EXPECT_EQ(Read(Path("s.ini")), c.after);
    }
}

TEST_F(ProfileFolder, RefusesLinesOfItsOwnAndNeverReplacesADamagedFile) {
    Write(Path("s.ini"), "[MainBK]\r\nPath=a\r\n");
    // Written as it stands, this value would end its line and open a [Lobby] section with a key of
    // its own.
    EXPECT_FALSE(WritePrivateProfileString(L"MainBK", L"Path", L"x\r\n[Lobby]\r\nKey=evil", Path("s.ini")));
    EXPECT_FALSE(WritePrivateProfileString(L"Main\nBK", L"Path", L"x", Path("s.ini")));
    // A key holding '=' would be read back as the key "Pa" with the value "th=x".
    EXPECT_FALSE(WritePrivateProfileString(L"MainBK", L"Pa=th", L"x", Path("s.ini")));
    EXPECT_EQ(Read(Path("s.ini")), "[MainBK]\r\nPath=a\r\n");

    // The first text needs its length of 20 because it holds zero bytes. The last is 15 bytes over
    // the cap: 10 for the section line and 5 for "Path=" come before kProfileFileCap letters.
    const std::string damaged[] = {
        std::string("[MainBK]\r\nPath=a\0\0\x01\x02", 20),             // zero bytes: not text
        std::string("[MainBK]\r\nPath=\x81\x20\r\n"),                   // neither UTF-8 nor GBK
        "[MainBK]\r\nPath=" + std::string(kProfileFileCap, 'x'),      // past the cap
    };
    for (const std::string& bytes : damaged) {
        Write(Path("d.ini"), bytes);
        // An unreadable file acts like a missing one for reading, but a write must not start
        // afresh over it, or the user's data would be lost.
        EXPECT_EQ(GetPrivateProfileString(L"MainBK", L"Path", L"default", Path("d.ini")), L"default");
        EXPECT_FALSE(WritePrivateProfileString(L"MainBK", L"Path", L"x", Path("d.ini")));
        EXPECT_EQ(Read(Path("d.ini")), bytes);
    }
}

TEST_F(ProfileFolder, ReplacesTheFileWholeAndKeepsItsPermissions) {
    Write(Path("p.ini"), "[S]\nK=1\n");
    // 0600 is narrower than what a new file gets under a common umask such as 022, so a
    // replacement that did not copy the mode would show up below.
    ASSERT_EQ(chmod(Path("p.ini").c_str(), 0600), 0);
    ASSERT_TRUE(WritePrivateProfileString(L"S", L"K", L"2", Path("p.ini")));
    struct stat info {};
    ASSERT_EQ(stat(Path("p.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(Read(Path("p.ini")), "[S]\nK=2\n");
    ASSERT_TRUE(WritePrivateProfileString(L"S", L"K", L"3", Path("new.ini")));   // made when missing
    // With no file to copy the style from, the line break is CRLF.
    EXPECT_EQ(Read(Path("new.ini")), "[S]\r\nK=3\r\n");
    // p.ini and new.ini are the two expected entries; -A makes ls list hidden names too.
    EXPECT_EQ(std::system(("test \"$(ls -A '" + m_folder + "' | wc -l)\" = 2").c_str()), 0) << "a temporary file stayed";
    // A missing folder is not created for the file.
    EXPECT_FALSE(WritePrivateProfileString(L"S", L"K", L"4", Path("no/such/folder.ini")));
}

TEST_F(ProfileFolder, AValueEndsAtItsFirstZeroAndTextTheFileCannotHoldIsRefused) {
    const std::string before = "[Login]\r\nUser=a\r\n[Later]\r\nKeep=1\r\n";
    Write(Path("z.ini"), before);
    // The view is three characters long, but the value ends at the zero, so "v" is written.
    ASSERT_TRUE(WritePrivateProfileString(L"Login", L"User", std::wstring_view(L"v\0w", 3), Path("z.ini")));
    EXPECT_EQ(Read(Path("z.ini")), "[Login]\r\nUser=v\r\n[Later]\r\nKeep=1\r\n");
    // Section and key are cut to "Login" and "User" as well. They match the existing line, and
    // writing "a" brings back the first text instead of adding a second section.
    ASSERT_TRUE(WritePrivateProfileString(std::wstring_view(L"Login\0x", 7), std::wstring_view(L"User\0y", 6), L"a",
                                          Path("z.ini")));
    EXPECT_EQ(Read(Path("z.ini")), before);

    struct Case {
        const char* name;
        std::wstring value;
    };
    // wchar_t has 32 bits on Linux, so it can hold lone surrogates and numbers past U+10FFFF,
    // which are not characters.
    const Case values[] = {
        {"a lone high surrogate", std::wstring(L"a") + wchar_t(0xD800) + L"b"},
        {"a lone low surrogate", std::wstring(1, wchar_t(0xDC00)) + L"b"},
        {"past U+10FFFF", std::wstring(L"a") + wchar_t(0x110000)},
    };
    // One file per encoding, since each takes its own way of converting the text. The UTF-16 file
    // has no [Login], so there the write would have to add the section.
    const std::string files[] = {
        before,                                                  // UTF-8
        "\xEF\xBB\xBF" + before,                                  // UTF-8 with its mark
        "[Login]\r\nUser=\xb8\xe8\r\n[Later]\r\nKeep=1\r\n",     // the ANSI code page
        std::string("\xFF\xFE[\0L\0]\0\r\0\n\0[\0Z\0]\0\r\0\n\0", 22),   // UTF-16
    };
    for (const std::string& file : files) {
        for (const Case& c : values) {
            SCOPED_TRACE(c.name);
            Write(Path("e.ini"), file);
            EXPECT_FALSE(WritePrivateProfileString(L"Login", L"User", c.value, Path("e.ini")));
            // The same text is refused as a key, not just as a value.
            EXPECT_FALSE(WritePrivateProfileString(L"Login", c.value, L"x", Path("e.ini")));
            EXPECT_EQ(Read(Path("e.ini")), file);
        }
    }
    // The code page holds no emoji; the file keeps its encoding or is not written.
    Write(Path("a.ini"), files[2]);
    EXPECT_FALSE(WritePrivateProfileString(L"Login", L"User", L"\U0001F600", Path("a.ini")));
    EXPECT_EQ(Read(Path("a.ini")), files[2]);
}

TEST_F(ProfileFolder, APipeInTheFilesPlaceIsNeitherWaitedForNorReplaced) {
    // Both start with what the checks below reject, so the test cannot pass if the calls never
    // finish.
    std::wstring value = L"unread";
    bool written = true;
    // Opening a pipe for reading normally blocks until someone opens it for writing; the calls
    // must come back without that.
    EXPECT_TRUE(karvo::testing::ReturnsWithoutAWriter(Path("pipe.ini"), [&] {
        value = GetPrivateProfileString(L"S", L"K", L"default", Path("pipe.ini"));
        written = WritePrivateProfileString(L"S", L"K", L"v", Path("pipe.ini"));
    }));
    EXPECT_EQ(value, L"default");
    EXPECT_FALSE(written);
    struct stat info {};
    // lstat looks at the entry itself. Had the write put a new file in its place, this would be a
    // regular file.
    ASSERT_EQ(lstat(Path("pipe.ini").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

}  // namespace
