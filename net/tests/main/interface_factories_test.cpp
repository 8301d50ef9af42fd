/*
 * Checks the life of the shared service objects that the interface factories hand out.
 * CreateInstance makes an object or returns the existing one and counts the call; ReleaseInstance
 * counts down and returns what is left. The counts outlast a test, so each test has to bring them
 * back to zero before it ends.
 */
#include <gtest/gtest.h>

#include "karvonet/main_interface.h"
#include "karvonet/room_interface.h"
#include "karvonet/song_interface.h"
#include "karvonet/tcp_interface.h"
#include "karvonet/update_interface.h"
#include "karvonet/upload_interface.h"
#include "karvonet/user_data_interface.h"
#include "services/song_net_work.h"
#include "support/main_service_fixture.h"

using namespace testing_support;

using InterfaceFactories = MainServiceTest;

TEST_F(InterfaceFactories, SharedObjectLivesUntilItsLastRelease) {
    CMainInterface* first = CMainInterface::CreateInstance();
    CMainInterface* second = CMainInterface::CreateInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(CMainInterface::ReleaseInstance(), 1);
    EXPECT_EQ(CMainInterface::ReleaseInstance(), 0);
    EXPECT_EQ(CMainInterface::ReleaseInstance(), -1);
    // After releasing too often the next object is destroyed by the next release at once.
    EXPECT_NE(CMainInterface::CreateInstance(), nullptr);
    EXPECT_EQ(CMainInterface::ReleaseInstance(), -1);
    EXPECT_EQ(CMainInterface::ReleaseInstance(), -2);
    // The count stands at -2 here. Three creations bring it to 1, and the release below brings it
    // to 0, which leaves a balanced count for the next test.
    EXPECT_NE(CMainInterface::CreateInstance(), nullptr);
    EXPECT_NE(CMainInterface::CreateInstance(), nullptr);
    EXPECT_NE(CMainInterface::CreateInstance(), nullptr);
    EXPECT_EQ(CMainInterface::ReleaseInstance(), 0);
}

TEST_F(InterfaceFactories, OwnerMattersOnlyWhenTheObjectIsMade) {
    StandInServer other;
    WriteConfig({"KMS", "KDS"}, other.IP(), other.Port());
    CMainInterface* main = CMainInterface::CreateInstance();
    // Gives the two possible sources different ports: config.ini names the other server, while the
    // main object now holds m_server for KDS. The port found in the song object tells which source
    // it used.
    static_cast<MainNetWork*>(main)->SetServerAddress(ServerKind::KDS, m_server.Address());

    auto* song = static_cast<SongNetWork*>(CSongInterface::CreateInstance());
    // The object already exists, so passing an owner changes nothing in it. The call still counts,
    // which is why two releases follow.
    EXPECT_EQ(CSongInterface::CreateInstance(main), song);
    ASSERT_TRUE(song->SongServer());
    EXPECT_EQ(ntohs(song->SongServer()->sin_port), other.Port());   // made without owner: config.ini's
    EXPECT_EQ(CSongInterface::ReleaseInstance(), 1);
    EXPECT_EQ(CSongInterface::ReleaseInstance(), 0);

    song = static_cast<SongNetWork*>(CSongInterface::CreateInstance(main));
    ASSERT_TRUE(song->SongServer());
    EXPECT_EQ(ntohs(song->SongServer()->sin_port), m_server.Port());   // the owner's
    EXPECT_EQ(CSongInterface::ReleaseInstance(), 0);

    // The plus sign turns each lambda into a plain function pointer, and the cast to void* gives
    // them one return type. Without both, the four pairs would differ in type and could not share
    // one list.
    for (auto [create, release] : {std::pair{+[] { return (void*)CUpdateInterface::CreateInstance(); }, &CUpdateInterface::ReleaseInstance},
                                   std::pair{+[] { return (void*)CTcpInterface::CreateInstance(); }, &CTcpInterface::ReleaseInstance},
                                   std::pair{+[] { return (void*)CRoomInterface::CreateInstance(); }, &CRoomInterface::ReleaseInstance},
                                   std::pair{+[] { return (void*)CUserDataInterface::CreateInstance(); }, &CUserDataInterface::ReleaseInstance}}) {
        EXPECT_NE(create(), nullptr);
        EXPECT_EQ(release(), 0);
    }
    EXPECT_NE(CUploadInterface::CreateInstance(main), nullptr);
    EXPECT_EQ(CUploadInterface::ReleaseInstance(), 0);
    // The main object is released last, after the objects that were made with it as owner.
    EXPECT_EQ(CMainInterface::ReleaseInstance(), 0);
}
