// The song-data cache with the real MicFetch worker and the real song service against the
// song stand-in on loopback: one fetch per song, finished fetches moved into the cache
// while it has room, retries, and a cache that goes while a fetch still runs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "karvo/testing/temp_folder.h"
#include "player/main_dialog_messages.h"
#include "player/song_data_cache.h"
#include "support/kvwin_test_support.h"
#include "support/song_stand_in.h"
#include "support/wait_until.h"

namespace {

using kvwin::test::PumpUntil;

struct Fetched {
    CTaskMicFetch* task;
    LPARAM holdsData;
};

class SongDataCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_folder.Path());
        m_songs = std::make_unique<playertest::SongStandIn>();
        m_window.SetHandler([this](UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
            if (message != UM_SONG_DATA_FETCHED) return false;
            m_fetched.push_back({reinterpret_cast<CTaskMicFetch*>(wParam), lParam});
            if (m_cache) m_cache->OnTaskDone();
            *result = 0;
            return true;
        });
        ASSERT_TRUE(m_window.CreateMessageWindow(L"SongDataTestWindow"));
        m_cache = std::make_unique<CCacheMicData>();
    }
    void TearDown() override {
        m_cache.reset();
        m_songs.reset();
        std::filesystem::current_path(m_previousFolder);
    }

    void Request(const std::wstring& id) { m_cache->Request(id, m_window.GetSafeHwnd()); }
    bool PumpUntilFetched(size_t count, int timeoutMs = 20000) {
        return PumpUntil([&] { return m_fetched.size() >= count; }, timeoutMs);
    }
    static std::wstring Id(const char* stem, int i) { return std::wstring(stem, stem + std::strlen(stem)) + std::to_wstring(i); }

    TempFolder m_folder;
    std::filesystem::path m_previousFolder;
    std::unique_ptr<playertest::SongStandIn> m_songs;
    kvwin::test::RecordingWnd m_window;
    std::vector<Fetched> m_fetched;
    std::unique_ptr<CCacheMicData> m_cache;
};

TEST_F(SongDataCacheTest, TheSameSongTwiceIsFetchedOnceAndUsedTwice) {
    m_songs->Serve(L"t", playertest::DemoSong("twinkle"));
    Request(L"t");
    Request(L"t");
    ASSERT_TRUE(PumpUntilFetched(1));
    kvwin::test::PumpFor(300);   // room for a second fetch that must not come
    EXPECT_EQ(m_songs->RequestsFor(L"t"), 1);
    CTaskMicFetch* task = m_cache->FindCached(L"t");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->m_nUseCount, 2);
    EXPECT_EQ(m_cache->PendingCount(), 0u);
}

TEST_F(SongDataCacheTest, OnlyAnIntactSongFileIsKeptAndTheMessageSaysSo) {
    const std::string song = playertest::DemoSong("tigers");
    m_songs->Serve(L"good", song);
    m_songs->Serve(L"damaged", playertest::Damaged(song));
    m_songs->Serve(L"short", "KVS");
    struct Case {
        const wchar_t* id;
        LPARAM holdsData;
    };
    const Case cases[] = {{L"good", 1}, {L"damaged", 0}, {L"short", 0}, {L"refused", 0}};
    for (const Case& c : cases) Request(c.id);
    ASSERT_TRUE(PumpUntilFetched(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << "song " << std::wstring(cases[i].id).size());
        CTaskMicFetch* task = m_cache->FindCached(cases[i].id);
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(m_fetched[i].task, task) << "messages come in the order the songs were asked for";
        EXPECT_EQ(m_fetched[i].holdsData, cases[i].holdsData);
        EXPECT_EQ(task->HoldsData(), cases[i].holdsData == 1);
    }
    CTaskMicFetch* good = m_cache->FindCached(L"good");
    ASSERT_EQ(good->DataLength(), static_cast<std::int64_t>(song.size()));
    EXPECT_EQ(std::memcmp(good->Data(), song.data(), song.size()), 0);
}

