#include "room/p2p_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <map>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "core/packet.h"
#include "core/reply_items.h"
#include "core/result_codes.h"
#include "room/p2p_datagram.h"
#include "support/p2p_test_peer.h"
#include "support/stand_in_server.h"

using testing_support::FrameBytes;
using testing_support::FrameCollector;
using testing_support::UdpTestPeer;
using testing_support::ZlibCompress;

namespace {

using Clock = std::chrono::steady_clock;
using Fields = std::vector<std::pair<std::string, std::string>>;

// The room client as the session sees it: it records what the session sends and reports.
class FakeRoom : public P2PRoomLink {
public:
    // One packet handed over for sending, already parsed into name and text pairs. toFriend tells
    // which of the two send methods was used; address is filled in by the friend server path
    // alone. fields stays empty if the packet did not hold exactly one row.
    struct Sent {
        int command;
        Fields fields;
        bool toFriend;
        std::optional<SockAddr> address;
    };
    // One Report call. The data is a decoded copy, so a test can read it after the call has
    // returned. hadData is kept apart from data because an empty any can mean either a null
    // pointer or an event that Decode does not know.
    struct Reported {
        int event;
        int result;
        int count;
        bool hadData;
        std::any data;
        Clock::time_point at;
    };

    // Public so that tests can set it directly, which they do before the session is built and no
    // other thread reads it. The own node is 7, so a request to friend node 7 counts as the same
    // node.
    P2PRoomIdentity identity{"SESS", L"me", L"login-me", 7, L"room-1"};
    // Handed out for whichever friend node is asked for; the request test expects it back as the
    // address of the packet sent.
    std::optional<SockAddr> friendServer = MakeSockAddr("127.0.0.1", 6000);

    // Returns a copy made under the lock, because SetSessionId can change the session id while
    // another thread asks for the identity.
    P2PRoomIdentity Identity() override {
        std::lock_guard<std::mutex> guard(m_lock);
        return identity;
    }
    std::optional<SockAddr> KnsAddress() override {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_kns;
    }
    void SetKnsAddress(const SockAddr& address) override {
        std::lock_guard<std::mutex> guard(m_lock);
        m_kns = address;
    }
    void SetSessionId(const std::string& sessionId) override {
        std::lock_guard<std::mutex> guard(m_lock);
        identity.sessionId = sessionId;
    }
    int SendOnLongLink(int command, const std::string& packet) override {
        // The fields are parsed before Record takes the lock. Both send methods return 0, so no
        // test here sees a send fail.
        Record({command, Parse(packet), false, std::nullopt});
        return 0;
    }
    std::optional<SockAddr> ChooseFriendServer(int friendNodeId) override {
        std::lock_guard<std::mutex> guard(m_lock);
        m_chosenNodes.push_back(friendNodeId);
        return friendServer;
    }
    int SendToFriendServer(int command, const std::string& packet, const std::optional<SockAddr>& address) override {
        Record({command, Parse(packet), true, address});
        return 0;
    }
    // Does not signal m_changed: the tests read these entries straight after Dispatch returns,
    // without a wait.
    int P2PAudioNotifyRequest(const std::wstring& friendId, int friendNodeId) override {
        std::lock_guard<std::mutex> guard(m_lock);
        m_audioNotifies.emplace_back(friendId, friendNodeId);
        return 0;
    }
    // Copies the data before returning, on the thread that reports, and stamps the time before
    // queueing for the lock, so the stamp does not include waiting for a test that holds it.
    void Report(void* data, int count, int event, int result) override {
        Reported call{event, result, count, data != nullptr, Decode(data, event), Clock::now()};
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_reports.push_back(std::move(call));
        }
        // Signalled after the lock is released, so a woken waiter does not run straight into a
        // held mutex.
        m_changed.notify_all();
    }

    void SetKns(const SockAddr& address) { SetKnsAddress(address); }
    // Returns a copy, so a test can index and compare it without the lock while the session goes
    // on sending.
    std::vector<Sent> SentRequests() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_sent;
    }
    std::vector<Reported> Reports() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_reports;
    }
    std::vector<std::pair<std::wstring, int>> AudioNotifies() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_audioNotifies;
    }
    // True as soon as at least count packets have been recorded, including those sent before the
    // call; false when the time runs out. Tests also call it with 50 ms to show that nothing is
    // sent. Since more than count may have arrived, an exact number needs its own check.
    bool WaitForSent(size_t count, int timeoutMs = 20000) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_sent.size() >= count; });
    }
    // Counts reports of every event together, so the number a test waits for must include those it
    // is not interested in.
    bool WaitForReports(size_t count, int timeoutMs = 20000) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_reports.size() >= count; });
    }

private:
    // Reads the rows behind the command header and keeps the fields in packet order, so comparing
    // Fields checks the order as well as the values. The packet must be at least kCmdHeaderSize
    // long, because the subtraction is unsigned.
    static Fields Parse(const std::string& packet) {
        Fields fields;
        ReplyItems items = ReadItemRows(packet.data() + kCmdHeaderSize, packet.size() - kCmdHeaderSize);
        // A packet with no row or several gives empty fields, which then fails the test's
        // comparison instead of passing on the first row.
        if (items.Rows().size() != 1) return fields;
        for (xmlNode* node : items.Rows()[0]) fields.emplace_back(XmlNodeName(node), XmlNodeText(node));
        return fields;
    }

    // The pointer must really point to a vector of Record, as nothing checks the cast. The test's
    // any_cast has to name the same vector type, or it throws.
    template <typename Record>
    static std::any Copy(void* data) {
        return *static_cast<std::vector<Record>*>(data);
    }

    // The event number alone decides which type the pointer is read as, so each case must match
    // what the session passes for that event. A new event with data needs a case here; until then
    // it is recorded with hadData true and an empty any.
    static std::any Decode(void* data, int event) {
        if (data == nullptr) return {};
        switch (event) {
            case EVENT_P2P_NET_LEVEL:
            case EVENT_SING_START: return *static_cast<int*>(data);
            case kCmdPeerToPeerTimeRequest:
            case kCmdPeerToPeerTimeEcho: return *static_cast<std::wstring*>(data);
            case kCmdIpPortNotify: return *static_cast<IpPortNotifyItem*>(data);
            case kCmdP2PAudioRequest:
            case kCmdP2PVideoRequest: return Copy<P2PMediaRequestItem>(data);
            case kCmdEchoP2PAudioRequest:
            case kCmdEchoP2PVideoRequest:
            case kCmdEchoP2PRequest: return Copy<EchoP2PItem>(data);
            case kCmdEchoP2PAudioNotify: return Copy<EchoP2PAudioNotifyItem>(data);
            case kCmdEchoP2PVideoNotify: return Copy<EchoP2PVideoNotifyItem>(data);
            case kCmdP2PRequest:
            case kCmdCancelP2PRequest:
            case kCmdFinishP2PNotify: return Copy<P2PRequestItem>(data);
            default: return {};
        }
    }

    // Adds the packet under the lock and wakes the waiters after the inner block has released it.
    void Record(Sent sent) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_sent.push_back(std::move(sent));
        }
        m_changed.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::optional<SockAddr> m_kns;                              // guarded by m_lock
    std::vector<Sent> m_sent;                                   // guarded by m_lock
    std::vector<Reported> m_reports;                            // guarded by m_lock
    std::vector<int> m_chosenNodes;                             // guarded by m_lock
    std::vector<std::pair<std::wstring, int>> m_audioNotifies;  // guarded by m_lock
};

