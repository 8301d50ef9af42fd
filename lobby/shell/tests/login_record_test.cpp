// The saved login: user.dat's 252 bytes, the protected password beside it, and files that
// are short, long or hostile.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "karvo/secret_store.h"
#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "lobby/login_record.h"

namespace {

namespace fs = std::filesystem;
using lobby::CLoginFileManager;
using lobby::LoginRecord;

// Each call of Files makes a new manager, so a value that comes back was read from disk and not
// from memory. Another key folder stands for another user's key.
class LoginRecordTest : public testing::Test {
protected:
    std::unique_ptr<CLoginFileManager> Files(const char* keyFolder = "keys") {
        return std::make_unique<CLoginFileManager>(m_folder.Path().string(),
                                                   karvo::CreateFileKeySecretStore(m_folder.Path() / keyFolder));
    }
    fs::path File(const char* name) const { return m_folder.Path() / name; }
    static unsigned Mode(const fs::path& path) {
        struct stat facts {};
        // Only the permission bits are kept. A file that cannot be examined gives 0, which does
        // not match the expected 0600.
        return ::stat(path.c_str(), &facts) == 0 ? facts.st_mode & 0777 : 0;
    }
    // Replaces the whole file, and the unnamed stream closes before the next statement reads it.
    void Write(const char* name, const std::string& bytes) { std::ofstream(File(name), std::ios::binary) << bytes; }

