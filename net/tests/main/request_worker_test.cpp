/*
 * Sends requests through SendRequest and SendRequestOrRunHere to a scripted server and checks how
 * often, with which result and on which thread the client callback runs. A test scripts the answer
 * for a command number, sends, waits on the recorder, then compares the recorded calls with the
 * requests the server saw. RecordingHandler takes the place of a message's own handler, so the
 * outcome seen is the worker's. WaitFor returns as soon as enough calls are there, so tests that
 * expect silence or a single call also sleep briefly to let a surplus one show up.
 */
#include "main/request_worker.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/result_codes.h"
#include "main/account_messages.h"
#include "main/request_builder.h"
#include "support/main_service_fixture.h"

using namespace testing_support;

class RequestWorker : public MainServiceTest {};

namespace {

// A handler that reports what reached it, so the worker is seen on its own.
int RecordingHandler(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    // A null body means the reply was left in the request, so the text comes from replyBody
    // instead. The local copy ends with a zero byte, which lets a decoder read it as a C string,
    // but it dies with this call: a decoder has to copy what it wants to keep.
    std::string bytes = body ? std::string(body, bodyLength) : request.replyBody;
    if (NetCallback callback = request.owner->Callback())
        callback(body ? const_cast<char*>(bytes.c_str()) : nullptr, bodyLength, command, result);
    return 0;
}

// The count includes "." and "..", and for /proc/self/fd also the descriptor opendir itself holds.
// These extras are the same each time, so compare two counts rather than reading one as an exact
// number. A folder that can't be opened gives 0.
int CountEntries(const char* folder) {
    int count = 0;
    if (DIR* dir = opendir(folder)) {
        while (readdir(dir)) ++count;
        closedir(dir);
    }
    return count;
}

}  // namespace

TEST(RouteCommand, SendsEachCommandToItsServer) {
    struct Case { int command; ServerKind server; };
    const Case cases[] = {
        {2011, ServerKind::KMS}, {6309, ServerKind::KPS}, {6301, ServerKind::KPS}, {6320, ServerKind::KPS},
        {6316, ServerKind::KPS}, {6303, ServerKind::KIS}, {6304, ServerKind::KIS}, {6308, ServerKind::KIS},
        {6313, ServerKind::KIS}, {6315, ServerKind::KIS}, {1001, ServerKind::KIS}, {2009, ServerKind::KIS},
    };
    // EXPECT lets the loop go on after a mismatch, and the streamed command number tells which row
    // failed.
    for (const Case& c : cases) EXPECT_EQ(RouteCommand(c.command), c.server) << c.command;
}

TEST_F(RequestWorker, MissingAddressGivesOneCallbackAndSendsNothing) {
    // With only KMS configured, command 2509 has no server to go to. SendRequest still returns 0,
    // because the worker has started; the missing address is reported through the callback.
    ConfigureServers({"KMS"});
    EXPECT_EQ(SendRequest(Main(), 2509, "body", &RecordingHandler), 0);
    ASSERT_TRUE(Calls().WaitFor(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto calls = Calls().Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].result, kResultNoServerAddress);
    EXPECT_EQ(calls[0].event, 2509);
    EXPECT_EQ(m_server.ConnectionCount(), 0);
}

TEST_F(RequestWorker, ServerThatClosesGivesThreePassesThenNetworkFailure) {
    // Each closed connection counts as one failed pass. The server therefore sees the same request
    // three times, while the client hears of it once, after the last pass.
    m_server.Script(2509, ScriptedAnswer::CloseWithoutReply());
    EXPECT_EQ(SendRequest(Main(), 2509, "body", &RecordingHandler), 0);
    ASSERT_TRUE(Calls().WaitFor(1));
    EXPECT_EQ(Calls().Calls()[0].result, kResultNetworkFailed);
    EXPECT_EQ(Calls().Calls()[0].event, 2509);
    EXPECT_EQ(m_server.RequestsFor(2509).size(), 3u);
}