// Short waits and ports the system picks, so tests run fast and side by side.
P2PSessionSettings FastSettings() {
    // Only the pauses are shortened here; the numbers of waits keep their defaults. A test that
    // needs a wait to run out lowers the number itself, such as udpSuccessWaits = 3 for about 30
    // ms.
    P2PSessionSettings settings;
    settings.channel.videoPort = 0;
    settings.channel.audioPort = 0;
    settings.udpSuccessPauseMs = 10;
    settings.sendOnPauseMs = 10;
    settings.readyPauseMs = 10;
    return settings;
}

// Builds a notice body in the form the session accepts: rows inside one ROOT, then compressed.
// Plain XML is refused, as one of the failure cases shows.
std::string Notice(const std::string& items) { return ZlibCompress("<ROOT>" + items + "</ROOT>"); }

// Gives "none" for a missing address, so a comparison fails with readable text instead of
// dereferencing an empty optional.
std::string Text(const std::optional<SockAddr>& address) { return address ? SockAddrToString(&*address) : "none"; }

// An empty body is passed as a null pointer with size 0, which is how the tests stand for a notice
// without a body. The return value tells whether the session recognised the command, not whether
// the notice succeeded.
bool Dispatch(P2PSession& session, int command, const std::string& body, int result = 0) {
    return session.DispatchNotice(command, result, body.empty() ? nullptr : body.data(), body.size());
}

}  // namespace

// ---------------------------------------------------------------- sing model and delay

TEST(P2PSessionSingModel, FollowsTheAverageLevel) {
    struct Case { int level; int model; };
    // Levels 1 to 3 share model 1 and levels 4 and 5 share model 2; level 0 is set apart with -1.
    const Case cases[] = {{0, -1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}};
    for (const Case& c : cases) EXPECT_EQ(P2PSession::SingModelFromLevel(c.level), c.model) << c.level;
}

TEST(P2PSessionSingModel, IsTwoUntilTheReadyFlagThenComesFromTheAudioLevel) {
    FakeRoom room;
    P2PSession session(room, FastSettings());
    session.Audio().LevelFromDelay(6000);   // level 0
    EXPECT_EQ(session.GetSingModel(), 2);   // not ready: the level is not read
    // Returns after its short pauses with the ready flag raised; from here on GetSingModel looks
    // at the audio level.
    EXPECT_EQ(session.SetSendOrNot(1), 1);
    session.Audio().LevelFromDelay(100);    // level 3
    session.Audio().LevelFromDelay(6000);   // level 0: average 1
    EXPECT_EQ(session.GetSingModel(), 1);
    // One more reading of level 0 pulls the average from 1 down to 0, and level 0 maps to model
    // -1.
    session.Audio().LevelFromDelay(6000);
    EXPECT_EQ(session.GetSingModel(), -1);
}

TEST(P2PSessionDelay, HalvesEachRoundTripRoundingDown) {
    struct Case { int requestS, requestMs, echoS, echoMs, half; };
    // The second row is 11101 - 10900 = 201 ms, halved to 100. The third is 10999 - 11000 = -1 ms,
    // which must round down to -1 where plain integer division would give 0. In the last row the
    // difference is far beyond an int, so it has to be computed in a wider type before it is
    // clamped.
    const Case cases[] = {
        {10, 0, 10, 80, 40},
        {10, 900, 11, 101, 100},
        {11, 0, 10, 999, -1},         // -1 ms round trip
        {0, 0, 0, 0, 0},
        {-2147483647, 0, 2147483647, 999, 2147483647},   // wide stamps clamp, never wrap
    };
    for (const Case& c : cases)
        EXPECT_EQ(P2PSession::HalfDelay(c.requestS, c.requestMs, c.echoS, c.echoMs), c.half) << c.requestS;
}

TEST(P2PSessionDelay, ClampsTheWaitBeforeTheSong) {
    struct Case { int half1, half2, wait; };
    // The wait is the mean of the two halves, so 100 and 40 give 70, and 999 with 1000 gives 999
    // after rounding down. A mean of 0 or less becomes 35 and one of 1000 or more drops to 500, so
    // the longest links wait less than one at 999. The last row would overflow if the halves were
    // added as ints.
    const Case cases[] = {
        {1500, 1500, 500},   // 1500 and more wait 500
        {1000, 1000, 500},
        {999, 1000, 999},
        {100, 40, 70},
        {1, 0, 35},          // the mean rounds down to 0
        {0, 0, 35},
        {-20, -20, 35},
        {2147483647, 2147483647, 500},
    };
    for (const Case& c : cases) EXPECT_EQ(P2PSession::NetDelayMs(c.half1, c.half2), c.wait) << c.half1 << " " << c.half2;
}

