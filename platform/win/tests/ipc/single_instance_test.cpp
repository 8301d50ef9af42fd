// One running copy per program and user: a second start finds the first and asks it to
// come forward; what a killed copy leaves behind blocks nobody; names stay apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ipc_test_support.h"
#include "kvwin/single_instance.h"
#include "kvwin/window_api.h"

namespace {

using kvwin::ipctest::PeerProcess;

class SingleInstanceTest : public kvwin::ipctest::PrivateRuntimeTest {};

const std::vector<std::string> kPlayer{"instance", "{199E3FC7-F686-461F-8A89-9D89B56707DC}", "Karvona Player"};

TEST_F(SingleInstanceTest, ASecondStartFindsTheFirstAsksItForwardAndEnds) {
    PeerProcess first(kPlayer);
    ASSERT_EQ(first.ReadLine(), "ready");
    PeerProcess second(kPlayer);
    EXPECT_EQ(second.ReadLine(), "second found");
    EXPECT_EQ(second.Wait(), 3);
    EXPECT_EQ(first.ReadLine(), "activated");
}

TEST_F(SingleInstanceTest, WhatAKilledCopyLeftBehindBlocksNobody) {
    PeerProcess crashed(kPlayer);
    ASSERT_EQ(crashed.ReadLine(), "ready");
    crashed.Kill();
    crashed.Wait();
    const std::string staleSocket = Folder() + "/w-" + std::to_string(crashed.Pid()) + ".sock";
    ASSERT_TRUE(std::filesystem::exists(staleSocket));

    PeerProcess next(kPlayer);
    EXPECT_EQ(next.ReadLine(), "ready");
    // A search meets the crashed copy's socket, removes it and finds the running copy.
    EXPECT_NE(::FindWindow(L"#32770", L"Karvona Player"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(staleSocket));
}

TEST_F(SingleInstanceTest, NamesThatDifferAreDifferentLocks) {
    kvwin::SingleInstanceLock lobby(L"199E3FC7-F686-461F-8A89-9D89B56707DC");
    kvwin::SingleInstanceLock player(L"{199E3FC7-F686-461F-8A89-9D89B56707DC}");
    kvwin::SingleInstanceLock path(L"../199E3FC7-F686-461F-8A89-9D89B56707DC");
    EXPECT_TRUE(lobby.Held());
    EXPECT_TRUE(player.Held());
    EXPECT_TRUE(path.Held());
    kvwin::SingleInstanceLock again(L"{199E3FC7-F686-461F-8A89-9D89B56707DC}");
    EXPECT_TRUE(again.AlreadyExists());
    EXPECT_FALSE(again.Held());
    // Every lock is a plain file inside the runtime folder.
    for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
        EXPECT_TRUE(entry.is_regular_file() || entry.is_socket()) << entry.path();
    }
}

}  // namespace
