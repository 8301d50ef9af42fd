// The engine with its threads: an audio thread standing in for the device loop renders
// while callers change the song and its settings, a lyric thread reads the clock, and
// the event thread runs the callback under its rules.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "song/kvs_checksum.h"
#include "song/kvs_writer.h"
#include "song_sketch.h"
#include "support/stepped_engine.h"

namespace karvona {
namespace {

using namespace std::chrono_literals;

std::string ShortSong(double seconds) {
    SongSketch sketch;
    sketch.Tempo(0, 120).Program(1, 80);
    int beats = static_cast<int>(seconds * 2);
    for (int b = 0; b < beats; ++b) sketch.Note(1, sketch.Beats(b), sketch.Beats(0.9), 60 + b % 12);
    SongMeta meta;
    meta.melody1 = 1;
    return WriteSongKvs(meta, sketch.Smf(), nullptr, nullptr);
}

// Renders blocks as fast as the test lets it, a little faster than real time.
class AudioThread {
public:
    explicit AudioThread(Engine& engine) : m_thread([this, &engine] {
        static thread_local RenderedBlock block;
        while (!m_quit.load()) {
            engine.RenderBlock(256, block);
            std::this_thread::sleep_for(1ms);
        }
    }) {}
    ~AudioThread() {
        m_quit.store(true);
        m_thread.join();
    }

private:
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};

template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = 30s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

std::atomic<int> g_lastEvent{0};
std::atomic<int> g_eventCount{0};
void CountEvent(int event, int) {
    g_lastEvent.store(event);
    g_eventCount.fetch_add(1);
}

class ThreadedEngine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(m_engine.Open(test::WriteDataFile(m_folder)), kOpened);
        g_lastEvent = 0;
        g_eventCount = 0;
    }
    TempFolder m_folder;
    Engine m_engine{EngineMode::Threaded};
};

TEST_F(ThreadedEngine, CallersSteerAPlayingSongWhileTheClockOnlyMovesForward) {
    m_engine.SetCallback(CountEvent);
    AudioThread audio(m_engine);
    std::string song = ShortSong(30);
    ASSERT_EQ(m_engine.PlayFromBuffer(song.data(), static_cast<int>(song.size())), 0);

    std::atomic<bool> quit{false};
    std::atomic<bool> wentBack{false};
    std::thread lyricThread([&] {
        int last = 0;
        while (!quit.load()) {
            int now = m_engine.MidiTime();
            if (now < last) wentBack = true;
            last = now;
            std::this_thread::sleep_for(1ms);
        }
    });
    EXPECT_TRUE(WaitUntil([&] { return m_engine.MidiTime() > 200 * 1024; }));
    for (int round = 0; round < 20; ++round) {
        m_engine.SetKey(round % 5 - 2);
        m_engine.SetTempo(80 + round * 5);
        m_engine.SetVolume(round * 10);
        m_engine.SetMelodyVolume(round * 6);
        if (round % 4 == 1) {
            EXPECT_EQ(m_engine.PauseStop(), kPaused);
            // A paused clock holds still once the fade is over.
            std::this_thread::sleep_for(30ms);
            int held = m_engine.MidiTime();
            std::this_thread::sleep_for(30ms);
            EXPECT_EQ(m_engine.MidiTime(), held);
            EXPECT_EQ(m_engine.PausePlay(), kPlaying);
        }
        std::this_thread::sleep_for(5ms);
    }
    quit = true;
    lyricThread.join();
    EXPECT_FALSE(wentBack.load());

    m_engine.Stop();
    EXPECT_TRUE(WaitUntil([&] { return m_engine.PlayState() == kStopped; }));
    EXPECT_TRUE(WaitUntil([&] { return g_eventCount.load() == 1; }));
    EXPECT_EQ(g_lastEvent.load(), kEventSongStopped);
}

TEST_F(ThreadedEngine, SongsReplacedInQuickSuccessionEndWithOneEvent) {
    m_engine.SetCallback(CountEvent);
    AudioThread audio(m_engine);
    std::string longSong = ShortSong(20), shortSong = ShortSong(0.5);
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(m_engine.PlayFromBuffer(longSong.data(), static_cast<int>(longSong.size())), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(i));
    }
    ASSERT_EQ(m_engine.PlayFromBuffer(shortSong.data(), static_cast<int>(shortSong.size())), 0);
    EXPECT_TRUE(WaitUntil([&] { return m_engine.PlayState() == kStopped; }));
    EXPECT_TRUE(WaitUntil([&] { return g_eventCount.load() == 1; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(g_eventCount.load(), 1);
    EXPECT_EQ(g_lastEvent.load(), kEventSongEnded);
}

TEST_F(ThreadedEngine, ChecksumTestsRunOnWorkersWhileASongPlays) {
    AudioThread audio(m_engine);
    std::string song = ShortSong(5);
    ASSERT_EQ(m_engine.PlayFromBuffer(song.data(), static_cast<int>(song.size())), 0);
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w)
        workers.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                if (CheckSongBuffer(song.data(), static_cast<int64_t>(song.size())) != 0) ++failures;
        });
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(failures.load(), 0);
}

std::atomic<bool> g_inSlowCallback{false};
std::atomic<bool> g_slowCallbackDone{false};
void SlowCallback(int, int) {
    g_inSlowCallback = true;
    std::this_thread::sleep_for(150ms);
    g_slowCallbackDone = true;
}

TEST_F(ThreadedEngine, ClearingTheCallbackWaitsForARunningCallAndNoCallFollows) {
    m_engine.SetCallback(SlowCallback);
    const char junk[8] = {};
    m_engine.PlayFromBuffer(junk, sizeof junk);   // "could not start" comes at once
    ASSERT_TRUE(WaitUntil([] { return g_inSlowCallback.load(); }));
    m_engine.SetCallback(nullptr);
    EXPECT_TRUE(g_slowCallbackDone.load()) << "SetCallback(null) returned while the callback still ran";
    g_inSlowCallback = false;
    m_engine.PlayFromBuffer(junk, sizeof junk);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(g_inSlowCallback.load());
}

Engine* g_engineForCallback = nullptr;
std::atomic<int> g_selfClearingCalls{0};
void SelfClearingCallback(int, int) {
    g_selfClearingCalls.fetch_add(1);
    g_engineForCallback->SetCallback(nullptr);   // must not wait for itself
}

TEST_F(ThreadedEngine, ACallbackMayClearItself) {
    g_engineForCallback = &m_engine;
    m_engine.SetCallback(SelfClearingCallback);
    const char junk[8] = {};
    m_engine.PlayFromBuffer(junk, sizeof junk);
    m_engine.PlayFromBuffer(junk, sizeof junk);
    EXPECT_TRUE(WaitUntil([] { return g_selfClearingCalls.load() >= 1; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(g_selfClearingCalls.load(), 1);
}

TEST_F(ThreadedEngine, ShutdownEndsTheThreadsWithinItsBound) {
    m_engine.SetCallback(CountEvent);
    auto start = std::chrono::steady_clock::now();
    m_engine.Shutdown(500);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 600ms);
    const char junk[8] = {};
    m_engine.PlayFromBuffer(junk, sizeof junk);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(g_eventCount.load(), 0) << "no callback after shutdown";
}

}  // namespace
}  // namespace karvona