TEST(P2PSessionDelay, MeasuresTwoRoundTripsThenStartsTheSongAfterTheDelay) {
    FakeRoom room;
    // Atomic because the session reads this clock from its own threads while the test moves it. It
    // is declared before the session because the clock function refers to it until the session is
    // gone.
    std::atomic<int64_t> now{5'000'000};
    P2PSessionSettings settings = FastSettings();
    settings.clockMs = [&] { return now.load(); };
    P2PSession session(room, settings);
    session.SetSongSeq(42);
    session.SetSingModel(3);
    const std::string echo = Notice("<ITEM><ROOMID>room-9</ROOMID></ITEM>");

    ASSERT_EQ(session.PeerToPeerTimeRequest(), 0);
    // The clock may move only once the request is out: a request stamped after the jump would
    // measure less than 100 ms.
    ASSERT_TRUE(room.WaitForSent(1));
    now += 100;                                   // first round trip 100 ms
    ASSERT_TRUE(Dispatch(session, kCmdPeerToPeerTimeEcho, echo));
    EXPECT_EQ(session.DelayStep(), 1);
    // Nothing in the test asks for this request; the first echo sets it off. Its arrival is also
    // the sign that the clock may be moved again.
    ASSERT_TRUE(room.WaitForSent(2));             // the second request
    now += 140;                                   // second round trip 140 ms
    // Real time, unlike the session's clock: the round trips are measured on the fake clock, but
    // the wait before the song really passes. Taken before the dispatch, so the measured gap
    // cannot come out shorter than the wait.
    const auto secondEcho = std::chrono::steady_clock::now();
    ASSERT_TRUE(Dispatch(session, kCmdPeerToPeerTimeEcho, echo));
    EXPECT_EQ(session.DelayStep(), 2);
    // Four reports are one for the echoes and three from the delay thread. Two echoes were
    // dispatched, yet just one report carries that command.
    ASSERT_TRUE(room.WaitForReports(4, 10000));

    std::vector<FakeRoom::Sent> sent = room.SentRequests();
    // Two time requests and the play notice; the second echo does not start a third measurement.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].command, kCmdPeerToPeerTimeRequest);
    EXPECT_EQ(sent[0].fields, (Fields{{"SESSIONID", "SESS"}, {"ROOMID", "room-1"}}));
    EXPECT_EQ(sent[1].command, kCmdPeerToPeerTimeRequest);
    EXPECT_EQ(sent[2].command, kCmdSongReadyNotifyPlay);
    EXPECT_EQ(sent[2].fields, (Fields{{"SESSIONID", "SESS"}, {"ROOMID", "room-1"}, {"ID", "42"}}));

    // The echo's report comes from the handler, the other three in order from the delay
    // thread it has just started: the two sources may interleave.
    std::vector<FakeRoom::Reported> reports = room.Reports();
    ASSERT_EQ(reports.size(), 4u);
    const auto echoReport = std::find_if(reports.begin(), reports.end(),
                                         [](const FakeRoom::Reported& r) { return r.event == kCmdPeerToPeerTimeEcho; });
    ASSERT_NE(echoReport, reports.end());
    EXPECT_EQ(std::any_cast<std::wstring>(echoReport->data), L"room-9");
    // With the echo's report taken out, the other three can be checked by position, wherever it
    // stood among them.
    reports.erase(echoReport);
    EXPECT_EQ(reports[0].event, EVENT_SING_MODEL);
    // The model set with SetSingModel(3) travels in the result argument, with no data pointer.
    EXPECT_EQ(reports[0].result, 3);
    EXPECT_FALSE(reports[0].hadData);
    EXPECT_EQ(reports[1].event, EVENT_P2P_NET_LEVEL);
    EXPECT_EQ(reports[1].count, 4);
    EXPECT_EQ(reports[2].event, EVENT_SING_START);
    EXPECT_EQ(std::any_cast<int>(reports[2].data), 42);
    EXPECT_EQ(reports[2].count, 0);
    // Half delays 50 and 70: the song starts 60 ms after the second echo.
    EXPECT_GE(reports[0].at - secondEcho, std::chrono::milliseconds(60));
}

// ---------------------------------------------------------------- notices

TEST(P2PSessionUdpLink, ReportsTheLinkUpFromTheSecondConfirmationOn) {
    FakeRoom room;
    P2PSession session(room, FastSettings());
    // A failed confirmation is reported with its code but does not count: the flag stays 0.
    ASSERT_TRUE(Dispatch(session, kCmdNotifyUdpSuccess, "", -4));
    EXPECT_EQ(session.UdpSuccessFlag(), 0);
    struct Step { int flag; size_t reports; };
    // The first confirmation raises the flag to 1 and reports nothing, so the one report present
    // is still the earlier failure. The second brings 2 and a report; the third reports again
    // while the flag stays at 2.
    const Step steps[] = {{1, 1}, {2, 2}, {2, 3}};
    for (const Step& step : steps) {
        ASSERT_TRUE(Dispatch(session, kCmdNotifyUdpSuccess, ""));
        EXPECT_EQ(session.UdpSuccessFlag(), step.flag);
        // Read without a wait, as this notice is handled and reported before Dispatch returns.
        EXPECT_EQ(room.Reports().size(), step.reports);
    }
    std::vector<FakeRoom::Reported> reports = room.Reports();
    EXPECT_EQ(reports[0].result, -4);
    for (size_t i = 1; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].event, kCmdNotifyUdpSuccess);
        EXPECT_EQ(reports[i].result, 0);
        EXPECT_FALSE(reports[i].hadData);
    }
    // Stopping clears the flag, so the link has to be confirmed again from the start.
    session.StopAllWork();
    EXPECT_EQ(session.UdpSuccessFlag(), 0);
}