TEST_F(RequestWorker, ReplyResultIsWidenedAsASignedNumber) {
    // A negative result has to arrive as -119 and not as a large positive number, which is what
    // reading the field as unsigned would give. ChangePassword is used here so that a real message
    // handler passes the value on.
    m_server.Script(2509, ScriptedAnswer::Packet(-119));
    std::wstring texts[4] = {L"u", L"p", L"", L"n"};
    EXPECT_EQ(Main().ChangePassword(texts), 0);
    ASSERT_TRUE(Calls().WaitFor(1));
    auto call = Calls().Calls()[0];
    EXPECT_EQ(call.result, -119);
    EXPECT_EQ(call.event, 2509);
    EXPECT_FALSE(call.hadData);
}

TEST_F(RequestWorker, ReplyOverTheBodyCapIsAFailedPass) {
    ScriptedAnswer huge = ScriptedAnswer::Packet(0, "x");
    // The body "x" is one byte, so adding the whole cap announces kReplyBodyCap + 1 bytes. A body
    // of exactly the cap would not test the limit.
    huge.packets[0].announcedExtra = static_cast<int64_t>(kReplyBodyCap);   // one byte over
    m_server.Script(2509, huge);
    SendRequest(Main(), 2509, "body", &RecordingHandler);
    ASSERT_TRUE(Calls().WaitFor(1));
    EXPECT_EQ(Calls().Calls()[0].result, kResultNetworkFailed);
}

TEST_F(RequestWorker, PictureReplyReachesItsHandlerThroughTheRequestOnly) {
    m_server.Script(2591, ScriptedAnswer::Packet(0, "picture"));
    // This reply to 2509 carries the command number 2591. It shows that the command that was sent,
    // not the one in the reply, decides whether the body stays in the request.
    m_server.Script(2509, ScriptedAnswer::Packet(0, "plain", uint16_t{2591}));
    Calls().SetDecoder([](void* data, int, int, int) -> std::any {
        return data ? std::string(static_cast<char*>(data)) : std::string("<request>");
    });
    SendRequest(Main(), 2591, "a", &RecordingHandler);
    // Waiting here before the second send fixes the order, so calls[0] belongs to 2591 and
    // calls[1] to 2509.
    ASSERT_TRUE(Calls().WaitFor(1));
    SendRequest(Main(), 2509, "b", &RecordingHandler);
    ASSERT_TRUE(Calls().WaitFor(2));
    auto calls = Calls().Calls();
    EXPECT_EQ(std::any_cast<std::string>(calls[0].data), "<request>");   // read from the request's reply body
    EXPECT_EQ(std::any_cast<std::string>(calls[1].data), "plain");       // another request keeps its body
}

TEST_F(RequestWorker, ClosingSilencesFailuresExceptOfTheSynchronousWorker) {
    m_server.Script(2509, ScriptedAnswer::CloseWithoutReply());
    MainNetWork& main = Main();
    main.SetClosing(true);
    SendRequest(main, 2509, "body", &RecordingHandler);
    // No callback is expected, so the test waits on the server instead: three requests mean the
    // last pass has begun. The sleep then leaves the worker time to finish and, if it were going
    // to, to call back.
    ASSERT_TRUE(m_server.WaitForRequests(3));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Calls().Count(), 0u);

    // The last argument 0 runs the request on the calling thread, as the thread id below confirms.
    // Its failure is returned as -1 and also reported, although the object is still closing.
    EXPECT_EQ(SendRequestOrRunHere(main, 2509, "body", &RecordingHandler, 0), -1);
    ASSERT_EQ(Calls().Count(), 1u);   // already there: the synchronous worker calls back before it returns
    EXPECT_EQ(Calls().Calls()[0].result, kResultNetworkFailed);
    EXPECT_EQ(Calls().Calls()[0].thread, std::this_thread::get_id());
}

