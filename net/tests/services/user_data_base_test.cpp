/*
 * Checks the lifetime of the shared user-data service: how it is created, counted and released,
 * with and without an owner, and while a request is still out. The factory tests must bring the
 * count back to zero, because the instance is shared between tests; the other tests use an object
 * of their own. In the last test a worker thread ends the service from inside a callback, and
 * three globals link it to the waiting test thread.
 */
#include "services/user_data_base.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>

#include "karvo/event.h"
#include "user_data_fixture.h"

using namespace testing_support;

class UserDataService : public UserDataTest {};

namespace {

std::atomic<bool> g_released{false};
std::thread::id g_callerThread;
karvo::Event g_releasedEvent(karvo::Event::Reset::Manual);

// Releases the shared service from inside the server's reply, on the worker thread.
int ReleaseOnReply(void*, int, int event, int) {
    // The cached report comes on the calling thread and must not release the service in the middle
    // of GetUserInfo. The exchange lets one reply release, so the count is not taken down twice.
    if (event == 2582 && std::this_thread::get_id() != g_callerThread && !g_released.exchange(true)) {
        CUserDataInterface::ReleaseInstance();
        g_releasedEvent.Set();
    }
    return 0;
}

}  // namespace

TEST_F(UserDataService, FactoryAttachesOnceAndTheLastReleaseSavesTheCache) {
    SignIn(L"bob");
    CUserDataInterface* first = CUserDataInterface::CreateInstance(static_cast<CMainInterface*>(&Main()));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(std::filesystem::exists(CUserDataBase::kCachePath));
    EXPECT_TRUE(std::filesystem::is_directory(CUserDataBase::kHeadIconFolder));
    EXPECT_EQ(CUserDataInterface::CreateInstance(nullptr), first);   // later owners are ignored
    EXPECT_EQ(CUserDataInterface::CreateInstance(), first);

    // With the file gone, its presence shows when a save happens: still absent at count 1, back
    // with one entry at count 0.
    std::filesystem::remove(CUserDataBase::kCachePath);
    EXPECT_EQ(CUserDataInterface::ReleaseInstance(), 2);
    EXPECT_EQ(CUserDataInterface::ReleaseInstance(), 1);
    EXPECT_FALSE(std::filesystem::exists(CUserDataBase::kCachePath));
    EXPECT_EQ(CUserDataInterface::ReleaseInstance(), 0);
    EXPECT_EQ(EntryCount(), 1);
}

TEST_F(UserDataService, ServiceWithoutOwnerAnswersWithoutCrashing) {
    CUserDataBase service;
    service.SetCallBackFunc(&CallbackRecorder::Callback);
    EXPECT_EQ(service.GetUserSpecialInfo(), 0);   // nothing cached, and no server known
    EXPECT_EQ(service.GetFrendsTeams(), 0);
    ASSERT_TRUE(Calls().WaitFor(2));
    for (const RecordedCall& call : Calls().Calls()) EXPECT_EQ(call.result, -15004);
    EXPECT_EQ(service.SetLocalHeartNickName(nullptr), 0);
}

TEST_F(UserDataService, ReleaseCancelsARequestStillWaitingAndCallsNobodyAfter) {
    SignIn(L"bob");
    m_server.Script(6305, ScriptedAnswer::HangUntilStopped());
    ASSERT_EQ(Service().GetUserSpecialInfo(), 0);
    // Without this wait the release could come before the request reached the server, and no
    // hanging receive would be tested.
    ASSERT_TRUE(m_server.WaitForRequests(1));
    const auto start = std::chrono::steady_clock::now();
    m_service.reset();   // a worker left to its 20 s receive time-out would hold it
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Calls().Count(), 1u);   // the cached report only
}

TEST_F(UserDataService, LastReleaseFromInsideTheReplyLeavesTheWorkerSafe) {
    SignIn(L"bob");
    m_server.Script(2582, ScriptedAnswer::Compressed(ItemsXml({"<NICKNAME>n</NICKNAME><SIGNNAME>s</SIGNNAME>"})));
    CUserDataInterface* service = CUserDataInterface::CreateInstance(static_cast<CMainInterface*>(&Main()));
    ASSERT_NE(service, nullptr);
    // Written before GetUserInfo starts the worker, since the callback reads this plain variable
    // without a lock.
    g_callerThread = std::this_thread::get_id();   // the cached report comes on this thread
    service->SetCallBackFunc(&ReleaseOnReply);
    ASSERT_EQ(service->GetUserInfo(), 0);
    ASSERT_TRUE(g_releasedEvent.Wait(20000));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));   // the worker returns through freed ground
    EXPECT_EQ(CachedField("bob", "USERINFO", "NICKNAME"), "n");
}