TEST(P2PSessionNotices, IpPortNoticeRestartsTheChannelsAndReportsTheFirstRecordForEveryRow) {
    FakeRoom room;
    P2PSession session(room, FastSettings());
    // The channels are moved away from their starting values first, and a level 0 is put into the
    // totals, so that a restart which skipped one of them would show.
    session.Audio().SetSendCount(150);
    session.Audio().SetSendEnabled(0);
    session.Video().SetSendEnabled(0);
    session.Audio().LevelFromDelay(6000);
    const std::string xml = "<ROOT><ITEM><OPTTYPE>1</OPTTYPE><USERID>peer</USERID><FNICKNAME>歌手</FNICKNAME>"
                            "<WANIP>1.2.3.4</WANIP><LANIP>10.0.0.5</LANIP><WANAUDIOPORT>25801</WANAUDIOPORT>"
                            "<WANVIDEOPORT>24801</WANVIDEOPORT><LANVIDEOPORT>24802</LANVIDEOPORT>"
                            "<LANAUDIO>25802</LANAUDIO><MYWANIP>5.6.7.8</MYWANIP><MYLANIP>10.0.0.6</MYLANIP>"
                            "<MYWANAUDIOPORT>1</MYWANAUDIOPORT><MYWANVIDEOPORT>2</MYWANVIDEOPORT>"
                            "<MYLANAUDIO>3</MYLANAUDIO><MYLANVIDEOPORT>4</MYLANVIDEOPORT></ITEM>"
                            "<ITEM><USERID>second</USERID></ITEM></ROOT>";
    ASSERT_TRUE(Dispatch(session, kCmdIpPortNotify, ZlibCompress(xml)));

    std::vector<FakeRoom::Reported> reports = room.Reports();
    // One report per row, yet both carry the first row: the second row's USERID does not appear.
    ASSERT_EQ(reports.size(), 2u);
    for (const FakeRoom::Reported& report : reports) {
        EXPECT_EQ(report.event, kCmdIpPortNotify);
        // count is the size of the inflated XML in bytes here, not a number of records.
        EXPECT_EQ(report.count, static_cast<int>(xml.size()));
        IpPortNotifyItem item = std::any_cast<IpPortNotifyItem>(report.data);
        EXPECT_EQ(item.USERID, L"peer");
        EXPECT_EQ(item.FNICKNAME, L"歌手");
        EXPECT_EQ(item.WANIP, "1.2.3.4");
        EXPECT_EQ(item.LANAUDIO, 25802);
        EXPECT_EQ(item.MYLANVIDEOPORT, 4);
    }
    // This one notice takes the flag from 0 straight to 2, the value that otherwise needs two
    // confirmations.
    EXPECT_EQ(session.UdpSuccessFlag(), 2);
    EXPECT_EQ(session.Audio().SendCount(), P2PNetWork::kFirstSendCount);
    EXPECT_EQ(session.Audio().SendEnabled(), 1);
    EXPECT_EQ(session.Video().SendEnabled(), 1);
    EXPECT_EQ(session.Audio().GetAverageLevel(), 5);   // totals cleared, last level 5

    // A failed notice still restarts the channels, and changes nothing else.
    session.StopAllWork();
    // The send count is moved again, and StopAllWork has put the flag back to 0, so the checks
    // below can tell a restarted channel from an untouched flag.
    session.Audio().SetSendCount(170);
    ASSERT_TRUE(Dispatch(session, kCmdIpPortNotify, "", -9));
    EXPECT_EQ(session.Audio().SendCount(), P2PNetWork::kFirstSendCount);
    EXPECT_EQ(session.UdpSuccessFlag(), 0);
    EXPECT_EQ(room.Reports().back().result, -9);
}

TEST(P2PSessionNotices, ReportEachRowAsARecordWithTheFieldsOfItsCommand) {
    FakeRoom room;
    P2PSession session(room, FastSettings());
    // The first row offers every field to every command, so a field that stays at its default
    // shows that the command does not read it. The second row has just two fields and shows that
    // rows are kept apart.
    const std::string all = "<OPTTYPE>3</OPTTYPE><USERID>u</USERID><MYID>m</MYID><MYNICKNAME>n</MYNICKNAME>"
                            "<MYNODEID>12</MYNODEID><ISSUCCESS>1</ISSUCCESS><WANIP>1.1.1.1</WANIP>"
                            "<WANAUDIOPORT>5</WANAUDIOPORT><WANVIDEOPORT>6</WANVIDEOPORT><LANIP>2.2.2.2</LANIP>"
                            "<LANAUDIO>7</LANAUDIO><LANVIDEOPORT>8</LANVIDEOPORT>";
    const std::string body = Notice("<ITEM>" + all + "</ITEM><ITEM><USERID>v</USERID><MYID>w</MYID></ITEM>");
    // The reports are read by position below, so this order fixes the indexes: 0 for the video
    // request, 1 and 2 for the two echoes, 3 and 4 for the address notices, 5 for the cancel. A
    // command added in the middle shifts them.
    for (int command : {kCmdP2PVideoRequest, kCmdEchoP2PVideoRequest, kCmdEchoP2PRequest, kCmdEchoP2PAudioNotify,
                        kCmdEchoP2PVideoNotify, kCmdCancelP2PRequest})
        ASSERT_TRUE(Dispatch(session, command, body));

    std::vector<FakeRoom::Reported> reports = room.Reports();
    ASSERT_EQ(reports.size(), 6u);
    for (const FakeRoom::Reported& report : reports) EXPECT_EQ(report.result, 0);

    auto media = std::any_cast<std::vector<P2PMediaRequestItem>>(reports[0].data);
    ASSERT_EQ(media.size(), 2u);
    EXPECT_EQ(media[0].MYID, L"m");
    EXPECT_EQ(media[0].MYNODEID, 12);
    EXPECT_EQ(media[1].MYID, L"w");

    auto videoEcho = std::any_cast<std::vector<EchoP2PItem>>(reports[1].data);
    EXPECT_EQ(videoEcho[0].OPTTYPE, 0);   // 1038 reads no OPTTYPE ...
    EXPECT_EQ(videoEcho[0].MYNICKNAME, L"");
    EXPECT_EQ(videoEcho[0].MYNODEID, 12);
    EXPECT_EQ(videoEcho[0].ISSUCCESS, 1);
    auto echo = std::any_cast<std::vector<EchoP2PItem>>(reports[2].data);
    EXPECT_EQ(echo[0].OPTTYPE, 3);        // ... 1043 reads it
    EXPECT_EQ(echo[0].MYNICKNAME, L"n");

    auto audio = std::any_cast<std::vector<EchoP2PAudioNotifyItem>>(reports[3].data);
    EXPECT_EQ(audio[0].WANIP, "1.1.1.1");
    EXPECT_EQ(audio[0].LANAUDIO, 7);
    auto video = std::any_cast<std::vector<EchoP2PVideoNotifyItem>>(reports[4].data);
    EXPECT_EQ(video[0].WANVIDEOPORT, 6);
    EXPECT_EQ(video[0].LANVIDEOPORT, 8);
    EXPECT_EQ(video[1].USERID, L"v");
    auto cancel = std::any_cast<std::vector<P2PRequestItem>>(reports[5].data);
    EXPECT_EQ(cancel[0].OPTTYPE, 3);
    EXPECT_EQ(cancel[0].MYNICKNAME, L"n");
}