    TempFolder m_folder;
};

TEST_F(LoginRecordTest, ARememberedLoginComesBackAndItsFilesAreTheUsersAlone) {
    // Characters of one, two, three and four bytes in UTF-8, the last also a surrogate pair in
    // UTF-16, so a loss in either encoding shows.
    const std::wstring password = L"pässwörd-密码-\U0001F3A4";
    ASSERT_TRUE(Files()->Save(LoginRecord{L"member@karvo.example", password, 1, 1}));
    const LoginRecord read = Files()->Load();
    EXPECT_EQ(read.account, L"member@karvo.example");
    EXPECT_EQ(read.password, password);
    EXPECT_EQ(read.remember, 1);
    EXPECT_EQ(read.autoLogin, 1);

    const std::string bytes = FileText(File("user.dat"));
    ASSERT_EQ(bytes.size(), 252u);
    // The 252 bytes are 200 for the account in two-byte units, low byte first, 44 that are zero,
    // and two four-byte flags at 244 and 248. The explicit lengths keep the zero bytes in the
    // expected strings.
    EXPECT_EQ(bytes.substr(0, 8), std::string("m\0e\0m\0b\0", 8));
    EXPECT_EQ(bytes.substr(200, 44), std::string(44, '\0'));
    EXPECT_EQ(bytes.substr(244, 8), std::string("\1\0\0\0\1\0\0\0", 8));
    EXPECT_EQ(Mode(File("user.dat")), 0600u);
    EXPECT_EQ(Mode(File("user.key")), 0600u);
    // Neither file, nor the store's key, holds the password in the clear.
    for (const fs::path& path : {File("user.dat"), File("user.key"), m_folder.Path() / "keys" / "secret.key"}) {
        const std::string content = FileText(path);
        SCOPED_TRACE(path.string());
        EXPECT_EQ(content.find(karvo::WideToUtf8(password)), std::string::npos);
        EXPECT_EQ(content.find(karvo::WideToUtf16Le(password)), std::string::npos);
        // The first four characters alone are searched for too, in both encodings, so a copy cut
        // short would still be found.
        EXPECT_EQ(content.find("p\xC3\xA4ss"), std::string::npos);
        EXPECT_EQ(content.find(std::string("p\0\xE4\0s\0s\0", 8)), std::string::npos);
    }
}

TEST_F(LoginRecordTest, WithoutRememberOnlyTheAccountIsKept) {
    ASSERT_TRUE(Files()->Save(LoginRecord{L"member", L"secret", 1, 0}));
    ASSERT_TRUE(fs::exists(File("user.key")));
    // Saving without remember must also remove the user.key left by the earlier save, not just
    // skip writing a new one.
    ASSERT_TRUE(Files()->Save(LoginRecord{L"member", L"secret", 0, 0}));
    EXPECT_FALSE(fs::exists(File("user.key")));
    const LoginRecord read = Files()->Load();
    EXPECT_EQ(read.account, L"member");
    EXPECT_EQ(read.password, L"");
    EXPECT_EQ(read.remember, 0);
}

TEST_F(LoginRecordTest, AnotherUsersKeyOrADamagedKeyFileGivesNoPasswordButTheAccountShows) {
    ASSERT_TRUE(Files("keys")->Save(LoginRecord{L"member", L"secret", 1, 1}));
    // The files are the same and only the key differs, so the password cannot be opened while the
    // account and the flags, kept in user.dat, still read.
    LoginRecord read = Files("other-keys")->Load();
    EXPECT_EQ(read.account, L"member");
    EXPECT_EQ(read.password, L"");
    EXPECT_EQ(read.autoLogin, 1);

    Write("user.key", "karvo-aead1:damaged");
    read = Files("keys")->Load();
    EXPECT_EQ(read.account, L"member");
    EXPECT_EQ(read.password, L"");
}

TEST_F(LoginRecordTest, AFileOfAnotherLengthOrAHostileOneCountsAsEmpty) {
    // The first start finds nothing and leaves an empty file of the user's own.
    LoginRecord read = Files()->Load();
    EXPECT_EQ(read.account, L"");
    EXPECT_TRUE(fs::exists(File("user.dat")));
    EXPECT_EQ(fs::file_size(File("user.dat")), 0u);
    EXPECT_EQ(Mode(File("user.dat")), 0600u);

    std::string noTerminator(252, '\0');
    // Writes the low bytes only, giving 100 units of 'a' that fill bytes 0 to 199. The read must
    // stop at the field's end and yields all 100 units; the flag of 7 reads as 1.
    for (int i = 0; i < 100; ++i) noTerminator[2 * i] = 'a';   // 100 units, no zero among them
    noTerminator[244] = 7;                                       // a flag that is neither 0 nor 1
    std::string surrogate(252, '\0');
    surrogate[0] = '\x00';
    // The bytes 00 D8 make the unit 0xD800, which has no partner behind it; the account then reads
    // as empty.
    surrogate[1] = '\xD8';   // a lone high surrogate
    // Any size other than 252 counts as no saved login, even 253, just one byte over.
    const struct {
        const char* name;
        std::string bytes;
        std::wstring account;
        int remember;
    } cases[] = {
        {"short", std::string(100, 'x'), L"", 0},
        {"one byte long", std::string(253, '\0'), L"", 0},
        {"huge", std::string(1 << 20, 'x'), L"", 0},
        {"no terminator", noTerminator, std::wstring(99, L'a') + L"a", 1},
        {"lone surrogate", surrogate, L"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("user.dat", c.bytes);
        read = Files()->Load();
        EXPECT_EQ(read.account, c.account);
        EXPECT_EQ(read.remember, c.remember);
        EXPECT_EQ(read.password, L"");
    }
    // A pipe in the file's place neither holds the load nor the save.
    fs::remove(File("user.dat"));
    // Opening a pipe normally waits for the other end, so a plain open would hang the test here.
    ASSERT_EQ(::mkfifo(File("user.dat").c_str(), 0600), 0);
    EXPECT_EQ(Files()->Load().account, L"");
    EXPECT_FALSE(Files()->Save(LoginRecord{L"member", L"", 0, 0}));
    // A link in the file's place is not followed.
    fs::remove(File("user.dat"));
    // The target has the right length and no zero bytes, so if the link were followed the account
    // would not be empty. The empty result therefore comes from the link and not from the size.
    Write("elsewhere", std::string(252, 'z'));
    fs::create_symlink(File("elsewhere"), File("user.dat"));
    EXPECT_EQ(Files()->Load().account, L"");
}

// Saving keeps the field's last unit for the terminator, so 150 characters become 99, although a
// load accepts a full 100.
TEST_F(LoginRecordTest, ALongAccountIsCutToItsFieldAndTheFileStaysWhole) {
    ASSERT_TRUE(Files()->Save(LoginRecord{std::wstring(150, L'm'), L"", 0, 0}));
    EXPECT_EQ(fs::file_size(File("user.dat")), 252u);
    EXPECT_EQ(Files()->Load().account, std::wstring(99, L'm'));
}

}  // namespace