TEST_F(RequestWorker, SynchronousVariantAlwaysUsesTheKisServer) {
    StandInServer kps;
    ConfigureServers({"KIS"});
    // Append mode keeps the entries already in the file, so KIS and KPS end up pointing at two
    // different servers.
    std::ofstream("config.ini", std::ios::app) << "KPSSrv_ip = 127.0.0.1\nKPSSrv_port = " << kps.Port() << "\n";
    kps.Script(6318, ScriptedAnswer::Packet(1));
    m_server.Script(6318, ScriptedAnswer::Packet(2));
    SendRequestOrRunHere(Main(), 6318, "", &RecordingHandler, 0);
    // With 1 the request runs in a worker and follows the routing by command, which takes 6318 to
    // the KPS server; with 0 above it goes to KIS.
    SendRequestOrRunHere(Main(), 6318, "", &RecordingHandler, 1);
    ASSERT_TRUE(Calls().WaitFor(2));
    EXPECT_EQ(m_server.RequestsFor(6318).size(), 1u);
    EXPECT_EQ(kps.RequestsFor(6318).size(), 1u);
}

TEST_F(RequestWorker, ResetSessionEndsHangingRequestsWithoutCallbacks) {
    m_server.Script(2509, ScriptedAnswer::HangUntilStopped());
    MainNetWork& main = Main();
    for (int i = 0; i < 5; ++i) ASSERT_EQ(SendRequest(main, 2509, "body", &RecordingHandler), 0);
    // All five must have reached the server before the reset. A request cancelled earlier would
    // never be seen there, and the count of five below would fail.
    ASSERT_TRUE(m_server.WaitForRequests(5));
    // Woken at once, every worker ends: none is left behind by the reset's bounded wait
    // (a second; the bound here leaves slow machines room).
    auto start = std::chrono::steady_clock::now();
    main.ResetSession();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(main.ThreadRecordCount(), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Calls().Count(), 0u);
    EXPECT_EQ(m_server.RequestsFor(2509).size(), 5u);   // no retries after the cancel
}

TEST_F(RequestWorker, ReleasingTheObjectWaitsForItsWorkers) {
    m_server.Script(2509, ScriptedAnswer::HangUntilStopped());
    SendRequest(Main(), 2509, "body", &RecordingHandler);
    // The worker is now held inside its request, so the release below really meets a running
    // thread.
    ASSERT_TRUE(m_server.WaitForRequests(1));
    m_main.reset();   // must not leave a worker reading a destroyed object (ASan watches)
    EXPECT_EQ(Calls().Count(), 0u);
}

TEST_F(RequestWorker, TwoHundredConcurrentRequestsEachCallBackOnce) {
    m_server.Script(2509, ScriptedAnswer::Packet(0));
    MainNetWork& main = Main();
    // Both counts are taken after the object and the server exist, so what these two hold open
    // belongs to the baseline.
    const int threadsBefore = CountEntries("/proc/self/task");
    const int filesBefore = CountEntries("/proc/self/fd");
    constexpr int kRequests = 200;
    for (int i = 0; i < kRequests; ++i) ASSERT_EQ(SendRequest(main, 2509, "body", &RecordingHandler), 0);
    ASSERT_TRUE(Calls().WaitFor(kRequests, 30000));
    for (const RecordedCall& call : Calls().Calls()) EXPECT_EQ(call.result, 0);

    // A callback comes before its worker has ended, so threads and records may outlive the 200th
    // call. This polls for at most 100 x 20 ms, or two seconds, and leaves the verdict to the
    // checks below.
    for (int i = 0; i < 100 && (main.ThreadRecordCount() != 0 || CountEntries("/proc/self/task") > threadsBefore); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Calls().Count(), static_cast<size_t>(kRequests));
    EXPECT_EQ(main.ThreadRecordCount(), 0u);
    EXPECT_LE(CountEntries("/proc/self/task"), threadsBefore + 1);   // the stand-in may keep one connection thread
    EXPECT_LE(CountEntries("/proc/self/fd"), filesBefore + 2);
}
