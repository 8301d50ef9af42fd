// The song road through the real main dialog and engine: songs queued, fetched, started,
// ended and handed over, with what the lobby hears of each.
#include <gtest/gtest.h>

#include <algorithm>

#include "karvo/copydata_protocol.h"
#include "karvo/worker_thread.h"
#include "karvona/karvona.h"
#include "player/main_dialog_messages.h"
#include "player/song_data_cache.h"
#include "player/song_road.h"
#include "song_road_fixture.h"
#include "kvwin/queue.h"
#include "support/kvwin_test_support.h"

namespace playertest {
namespace {

using karvo::copydata::COPYDATA_PLAYER_READY;
using karvo::copydata::COPYDATA_SONG_STARTED;
using karvo::copydata::COPYDATA_STATE_FLAGS;

TEST_F(SongRoadTest, ThreeQueuedSongsStartEndAndHandOverThenTheMainMenuComes) {
    m_songs->Serve(L"101", DemoSong("tigers"));
    m_songs->Serve(L"102", DemoSong("tigers"));
    m_songs->Serve(L"103", DemoSong("tigers"));
    Queue(kMissonSing, L"101", L"两只老虎");
    Queue(kMissonSing, L"102", L"Twinkle");
    Queue(kMissonSing, L"103", L"Hel,lo");
    ASSERT_TRUE(PumpUntil([&] { return Fakes().CountOf("menus.ShowMainMenu") == 1; }))
        << testing::PrintToString(Dialog().road) << " engine state " << KarvoGetPlayState();

    const std::vector<std::string> road = {"next", "start 101", "end 101", "next", "start 102", "end 102",
                                           "next", "start 103", "end 103", "next"};
    EXPECT_EQ(Dialog().road, road);
    const std::vector<ULONG_PTR> codes = {COPYDATA_PLAYER_READY, COPYDATA_SONG_STARTED, COPYDATA_STATE_FLAGS,
                                          COPYDATA_SONG_STARTED, COPYDATA_STATE_FLAGS,  COPYDATA_SONG_STARTED,
                                          COPYDATA_STATE_FLAGS};
    EXPECT_EQ(m_lobby->Codes(), codes);
    const std::vector<std::string> started = {Utf16Text(L"101,两只老虎"), Utf16Text(L"102,Twinkle"),
                                              Utf16Text(L"103,Hel\uFF0Clo")};
    EXPECT_EQ(m_lobby->Texts(COPYDATA_SONG_STARTED), started);
    EXPECT_EQ(m_lobby->Texts(COPYDATA_STATE_FLAGS), std::vector<std::string>(3));
    EXPECT_EQ(PlayQueue().GetCurrentMisson(), nullptr);
    EXPECT_EQ(PlayQueue().GetPendingCount(), 0);
    // Each song was asked for once, and each is free to go once sung, including the first,
    // which became current before its data came.
    for (const wchar_t* id : {L"101", L"102", L"103"}) {
        EXPECT_EQ(m_songs->RequestsFor(id), 1);
        CTaskMicFetch* task = Dialog().m_songCache->FindCached(id);
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(task->m_nUseCount, 0);
    }
}

TEST_F(SongRoadTest, ACachedSongStartsWithoutThePoll) {
    m_songs->Serve(L"7", HeldNoteSong(2));
    Queue(kMissonSing, L"7");
    ASSERT_TRUE(PumpUntil([&] { return Fakes().CountOf("menus.ShowMainMenu") == 1; }));
    Dialog().timers.clear();
    Queue(kMissonSing, L"7");
    ASSERT_TRUE(PumpUntil([&] { return CountInRoad("start 7") == 2; }));
    for (UINT_PTR timer : Dialog().timers) EXPECT_NE(timer, TIMER_SONG_FILE_POLL);
    EXPECT_EQ(m_songs->RequestsFor(L"7"), 1);
}

// After more than 30 failed starts in a row the member is asked: OK counts from 0 again
// and fetches once more, anything else quits.
TEST_F(SongRoadTest, ThirtyOneFailedStartsBringTheQuestion) {
    m_songs->Serve(L"bad", Damaged(DemoSong("twinkle")));
    Fakes().okCancelAnswer = IDOK;
    Dialog().m_nFetchAttempts = 29;
    Queue(kMissonSing, L"bad");
    ASSERT_TRUE(PumpUntil([&] { return Fakes().CountOf("question CDlgOkCancel") == 1; }));
    const auto& calls = Fakes().calls;
    const auto question = std::find(calls.begin(), calls.end(), "question CDlgOkCancel");
    EXPECT_EQ(std::count(calls.begin(), question, "road.StartSong"), 2) << "the 30th failure asks nothing";
    ASSERT_TRUE(PumpUntil([&] { return Dialog().m_nFetchAttempts == 2; }));
    EXPECT_EQ(Fakes().CountOf("question CDlgOkCancel"), 1);
    EXPECT_EQ(Dialog().quitPosts, 0);

    Fakes().okCancelAnswer = IDCANCEL;
    Dialog().m_nFetchAttempts = 30;
    ASSERT_TRUE(PumpUntil([&] { return Dialog().quitPosts == 1; }));
    EXPECT_EQ(Fakes().CountOf("question CDlgOkCancel"), 2);
    const int requests = m_songs->RequestsFor(L"bad");
    kvwin::test::PumpFor(500);
    EXPECT_EQ(m_songs->RequestsFor(L"bad"), requests) << "no retry after the member chose to quit";
    EXPECT_TRUE(Dialog().road.size() == 1 && Dialog().road[0] == "next");
}

// The task of a posted start may have left the cache meanwhile: such a start is dropped.
TEST_F(SongRoadTest, AStartForATaskNoLongerCachedIsDropped) {
    CTaskMicFetch gone(L"x", Dialog().GetSafeHwnd(), UM_SONG_DATA_FETCHED);
    Dialog().SendMessage(UM_START_SONG, reinterpret_cast<WPARAM>(&gone), 0);
    EXPECT_EQ(Dialog().m_nFetchAttempts, 0);
    EXPECT_FALSE(Dialog().KillTimer(TIMER_SONG_FILE_POLL));
    EXPECT_EQ(Dialog().m_songCache->PendingCount(), 0u);
}

// More songs than the cache holds: the songs past the twentieth finish while all twenty
// cached ones are in use, and move in as sung songs make room.
TEST_F(SongRoadTest, TwentyFiveQueuedSongsAreAllSungInOrder) {
    const std::string song = HeldNoteSong(1);
    std::vector<std::string> expected;
    for (int i = 1; i <= 25; ++i) {
        const std::wstring id = L"s" + std::to_wstring(i);
        m_songs->Serve(id, song);
        Queue(kMissonSing, id);
        expected.push_back("start s" + std::to_string(i));
    }
    ASSERT_TRUE(PumpUntil([&] { return Fakes().CountOf("menus.ShowMainMenu") == 1; }, 120000));
    std::vector<std::string> starts;
    for (const std::string& event : Dialog().road) {
        if (event.rfind("start", 0) == 0) starts.push_back(event);
    }
    EXPECT_EQ(starts, expected);
    EXPECT_EQ(m_songs->SongRequests(), 25);
}

// Entries dropped from the queue give their song data back, so the cache never fills with
// songs nobody will sing; one moved to the front keeps its use.
TEST_F(SongRoadTest, AnEntryRemovedFromTheQueueGivesBackItsSongData) {
    for (const wchar_t* id : {L"playing", L"dropped", L"moved"}) m_songs->Serve(id, DemoSong("jasmine"));
    Dialog().holdSongEnds = true;
    Queue(kMissonSing, L"playing");
    CBaseMisson* dropped = Queue(kMissonSing, L"dropped");
    CBaseMisson* moved = Queue(kMissonSing, L"moved");
    ASSERT_TRUE(PumpUntil([&] { return Dialog().m_songCache->FindCached(L"moved") != nullptr; }));
    ASSERT_EQ(PlayQueue().RemovePending(dropped), 1);
    delete dropped;
    ASSERT_EQ(PlayQueue().RemovePending(moved), 1);
    PlayQueue().InsertMissonFirst(moved);
    EXPECT_EQ(Dialog().m_songCache->FindCached(L"dropped")->m_nUseCount, 0);
    EXPECT_EQ(Dialog().m_songCache->FindCached(L"moved")->m_nUseCount, 1);
    EXPECT_EQ(m_songs->SongRequests(), 3);
}

// The recording's charge is asked from a worker thread of the charge dialog; the entry is
// read on the window thread all the same.
TEST_F(SongRoadTest, SongTextsReachTheLobbyFromAnyThread) {
    const auto ask = [](int kind) {
        karvo::WorkerThread worker;
        worker.Start([kind] { NotifyLobbyOfSong(kind, 0); });
        ASSERT_TRUE(kvwin::JoinServingSends(worker, 10000));
    };
    ask(player::kNotifyChargeRecording);
    m_songs->Serve(L"w", DemoSong("jasmine"));
    Dialog().holdSongEnds = true;
    Queue(kMissonSing, L"w", L"A,B");
    ASSERT_TRUE(PumpUntil([&] { return CountInRoad("start w") == 1; }));
    ask(player::kNotifyChargeRecording);
    ask(player::kNotifyChargeSong);
    EXPECT_EQ(m_lobby->Texts(karvo::copydata::COPYDATA_CHARGE_RECORDING),
              (std::vector<std::string>{Utf16Text(L","), Utf16Text(L"w,A\uFF0CB,")}));
    EXPECT_EQ(m_lobby->Texts(karvo::copydata::COPYDATA_CHARGE_SONG), std::vector<std::string>{Utf16Text(L"w,A\uFF0CB")});
}

}  // namespace
}  // namespace playertest