TEST(P2PSessionNotices, ReportFailuresAsTheNoticeFamilyDoes) {
    struct Case { const char* name; std::string body; int result; int reported; };
    // A result code wins even over a good body. A missing body and one that does not inflate share
    // one code; XML that inflates but cannot be parsed gives the same code as XML without an ITEM.
    // The unclosed ITEM is compressed so that it gets past the inflate step.
    const Case cases[] = {
        {"a result code", Notice("<ITEM/>"), -77, -77},
        {"no body", "", 0, kResultBadReplyBody},
        {"a body that does not inflate", "<ROOT><ITEM/></ROOT>", 0, kResultBadReplyBody},
        {"not XML", ZlibCompress("<ROOT><ITEM>"), 0, kResultNoRows},
        {"no ITEM", Notice("<ROW/>"), 0, kResultNoRows},
    };
    // A fresh room and session for each case, so that exactly one report can be expected at index
    // 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRoom room;
        P2PSession session(room, FastSettings());
        ASSERT_TRUE(Dispatch(session, kCmdP2PRequest, c.body, c.result));
        std::vector<FakeRoom::Reported> reports = room.Reports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].event, kCmdP2PRequest);
        EXPECT_EQ(reports[0].result, c.reported);
        EXPECT_FALSE(reports[0].hadData);
    }
    FakeRoom room;
    P2PSession session(room, FastSettings());
    // The body is valid, so the refusal comes from the command number alone; false is returned and
    // nothing is reported.
    EXPECT_FALSE(Dispatch(session, 3513, Notice("<ITEM/>")));   // not a notice of this family
    EXPECT_TRUE(room.Reports().empty());
}

TEST(P2PSessionNotices, AnAcceptedAudioEchoAsksToPassOnTheAudioAddresses) {
    for (int success : {1, 0}) {
        SCOPED_TRACE(success);
        FakeRoom room;
        P2PSession session(room, FastSettings());
        std::string row = "<ITEM><USERID>peer</USERID><ISSUCCESS>" + std::to_string(success) + "</ISSUCCESS></ITEM>";
        // The second row says ISSUCCESS 1 in both rounds. With 0 in the first row no notify may
        // follow, which shows that the first row decides.
        ASSERT_TRUE(Dispatch(session, kCmdEchoP2PAudioRequest, Notice(row + "<ITEM><ISSUCCESS>1</ISSUCCESS></ITEM>")));
        using Notify = std::vector<std::pair<std::wstring, int>>;
        // Success gives one notify for the first row's user, although two rows were accepted; the
        // row names no node and 0 is expected for it.
        const Notify expected = success == 1 ? Notify{{L"peer", 0}} : Notify{};
        EXPECT_EQ(room.AudioNotifies(), expected);
        // Refused or accepted, both rows are reported together in one call.
        ASSERT_EQ(room.Reports().size(), 1u);
        EXPECT_EQ(std::any_cast<std::vector<EchoP2PItem>>(room.Reports()[0].data).size(), 2u);
    }
}

TEST(P2PSessionNotices, ATimeRequestIsEchoedForTheLastRoom) {
    FakeRoom room;
    P2PSession session(room, FastSettings());
    ASSERT_TRUE(Dispatch(session, kCmdPeerToPeerTimeRequest,
                         Notice("<ITEM><ROOMID>r1</ROOMID></ITEM><ITEM><ROOMID>房间2</ROOMID></ITEM>")));
    // The echo may be sent from another thread, so it is waited for; the report is then checked as
    // a single one although the notice had two rows.
    ASSERT_TRUE(room.WaitForSent(1));
    FakeRoom::Sent sent = room.SentRequests()[0];
    EXPECT_EQ(sent.command, kCmdPeerToPeerTimeEcho);
    EXPECT_FALSE(sent.toFriend);
    // The session id comes from the room's identity, the room id from the notice's last row and
    // not from the own room-1.
    EXPECT_EQ(sent.fields, (Fields{{"SESSIONID", "SESS"}, {"ROOMID", "房间2"}}));
    ASSERT_EQ(room.Reports().size(), 1u);
    EXPECT_EQ(std::any_cast<std::wstring>(room.Reports()[0].data), L"房间2");
}

// ---------------------------------------------------------------- requests

TEST(P2PSessionRequests, AP2PRequestWaitsForTheUdpLinkThenGoesToTheFriendsServer) {
    FakeRoom room;
    P2PSession session(room, FastSettings());
    // 0 means that the request was taken on, not that it was sent: the packet follows later from a
    // thread that waits for the link.
    ASSERT_EQ(session.P2PRequest(L"my nick", L"friend", L"friend nick", 9, 1), 0);
    EXPECT_FALSE(room.WaitForSent(1, 50));   // no UDP link yet
    // The first confirmation takes the flag to 1 and the second to 2, the value at which the link
    // is reported up.
    Dispatch(session, kCmdNotifyUdpSuccess, "");
    Dispatch(session, kCmdNotifyUdpSuccess, "");
    ASSERT_TRUE(room.WaitForSent(1));
    FakeRoom::Sent sent = room.SentRequests()[0];
    EXPECT_EQ(sent.command, kCmdP2PRequest);
    EXPECT_TRUE(sent.toFriend);
    ASSERT_TRUE(sent.address);
    EXPECT_EQ(SockAddrToString(&*sent.address), "127.0.0.1:6000");
    // The test passes the friend's data and the nickname; SESS, me and 7 are filled in from the
    // room's identity. Friend node 9 differs from 7, hence the friend server.
    EXPECT_EQ(sent.fields, (Fields{{"SESSIONID", "SESS"},
                                   {"OPTTYPE", "1"},
                                   {"MYID", "me"},
                                   {"FRIENDID", "friend"},
                                   {"MYNICKNAME", "my nick"},
                                   {"FNICKNAME", "friend nick"},
                                   {"MYNODEID", "7"},
                                   {"FRIENDNODEID", "9"}}));
}