// Twenty songs in use fill the cache; what finishes then waits in pending, and the cache
// makes room only from songs nobody uses.
TEST_F(SongDataCacheTest, AFullCacheKeepsSongsInUseAndEvictsOnlyUnusedOnes) {
    const std::string song = playertest::DemoSong("tigers");
    for (int i = 0; i < 22; ++i) m_songs->Serve(Id("s", i), song);
    for (int i = 0; i < 22; ++i) Request(Id("s", i));
    ASSERT_TRUE(PumpUntilFetched(22, 30000));
    EXPECT_EQ(m_cache->CachedCount(), 20u);
    EXPECT_EQ(m_cache->PendingCount(), 2u);
    m_cache->OnTaskDone();
    EXPECT_EQ(m_cache->CachedCount(), 20u) << "all twenty are in use";
    EXPECT_EQ(m_cache->FindCached(Id("s", 20)), nullptr);

    for (int i : {1, 4, 7, 10, 13}) m_cache->FindCached(Id("s", i))->m_nUseCount = 0;
    m_cache->OnTaskDone();
    EXPECT_EQ(m_cache->PendingCount(), 0u);
    EXPECT_EQ(m_cache->CachedCount(), 17u) << "five gone, both waiting songs moved in";
    for (int i : {1, 4, 7, 10, 13}) EXPECT_EQ(m_cache->FindCached(Id("s", i)), nullptr) << i;
    for (int i : {0, 2, 19, 20, 21}) EXPECT_NE(m_cache->FindCached(Id("s", i)), nullptr) << i;
    EXPECT_EQ(m_songs->SongRequests(), 22);
}

// A song that failed is fetched again by the same task. Until that fetch has ended the
// task is not in the cache, so nothing reads the bytes its fetch replaces.
TEST_F(SongDataCacheTest, ARetriedSongReturnsToTheCacheOnlyWhenItsNewFetchHasEnded) {
    m_songs->Serve(L"r", playertest::Damaged(playertest::DemoSong("jasmine")));
    Request(L"r");
    ASSERT_TRUE(PumpUntilFetched(1));
    CTaskMicFetch* task = m_cache->FindCached(L"r");
    ASSERT_NE(task, nullptr);
    ASSERT_FALSE(task->HoldsData());

    // Each round fetches another song, so bytes of an earlier round show.
    const char* songs[] = {"jasmine", "tigers", "twinkle"};
    for (int round = 0; round < 3; ++round) {
        const std::string song = playertest::DemoSong(songs[round]);
        m_songs->Serve(L"r", song);
        m_songs->Delay(L"r", 150);
        const size_t before = m_fetched.size();
        m_cache->Retry(L"r");
        EXPECT_EQ(m_cache->FindCached(L"r"), nullptr);
        // What the poll and the song's start do meanwhile: a task back in the cache holds
        // the whole file of its new fetch.
        bool seenUnfinished = false;
        PumpUntil([&] {
            m_cache->OnTaskDone();
            if (const CTaskMicFetch* cached = m_cache->FindCached(L"r")) {
                seenUnfinished = seenUnfinished || !cached->HoldsData() ||
                                 cached->DataLength() != static_cast<std::int64_t>(song.size()) ||
                                 std::memcmp(cached->Data(), song.data(), song.size()) != 0;
                return true;
            }
            return false;
        });
        EXPECT_FALSE(seenUnfinished) << "round " << round;
        ASSERT_TRUE(PumpUntil([&] { return m_fetched.size() > before; }));
        ASSERT_EQ(m_cache->FindCached(L"r"), task) << "the task keeps its identity";
        EXPECT_TRUE(task->HoldsData());
        EXPECT_EQ(task->m_nUseCount, 1);
    }
    EXPECT_EQ(m_songs->RequestsFor(L"r"), 4);
}

// The worker waits at most three seconds for a running fetch when the cache goes; the
// task then lives on until its fetch has ended and tells nobody.
TEST_F(SongDataCacheTest, ACacheThatGoesDuringAFetchLeavesTheTaskToFinishAlone) {
    m_songs->Serve(L"slow", playertest::DemoSong("twinkle"));
    m_songs->Delay(L"slow", 3600);
    Request(L"slow");
    ASSERT_TRUE(m_songs->WaitForSongRequests(1));
    m_cache.reset();
    ASSERT_TRUE(testing_support::WaitUntil([&] { return m_songs->Server().OpenConnectionCount() == 0; }));
    kvwin::test::PumpFor(200);
    EXPECT_TRUE(m_fetched.empty());
}

// Without a task manager nothing can be fetched: each song fails at once, so the song road
// retries and asks the member, instead of waiting for ever.
TEST_F(SongDataCacheTest, WithoutATaskManagerEverySongFailsAtOnce) {
    m_cache = std::make_unique<CCacheMicData>(nullptr);
    m_songs->Serve(L"t", playertest::DemoSong("twinkle"));
    Request(L"t");
    ASSERT_TRUE(PumpUntilFetched(1));
    EXPECT_EQ(m_fetched[0].holdsData, 0);
    CTaskMicFetch* task = m_cache->FindCached(L"t");
    ASSERT_NE(task, nullptr);
    m_cache->Retry(L"t");
    ASSERT_TRUE(PumpUntilFetched(2));
    EXPECT_EQ(m_cache->FindCached(L"t"), task);
    EXPECT_EQ(m_songs->SongRequests(), 0);
}

}  // namespace
