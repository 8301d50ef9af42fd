// The upload service's factory and its resume-file slots.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "karvonet/upload_interface.h"
#include "services/upload_fixture.h"

using namespace testing_support;

// Tests where the shared service gets its upload server and how resume rows are written, read and
// removed. The factory tests set the owner's address before CreateInstance and then ask the shared
// instance which server it took. The resume tests use the fixture's own service and compare the
// record held in memory with the rows in the resume file.
class UploadSlots : public UploadServiceTest {
protected:
    // Looks the row up by upload id and gives 0 when there is none, so a stored block of 0 would
    // look the same.
    int ResumeBlock(int uploadId) {
        BreakInfo row;
        row.uploadID = uploadId;
        return Upload().ReadBreakInfo(row) == 1 ? row.blockseq : 0;
    }
};

TEST_F(UploadSlots, TheFactoryTakesTheOwnersUploadServerWhenConfigNamesNone) {
    ConfigureServers({"KMS"});
    SockAddr owners{};
    MakeSockAddr(&owners, 0x7F000001, 4321);
    Main().SetServerAddress(ServerKind::KUS, owners);

    CUploadInterface* shared = CUploadInterface::CreateInstance(&Main());
    EXPECT_EQ(CUploadInterface::CreateInstance(&Main()), shared);
    std::optional<SockAddr> taken = static_cast<UploadNetWork*>(shared)->UploadServer();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->sin_family, AF_INET);
    EXPECT_EQ(SockAddrToString(&*taken), "127.0.0.1:4321");
    EXPECT_EQ(CUploadInterface::ReleaseInstance(), 1);
    EXPECT_EQ(CUploadInterface::ReleaseInstance(), 0);
}

TEST_F(UploadSlots, TheConfiguredUploadServerWins) {
    SockAddr owners{};
    MakeSockAddr(&owners, 0x0A000001, 1);
    Main().SetServerAddress(ServerKind::KUS, owners);
    CUploadInterface* shared = CUploadInterface::CreateInstance(&Main());
    SockAddr stand = m_server.Address();
    std::optional<SockAddr> taken = static_cast<UploadNetWork*>(shared)->UploadServer();
    ASSERT_TRUE(taken);
    EXPECT_EQ(SockAddrToString(&*taken), SockAddrToString(&stand));
    CUploadInterface::ReleaseInstance();
}

TEST_F(UploadSlots, AnEmptyResumeFilePathIsRefusedAndKeepsTheOldOne) {
    ASSERT_EQ(Upload().SetBreakInfoFile("resume.xml"), 0);
    EXPECT_EQ(Upload().SetBreakInfoFile(""), -1);
    // Writing and reading a row after the refusal shows that resume.xml is still in use.
    ASSERT_EQ(Upload().WriteBreakInfo({5, 2, "a.wav"}), 0);
    EXPECT_EQ(ResumeBlock(5), 2);
    Upload().DeleteBreakInfo(5);
    EXPECT_EQ(ResumeBlock(5), 0);
}

TEST_F(UploadSlots, SaveAndCancelWorkOnTheCurrentResumeRecord) {
    Upload().SetBreakInfoFile("resume.xml");
    ScriptedAnswer slowAck = AckAnswer(1);
    // The delay keeps block 1 unanswered while PauseUpload is called. Its acknowledgement then
    // moves the record to 2 before the pause takes effect, so no answer for block 2 is needed.
    slowAck.delayMs = 100;
    m_server.ScriptOnce(6202, slowAck);
    ASSERT_EQ(Upload().SongFileUpload(31, MakeFile("take.wav", 30000)), 0);
    ASSERT_TRUE(m_server.WaitForRequests(1));
    Upload().PauseUpload();
    ASSERT_TRUE(WaitForEvent(6205));
    EXPECT_EQ(Upload().CurrentBreakInfo().blockseq, 2);

    // Removes only the row in the file; the record in memory stays, which lets SaveBreakInfo write
    // it back.
    Upload().DeleteBreakInfo(31);
    EXPECT_EQ(ResumeBlock(31), 0);
    EXPECT_EQ(Upload().SaveBreakInfo(), 0);   // writes the record the transfer left
    EXPECT_EQ(ResumeBlock(31), 2);
    EXPECT_EQ(Upload().CancelUpload(), 0);    // and a cancel removes its row
    EXPECT_EQ(ResumeBlock(31), 0);
}
