/*
 * Tests the store that seals texts with a key kept in the file secret.key, and the lookup of the
 * user's configuration folder. Protect makes the key when there is none, while Unprotect must not.
 * Altered texts and unsuitable key files are refused without being replaced. Each store test works
 * in a temporary folder, so no real key is touched.
 */
#include "karvo/secret_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "karvo/testing/temp_folder.h"

namespace {

mode_t ModeOf(const std::filesystem::path& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    // Keeps just the permission bits; the file type bits would spoil the comparisons.
    return info.st_mode & 0777;
}

}  // namespace

TEST(SecretStore, ProtectedTextReadsBackOnlyWithItsKey) {
    TempFolder temp;
    auto store = karvo::CreateFileKeySecretStore(temp.Path() / "karvo");
    std::optional<std::string> sealed = store->Protect("k3y-of-the-member");
    ASSERT_TRUE(sealed);
    EXPECT_TRUE(karvo::IsProtectedSecret(*sealed));
    // The clear text must not appear inside the sealed one.
    EXPECT_EQ(sealed->find("k3y-of-the-member"), std::string::npos);
    EXPECT_NE(*store->Protect("k3y-of-the-member"), *sealed);   // a fresh nonce each time
    EXPECT_EQ(store->Unprotect(*sealed), "k3y-of-the-member");
    EXPECT_EQ(store->Unprotect(*store->Protect("")), "");

    // A second store on the same folder (another process of the same user) shares the key.
    auto again = karvo::CreateFileKeySecretStore(temp.Path() / "karvo");
    EXPECT_EQ(again->Unprotect(*sealed), "k3y-of-the-member");

    auto stranger = karvo::CreateFileKeySecretStore(temp.Path() / "other");
    // Gives the other folder a key of its own first, so the refusal below comes from a wrong key
    // and not from a missing one.
    ASSERT_TRUE(stranger->Protect("x"));
    EXPECT_FALSE(stranger->Unprotect(*sealed));
}

TEST(SecretStore, KeyFileIsPrivateToTheUser) {
    TempFolder temp;
    // Neither folder exists yet, so Protect has to make the parent as well.
    const std::filesystem::path folder = temp.Path() / "config" / "karvo";
    auto store = karvo::CreateFileKeySecretStore(folder);
    ASSERT_TRUE(store->Protect("s"));
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(folder / "secret.key"), 0600u);
    // The key is stored as 32 raw bytes; a file of 16 is refused in a later test.
    EXPECT_EQ(std::filesystem::file_size(folder / "secret.key"), 32u);
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) entries += entry.is_regular_file();
    EXPECT_EQ(entries, 1);   // no temporary file left behind
}

TEST(SecretStore, RefusesAlteredAndForeignTexts) {
    TempFolder temp;
    auto store = karvo::CreateFileKeySecretStore(temp.Path());
    std::string sealed = *store->Protect("secret");
    std::string flipped = sealed;
    // Picks a character that differs from the present one: '0' becomes '1', and anything else
    // becomes '0'.
    flipped.back() = flipped.back() == '0' ? '1' : '0';
    const std::string prefix(karvo::kProtectedSecretPrefix);
    // In order: one changed character, a cut end, the prefix alone, the prefix with a useless
    // tail, clear text without the prefix, and a prefix that lost its first character.
    const std::string cases[] = {flipped, sealed.substr(0, sealed.size() - 2), prefix, prefix + "zz", "secret",
                                 sealed.substr(1)};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(store->Unprotect(text));
    }
}

TEST(SecretStore, NeverMakesAKeyOnlyToRead) {
    TempFolder temp;
    auto store = karvo::CreateFileKeySecretStore(temp.Path() / "karvo");
    // Nothing was protected in this folder before, so there is no key to open the text with.
    EXPECT_FALSE(store->Unprotect(std::string(karvo::kProtectedSecretPrefix) + std::string(56, '0')));
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "karvo" / "secret.key"));
}

TEST(SecretStore, RefusedKeyFileIsNeitherUsedNorReplaced) {
    struct Case { const char* name; std::string content; mode_t mode; };
    // Each case breaks one rule: the first has the right length but a wide mode, the second the
    // right mode but half the length.
    const Case cases[] = {
        {"readable by others", std::string(32, 'k'), 0644},
        {"too short", std::string(16, 'k'), 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const std::filesystem::path key = temp.Path() / "secret.key";
        std::ofstream(key, std::ios::binary) << c.content;
        // Set explicitly, because the umask decides the mode the stream creates the file with.
        chmod(key.c_str(), c.mode);
        auto store = karvo::CreateFileKeySecretStore(temp.Path());
        EXPECT_FALSE(store->Protect("s"));   // no clear fallback, no new key
        EXPECT_EQ(FileText(key), c.content);
    }
}

TEST(SecretStore, NoFolderMeansNoKey) {
    // An empty path is what UserKarvoConfigFolder returns when it finds no home.
    auto store = karvo::CreateFileKeySecretStore({});
    EXPECT_FALSE(store->Protect("s"));
}

TEST(UserKarvoConfigFolder, FollowsTheUsersConfigurationHome) {
    setenv("HOME", "/home/member", 1);
    // Set together with HOME, to show that XDG_CONFIG_HOME goes first.
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(karvo::UserKarvoConfigFolder(), std::filesystem::path("/tmp/cfg/karvo"));
    setenv("XDG_CONFIG_HOME", "relative/cfg", 1);   // not absolute: ignored, as the standard says
    EXPECT_EQ(karvo::UserKarvoConfigFolder(), std::filesystem::path("/home/member/.config/karvo"));
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(karvo::UserKarvoConfigFolder(), std::filesystem::path("/home/member/.config/karvo"));
}
