// One running copy per program and user: a second start finds the first and asks it to
// come forward; what a killed copy leaves behind blocks nobody; names stay apart.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "ipc_test_support.h"
#include "karvo/testing/temp_folder.h"
#include "kvwin/single_instance.h"
#include "kvwin/window_api.h"

namespace {

using kvwin::ipctest::PeerProcess;

class SingleInstanceTest : public kvwin::ipctest::PrivateRuntimeTest {};

// The peers of the first two tests all start with these same arguments, so they compete for one
// name.
const std::vector<std::string> kPlayer{"instance", "{199E3FC7-F686-461F-8A89-9D89B56707DC}", "Karvona Player"};

TEST_F(SingleInstanceTest, ASecondStartFindsTheFirstAsksItForwardAndEnds) {
    PeerProcess first(kPlayer);
    // Waiting for this line puts the starts in order: the second copy is launched only when the
    // first has reported that it is ready.
    ASSERT_EQ(first.ReadLine(), "ready");
    PeerProcess second(kPlayer);
    EXPECT_EQ(second.ReadLine(), "second found");
    // Wait gives -1 for a copy that is still running or was killed by a signal, so 3 shows that
    // the second one ended by itself.
    EXPECT_EQ(second.Wait(), 3);
    EXPECT_EQ(first.ReadLine(), "activated");
}

TEST_F(SingleInstanceTest, WhatAKilledCopyLeftBehindBlocksNobody) {
    PeerProcess crashed(kPlayer);
    ASSERT_EQ(crashed.ReadLine(), "ready");
    // SIGKILL cannot be caught, so the copy gets no chance to remove its socket. Wait then makes
    // sure that it is gone before the next one starts.
    crashed.Kill();
    crashed.Wait();
    // The pid stays readable after the process was reaped, and it is part of the socket's name.
    const std::string staleSocket = Folder() + "/w-" + std::to_string(crashed.Pid()) + ".sock";
    ASSERT_TRUE(std::filesystem::exists(staleSocket));

    PeerProcess next(kPlayer);
    // A lock still counted as held would give "second found" here instead.
    EXPECT_EQ(next.ReadLine(), "ready");
    // A search meets the crashed copy's socket, removes it and finds the running copy.
    EXPECT_NE(::FindWindow(L"#32770", L"Karvona Player"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(staleSocket));
}

TEST_F(SingleInstanceTest, NamesThatDifferAreDifferentLocks) {
    // The three names differ only in the braces or a leading "../", and all three locks are alive
    // at once, so two names falling together would leave one of them not held.
    kvwin::SingleInstanceLock lobby(L"199E3FC7-F686-461F-8A89-9D89B56707DC");
    kvwin::SingleInstanceLock player(L"{199E3FC7-F686-461F-8A89-9D89B56707DC}");
    kvwin::SingleInstanceLock path(L"../199E3FC7-F686-461F-8A89-9D89B56707DC");
    EXPECT_TRUE(lobby.Held());
    EXPECT_TRUE(player.Held());
    EXPECT_TRUE(path.Held());
    // The same name as player, in the same process: the lock also keeps out a second object of its
    // own process.
    kvwin::SingleInstanceLock again(L"{199E3FC7-F686-461F-8A89-9D89B56707DC}");
    EXPECT_TRUE(again.AlreadyExists());
    EXPECT_FALSE(again.Held());
    // Every lock is a plain file inside the runtime folder.
    for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
        EXPECT_TRUE(entry.is_regular_file() || entry.is_socket()) << entry.path();
    }
}

// Locks whose runtime folder is not sound: planted by another user or open to others.
class UnsoundRuntimeFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_folder.Path().empty());
        m_root = m_folder.Path().string();
        // The values are saved before the first setenv, so that TearDown can put them back for
        // later tests in this process.
        for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            // Copied into a string, since a later setenv may invalidate what getenv returned. An
            // empty optional means the variable was not set, and TearDown then unsets it instead
            // of making it empty.
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        // The run folder itself is private; only the karvo folder planted in it is unsound.
        ASSERT_EQ(::mkdir((m_root + "/run").c_str(), 0700), 0);
        Plant(m_root + "/run/karvo");
        ::setenv("XDG_RUNTIME_DIR", (m_root + "/run").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_root + "/config").c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }
    // A folder anybody may write to, and another user's when the test may make it so.
    static void Plant(const std::string& folder) {
        ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
        // The umask may have taken bits from mkdir's mode, so the open mode is set again here.
        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
        // Without root the folder stays ours, and its mode alone makes it unsound.
        if (::geteuid() == 0) ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    }

    TempFolder m_folder;
    std::string m_root;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(UnsoundRuntimeFolderTest, LocksMoveToTheUsersOwnFolderAndStillKeepASecondCopyOut) {
    // The config folder does not exist yet, so taking this lock has to create it as well as the
    // karvo folder in it.
    kvwin::SingleInstanceLock first(L"Updater");
    EXPECT_TRUE(first.Held());
    EXPECT_FALSE(first.AlreadyExists());
    EXPECT_FALSE(first.Unavailable());
    kvwin::SingleInstanceLock second(L"Updater");
    EXPECT_FALSE(second.Held());
    EXPECT_TRUE(second.AlreadyExists());
    EXPECT_TRUE(std::filesystem::is_empty(m_root + "/run/karvo")) << "nothing of ours goes into a planted folder";
    struct stat info {};
    // lstat does not follow links, so a link planted at this path would show its own mode and not
    // that of its target.
    ASSERT_EQ(::lstat((m_root + "/config/karvo").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(UnsoundRuntimeFolderTest, ALockThatCanBeNeitherTakenNorCheckedLetsNoCopyRunAsTheOnlyOne) {
    // The fallback folder is planted as well, which leaves no sound place for the lock.
    ASSERT_EQ(::mkdir((m_root + "/config").c_str(), 0700), 0);
    Plant(m_root + "/config/karvo");
    kvwin::SingleInstanceLock lock(L"Updater");
    EXPECT_FALSE(lock.Held());
    // No other copy exists here. The lock still answers as if one did, so a caller that asks only
    // AlreadyExists gives up, and Unavailable tells the two cases apart.
    EXPECT_TRUE(lock.AlreadyExists()) << "a copy that cannot check its lock would run beside another";
    EXPECT_TRUE(lock.Unavailable());
}

}  // namespace
