// The runtime folder: messages between processes run only in a real folder of ours that
// nobody else may enter.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ipc/runtime_folder.h"
#include "kvwin/cross_process.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "support/kvwin_test_support.h"

namespace {

using kvwin::ipc::CheckPrivateFolder;
using kvwin::ipc::FolderCheck;

// Gives each test an empty folder of its own as XDG_RUNTIME_DIR, so a folder or socket left by one
// test cannot decide the result of another.
class RuntimeFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp puts the real name over the X characters in place.
        char pattern[] = "/tmp/kvwin-runtime-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = pattern;
        ::setenv("XDG_RUNTIME_DIR", m_root.c_str(), 1);
    }
    void TearDown() override {
        // Messaging stops first, while the folder it runs in still exists.
        kvwin::StopCrossProcessMessaging();
        std::filesystem::remove_all(m_root);
    }
    std::string m_root;
};

TEST_F(RuntimeFolderTest, OnlyAPrivateFolderOfOursPasses) {
    const std::string privateFolder = m_root + "/private";
    ::mkdir(privateFolder.c_str(), 0700);
    struct Case {
        const char* name;
        mode_t mode;   // 0: not a folder made here
        FolderCheck expected;
    };
    const Case cases[] = {
        {"ours alone", 0700, FolderCheck::Private},
        {"group may read", 0750, FolderCheck::OpenToOthers},
        {"anybody may write", 0777, FolderCheck::OpenToOthers},
        {"others may enter", 0701, FolderCheck::OpenToOthers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_root + "/" + c.name;
        ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
        // mkdir passes its mode through the umask, so 0777 under a umask of 022 would give 0755;
        // chmod sets the exact bits of the case.
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        EXPECT_EQ(CheckPrivateFolder(path), c.expected);
    }
    // The link leads to a folder that is private itself, so it can only be refused for being a
    // link.
    const std::string link = m_root + "/link";
    ASSERT_EQ(::symlink(privateFolder.c_str(), link.c_str()), 0);
    EXPECT_EQ(CheckPrivateFolder(link), FolderCheck::NotAFolder);
    const std::string file = m_root + "/file";
    ::close(::creat(file.c_str(), 0600));
    EXPECT_EQ(CheckPrivateFolder(file), FolderCheck::NotAFolder);
    EXPECT_EQ(CheckPrivateFolder(m_root + "/missing"), FolderCheck::Missing);
    // Only root can give a folder away. Its mode is still 0700, so the owner alone makes the
    // difference here.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(privateFolder.c_str(), 65534, 65534), 0);
        EXPECT_EQ(CheckPrivateFolder(privateFolder), FolderCheck::NotOurs);
    }
}

TEST_F(RuntimeFolderTest, IsMadePrivateWhenMissing) {
    // The root is empty at this point, so the start itself has to make the karvo folder, with a
    // mode that passes the check.
    ASSERT_TRUE(kvwin::StartCrossProcessMessaging());
    EXPECT_EQ(kvwin::RuntimeFolder(), m_root + "/karvo");
    EXPECT_EQ(CheckPrivateFolder(m_root + "/karvo"), FolderCheck::Private);
    EXPECT_TRUE(kvwin::CrossProcessMessagingOn());
}

TEST_F(RuntimeFolderTest, AFolderOthersMayEnterOrALinkTurnsMessagingOff) {
    const std::string folder = m_root + "/karvo";
    // The target of the link case is private too, and it must stay empty: a file in it would show
    // that the start had followed the link.
    const std::string elsewhere = m_root + "/elsewhere";
    ::mkdir(elsewhere.c_str(), 0700);
    // This window exists before messaging is tried, so the search at the end of each round has a
    // local window to find.
    kvwin::test::RecordingWnd local;
    ASSERT_TRUE(local.CreateEx(0, L"#32770", L"Karvona Player", WS_POPUP, 0, 0, 10, 10, nullptr));
    for (const char* how : {"group", "world", "link"}) {
        SCOPED_TRACE(how);
        // Clears what the round before planted. For a link, remove_all deletes the link and not
        // the folder it leads to.
        std::filesystem::remove_all(folder);
        if (std::string(how) == "link") {
            ASSERT_EQ(::symlink(elsewhere.c_str(), folder.c_str()), 0);
        } else {
            ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
            ASSERT_EQ(::chmod(folder.c_str(), std::string(how) == "group" ? 0770 : 0777), 0);
        }
        EXPECT_FALSE(kvwin::StartCrossProcessMessaging());
        EXPECT_FALSE(kvwin::CrossProcessMessagingOn());
        EXPECT_EQ(kvwin::RuntimeFolder(), "");
        // The folder is left as it was found, and this process's windows are still found.
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
        EXPECT_EQ(::FindWindow(L"#32770", L"Karvona Player"), local.GetSafeHwnd());
    }
}

}  // namespace