TEST(P2PSessionRequests, ARequestGoesAfterItsWaitsEvenWithoutTheUdpLink) {
    FakeRoom room;
    P2PSessionSettings settings = FastSettings();
    // Three waits of 10 ms and no confirmation: after about 30 ms the request goes out all the
    // same instead of being dropped.
    settings.udpSuccessWaits = 3;
    P2PSession session(room, settings);
    ASSERT_EQ(session.P2PRequest(L"n", L"f", L"fn", 7, 1), 0);
    ASSERT_TRUE(room.WaitForSent(1));
    EXPECT_FALSE(room.SentRequests()[0].toFriend);   // the same node: the own server
}

TEST(P2PSessionRequests, AnEchoWithoutSuccessDoesNotWaitForTheUdpLink) {
    FakeRoom room;
    P2PSessionSettings settings = FastSettings();
    // Longer than the 20 s that WaitForSent allows, so an echo that paused even once would fail
    // the test.
    settings.udpSuccessPauseMs = 60000;
    settings.threadStopWaitMs = 30000;   // a thread StopAllWork did not wake would hold it that long
    P2PSession session(room, settings);
    ASSERT_EQ(session.EchoP2PRequest(L"n", L"f", L"fn", 7, 2, 0), 0);
    ASSERT_TRUE(room.WaitForSent(1));
    FakeRoom::Sent sent = room.SentRequests()[0];
    EXPECT_EQ(sent.command, kCmdEchoP2PRequest);
    EXPECT_EQ(sent.fields, (Fields{{"SESSIONID", "SESS"},
                                   {"OPTTYPE", "2"},
                                   {"USERID", "me"},
                                   {"FRIENDID", "f"},
                                   {"MYNICKNAME", "n"},
                                   {"FNICKNAME", "fn"},
                                   {"ISSUCCESS", "0"}}));
    // An echo with success waits; StopAllWork ends the wait and nothing is sent.
    ASSERT_EQ(session.EchoP2PRequest(L"n", L"f", L"fn", 7, 2, 1), 0);
    // The 10 s limit lies below both the 60 s pause and the 30 s stop wait, so passing it means
    // the waiting thread was woken and did not sit out either of them.
    auto start = Clock::now();
    session.StopAllWork();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    // The count is still 1 after the stop: ending the wait must not be taken as the link coming
    // up.
    EXPECT_EQ(room.SentRequests().size(), 1u);
}

TEST(P2PSessionRequests, RouteByTheNodesOfBothMembers) {
    struct Case { const char* name; int ownNode; int friendNode; bool sent; bool toFriend; bool failure; };
    // Equal nodes go over the own long link and different ones to the friend's server. A 0 on
    // either side means no route, and that is tested before equality, so 0 and 0 are a failure and
    // not the same node.
    const Case cases[] = {
        {"same node", 7, 7, true, false, false},
        {"other node", 7, 9, true, true, false},
        {"no own node", 0, 9, false, false, true},
        {"no friend node", 7, 0, false, false, true},
        {"both 0", 0, 0, false, false, true},
    };
    for (const Case& c : cases) {
        for (int command : {kCmdCancelP2PRequest, kCmdFinishP2PNotify}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(command));
            FakeRoom room;
            // Set before the session is built, as the field is written here without the lock.
            room.identity.knsNodeId = c.ownNode;
            P2PSession session(room, FastSettings());
            int result = command == kCmdCancelP2PRequest ? session.CancelP2PRequest(L"n", L"f", L"fn", c.friendNode, 4)
                                                         : session.FinishP2PNotify(L"n", L"f", L"fn", c.friendNode, 4);
            // 0 even where there is no route: the failure reaches the room as a report and not
            // through the return value.
            EXPECT_EQ(result, 0);
            if (c.sent) {
                ASSERT_TRUE(room.WaitForSent(1));
                EXPECT_EQ(room.SentRequests()[0].command, command);
                EXPECT_EQ(room.SentRequests()[0].toFriend, c.toFriend);
                // FRIENDNODEID is the eighth field of both packets, so a change in the field order
                // shows here.
                EXPECT_EQ(room.SentRequests()[0].fields[7], (std::pair<std::string, std::string>{
                                                                "FRIENDNODEID", std::to_string(c.friendNode)}));
            } else {
                // Nothing may be sent in the failure cases; the short wait gives a late packet
                // time to show up.
                EXPECT_FALSE(room.WaitForSent(1, 50));
            }
            std::vector<FakeRoom::Reported> reports = room.Reports();
            ASSERT_EQ(reports.size(), c.failure ? 1u : 0u);
            if (c.failure) {
                EXPECT_EQ(reports[0].result, kResultNetworkFailed);
            }
        }
    }
}

TEST(P2PSessionRequests, AP2PRequestWithoutNodesReportsTheFailureAndStillGoes) {
    FakeRoom room;
    room.identity.knsNodeId = 0;
    P2PSessionSettings settings = FastSettings();
    // No waits at all, so the request goes out at once although the link was never confirmed.
    settings.udpSuccessWaits = 0;
    P2PSession session(room, settings);
    ASSERT_EQ(session.P2PRequest(L"n", L"f", L"fn", 0, 1), 0);
    ASSERT_TRUE(room.WaitForSent(1));
    EXPECT_FALSE(room.SentRequests()[0].toFriend);   // 0 and 0 are the same node
    // Unlike cancel and finish, this request is sent as well as reported as failed, so a caller
    // can see the failure and still have the packet go out.
    ASSERT_EQ(room.Reports().size(), 1u);
    EXPECT_EQ(room.Reports()[0].event, kCmdP2PRequest);
    EXPECT_EQ(room.Reports()[0].result, kResultNetworkFailed);
}

TEST(P2PSessionSendSwitch, HoldsTheReadyFlagDownWhileSendingStarts) {
    FakeRoom room;
    P2PSessionSettings settings = FastSettings();
    settings.sendOnPauseMs = 500;   // 2 s in all: the look below comes well inside them
    P2PSession session(room, settings);
    // The video is switched off first, so the last check proves that switching on reaches both
    // channels and not just the audio.
    session.Video().SetSendEnabled(0);
    // The call blocks through its four pauses, so it needs a thread of its own for the flag to be
    // looked at meanwhile. It must be joined before the session goes away.
    std::thread caller([&] { EXPECT_EQ(session.SetSendOrNot(1), 1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(session.ReadyFlag(), 0);
    caller.join();
    EXPECT_EQ(session.ReadyFlag(), 1);
    EXPECT_EQ(session.Audio().SendEnabled(), 1);
    EXPECT_EQ(session.Video().SendEnabled(), 1);
}

TEST(P2PSessionSendSwitch, SwitchingOffTurnsOnlyTheAudioOffWithoutItsPauses) {
    FakeRoom room;
    P2PSessionSettings settings = FastSettings();
    settings.sendOnPauseMs = 20000;   // a switch that paused would take 80 s
    P2PSession session(room, settings);
    auto start = Clock::now();
    EXPECT_EQ(session.SetSendOrNot(0), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(session.Audio().SendEnabled(), 0);
    // Off is not the mirror of on: the video keeps sending.
    EXPECT_EQ(session.Video().SendEnabled(), 1);
}

TEST(P2PSessionSongReady, SendsTheSingModelWithTheSong) {
    struct Case { const char* name; bool ready; int delayMs; const char* model; };
    const Case cases[] = {
        {"the ready flag never comes", false, 10, "2"},
        {"a poor link", true, 150, "1"},
        {"a lost link", true, 6000, "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRoom room;
        P2PSessionSettings settings = FastSettings();
        // With 10 ms pauses the case that never gets ready gives up after about 30 ms and sends
        // model 2.
        settings.readyWaits = 3;
        P2PSession session(room, settings);
        // Run before the delay is fed in, and blocking, so the ready flag is already up when the
        // notice is built.
        if (c.ready) session.SetSendOrNot(1);
        session.Audio().LevelFromDelay(c.delayMs);
        ASSERT_EQ(session.IntelSongReadyNotifyPeer(5), 0);
        ASSERT_TRUE(room.WaitForSent(1));
        FakeRoom::Sent sent = room.SentRequests()[0];
        EXPECT_EQ(sent.command, kCmdSongReadyNotifyPeer);
        // SINGMODEL is the value GetSingModel gives: 150 ms lands in the levels of model 1, and
        // 6000 ms is level 0, hence -1.
        EXPECT_EQ(sent.fields,
                  (Fields{{"SESSIONID", "SESS"}, {"ROOMID", "room-1"}, {"ID", "5"}, {"SINGMODEL", c.model}}));
    }
}

// ---------------------------------------------------------------- registration and addresses

TEST(P2PSessionRegistration, RegistersBothChannelsWithTheKnsServer) {
    UdpTestPeer kns;
    FakeRoom room;
    P2PSession session(room, FastSettings());
    const uint16_t port = kns.Port();
    // An empty address or a null port is turned down before anything is stored, which is why the
    // room still has no KNS address after both calls.
    EXPECT_EQ(session.P2PHeartBeat("", &port, L"sess"), -1);
    EXPECT_EQ(session.P2PHeartBeat("127.0.0.1", nullptr, L"sess"), -1);
    EXPECT_FALSE(room.KnsAddress());
    ASSERT_EQ(session.P2PHeartBeat("127.0.0.1", &port, L"sess"), 0);
    ASSERT_TRUE(room.KnsAddress());
    EXPECT_EQ(Text(room.KnsAddress()), "127.0.0.1:" + std::to_string(port));

    // Keyed by command because the datagrams of the two channels may arrive in either order.
    std::map<int, int> ports;   // command -> LANPORT
    for (int i = 0; i < 2; ++i) {
        // Receive gives an empty optional if nothing comes in time; the assert stops the test
        // before that is dereferenced.
        std::optional<std::string> datagram = kns.Receive(2000);
        ASSERT_TRUE(datagram);
        CMD_HEADER_T header = ReadCmdHeader(datagram->data());
        ReplyItems items = ReadItemRows(datagram->data() + kCmdHeaderSize, header.bodyLength);
        ASSERT_EQ(items.Rows().size(), 1u);
        // The id is the text passed to P2PHeartBeat, not the room's session id SESS.
        EXPECT_EQ(XmlFindChildText(items.Rows()[0], "SessionId"), "sess");
        ports[header.command] = XmlFindChildInt(items.Rows()[0], "LANPORT");
    }
    EXPECT_EQ(ports[kCmdUdpRegisterVideo], session.Video().LocalPort());
    EXPECT_EQ(ports[kCmdUdpRegisterAudio], session.Audio().LocalPort());
    // A command missing from the map reads as 0, so without this check a channel that never bound
    // a port could pass the video comparison above.
    EXPECT_NE(session.Video().LocalPort(), 0);
}

TEST(P2PSessionRegistration, RepeatsWithTheStoredAddressAndTheLoginUserId) {
    FakeRoom room;
    P2PSession session(room, FastSettings());
    EXPECT_EQ(session.RepeatP2PHeartBeat(), -1);   // no KNS address yet
    UdpTestPeer kns;
    // The address goes in through the room, since RepeatP2PHeartBeat takes no arguments and asks
    // the room for it.
    room.SetKns(kns.Address());
    ASSERT_EQ(session.RepeatP2PHeartBeat(), 0);
    std::optional<std::string> datagram = kns.Receive(2000);
    ASSERT_TRUE(datagram);
    ReplyItems items = ReadItemRows(datagram->data() + kCmdHeaderSize, datagram->size() - kCmdHeaderSize);
    ASSERT_EQ(items.Rows().size(), 1u);
    // This is the login id of the identity; P2PHeartBeat, by contrast, sends the text it was
    // given.
    EXPECT_EQ(XmlFindChildText(items.Rows()[0], "SessionId"), "login-me");
}

TEST(P2PSessionAddresses, SendToTheLanAddressOnlyBehindTheSamePublicIP) {
    struct Case { const char* name; const char* myWan; const char* videoTo; const char* audioTo; int flag; };
    const Case cases[] = {
        {"same public IP", "1.2.3.4", "10.0.0.5:24802", "10.0.0.5:25802", P2PNetWork::kSendFlagLan},
        {"other public IP", "5.6.7.8", "1.2.3.4:24801", "1.2.3.4:25801", P2PNetWork::kSendFlagWan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRoom room;
        P2PSession session(room, FastSettings());
        IpPortNotifyItem item;
        item.WANIP = "1.2.3.4";
        item.LANIP = "10.0.0.5";
        item.WANVIDEOPORT = 24801;
        item.LANVIDEOPORT = 24802;
        item.WANAUDIOPORT = 25801;
        item.LANAUDIO = 25802;
        // The one field that differs between the cases. If it equals WANIP, both members share a
        // public address and the LAN address is used with ports 24802 and 25802; otherwise the WAN
        // address with 24801 and 25801.
        item.MYWANIP = c.myWan;
        ASSERT_EQ(session.SetP2PAddress(&item), 0);
        EXPECT_EQ(Text(session.Video().SendAddress()), c.videoTo);
        EXPECT_EQ(Text(session.Audio().SendAddress()), c.audioTo);
        EXPECT_EQ(session.Video().SendFlag(), c.flag);
        EXPECT_EQ(session.Audio().SendFlag(), c.flag);
    }
}

TEST(P2PSessionAddresses, StartsAsFirstPartyWithTheBuiltInSessionTextUnlessGivenOne) {
    // The null entry stands for leaving the argument out; it is never passed on, so the default
    // itself is what gets tested.
    for (const char* given : {static_cast<const char*>(nullptr), "configured"}) {
        FakeRoom room;
        P2PSession session(room, FastSettings());
        IpPortNotifyItem item;
        item.WANIP = "127.0.0.1";
        item.WANAUDIOPORT = 4000;
        int result = given ? session.StartP2PAsFirst("127.0.0.1", 5000, &item, given)
                           : session.StartP2PAsFirst("127.0.0.1", 5000, &item);
        EXPECT_EQ(result, 0);
        // The session id is written back into the room through SetSessionId, so it replaces SESS
        // for later packets.
        EXPECT_EQ(room.Identity().sessionId, given ? given : "S'cFS.7");
        // The server address and port given to the call become the room's KNS address, as with a
        // heartbeat.
        EXPECT_EQ(Text(room.KnsAddress()), "127.0.0.1:5000");
        EXPECT_EQ(Text(session.Audio().SendAddress()), "127.0.0.1:4000");
    }
}

// ---------------------------------------------------------------- two members

TEST(P2PSessionFrames, TwoMembersExchangeFramesAndMeasureTheirLink) {
    UdpTestPeer kns;
    FakeRoom roomA;
    FakeRoom roomB;
    P2PSession a(roomA, FastSettings());
    P2PSession b(roomB, FastSettings());
    // The last argument picks the FrameCollector that receives the frames. A known channel gives
    // back something other than its own number, while the unknown channel 3 gets its number back.
    EXPECT_NE(b.SetP2PRecvCallBack(&FrameCollector::Callback, kP2PChannelVideo, 1), kP2PChannelVideo);
    EXPECT_NE(b.SetP2PRecvCallBack(&FrameCollector::Callback, kP2PChannelAudio, 2), kP2PChannelAudio);
    EXPECT_EQ(b.SetP2PRecvCallBack(&FrameCollector::Callback, 3, 3), 3);
    a.SetP2PRecvCallBack(&FrameCollector::Callback, kP2PChannelAudio, 4);
    const uint16_t port = kns.Port();
    // The settings ask for port 0, so the real ports are known only once the channels are bound.
    // The heartbeats therefore come before the items below are built from LocalPort.
    ASSERT_EQ(a.P2PHeartBeat("127.0.0.1", &port, L"a"), 0);
    ASSERT_EQ(b.P2PHeartBeat("127.0.0.1", &port, L"b"), 0);

    // Builds the notice that self would get about peer. Both public addresses are the same, which
    // selects the LAN fields; the WAN ports are set equal, so either choice would reach the peer.
    auto addressesOf = [](P2PSession& peer, P2PSession& self) {
        IpPortNotifyItem item;
        item.WANIP = item.LANIP = item.MYWANIP = item.MYLANIP = "127.0.0.1";
        item.LANVIDEOPORT = item.WANVIDEOPORT = peer.Video().LocalPort();
        item.LANAUDIO = item.WANAUDIOPORT = peer.Audio().LocalPort();
        item.MYLANVIDEOPORT = item.MYWANVIDEOPORT = self.Video().LocalPort();
        item.MYLANAUDIO = item.MYWANAUDIOPORT = self.Audio().LocalPort();
        return item;
    };
    IpPortNotifyItem toB = addressesOf(b, a);
    IpPortNotifyItem toA = addressesOf(a, b);
    // Each side is given the other's ports, and both are set before the first frame is sent.
    a.SetP2PAddress(&toB);
    b.SetP2PAddress(&toA);

    // One frame of kFrameCapacity bytes and one of 320: both have to arrive as a single frame with
    // the same bytes.
    const std::string picture = FrameBytes(kFrameCapacity, 5);
    const std::string sound = FrameBytes(320, 6);
    a.P2PSendFrame(picture.data(), static_cast<int>(picture.size()), 400, kP2PChannelVideo);
    a.P2PSendFrame(sound.data(), static_cast<int>(sound.size()), 401, kP2PChannelAudio);
    a.P2PSendFrame(sound.data(), static_cast<int>(sound.size()), 402, 3);   // no such channel

    ASSERT_TRUE(FrameCollector::For(1).WaitFor(1));
    ASSERT_TRUE(FrameCollector::For(2).WaitFor(1));
    EXPECT_EQ(FrameCollector::For(1).Frames()[0].bytes, picture);
    EXPECT_EQ(FrameCollector::For(2).Frames()[0].bytes, sound);
    // The number given to P2PSendFrame arrives as the frame's kind. 401 also shows that the 402
    // frame for channel 3 did not come in ahead of it.
    EXPECT_EQ(FrameCollector::For(2).Frames()[0].kind, 401);

    // The first audio frame is preceded by a ping; B answers and A learns the level.
    ASSERT_TRUE(roomA.WaitForReports(3));
    // Reports of other events are filtered out, so the three levels checked below are in the order
    // in which they were reported.
    std::vector<int> levels;
    for (const FakeRoom::Reported& report : roomA.Reports())
        if (report.event == EVENT_P2P_NET_LEVEL) levels.push_back(std::any_cast<int>(report.data));
    // Level 0 while the audio send count is 100 (the video frame, then the audio frame
    // before its ping); after it, the level of the answer's round trip of real time (on
    // loopback well within level 1's 5.5 s; which level depends on the machine's load).
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0], 0);
    EXPECT_EQ(levels[1], 0);
    EXPECT_GE(levels[2], 1);
    EXPECT_LE(levels[2], 5);
    // A has an audio callback too, but the answer to its ping is used up for the level and must
    // not reach the callback as a frame.
    EXPECT_TRUE(FrameCollector::For(4).Frames().empty());
}
