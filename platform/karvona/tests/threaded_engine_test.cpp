// The engine with its threads: its audio loop (on the null device, kept in time by the
// clock) renders while callers change the song and its settings, a lyric thread reads the
// clock, and the event thread runs the callback under its rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "song/kvs_checksum.h"
#include "song/kvs_writer.h"
#include "song_sketch.h"
#include "support/clock_speed.h"
#include "support/stepped_engine.h"
#include "support/wait_until.h"

namespace karvona {
namespace {

using karvona::test::WaitUntil;

using namespace std::chrono_literals;

// One note on each beat, two beats a second, each held for 0.9 of a beat so that neighbours don't
// touch. Pitches climb from 60 to 71 and start over. The cast drops a part beat: 0.5 s gives one
// note, lasting 0.45 s.
std::string ShortSong(double seconds) {
    SongSketch sketch;
    sketch.Tempo(0, 120).Program(1, 80);
    int beats = static_cast<int>(seconds * 2);
    for (int b = 0; b < beats; ++b) sketch.Note(1, sketch.Beats(b), sketch.Beats(0.9), 60 + b % 12);
    SongMeta meta;
    meta.melody1 = 1;
    return WriteSongKvs(meta, sketch.Smf(), nullptr, nullptr);
}

// Globals because the callback is a plain function with no context argument, and atomic because
// the event thread writes them while the test's thread reads.
std::atomic<int> g_lastEvent{0};
std::atomic<int> g_eventCount{0};
void CountEvent(int event, int) {
    // Stored before the count rises, so a test that has seen the count reach 1 reads the event
    // that belongs to it.
    g_lastEvent.store(event);
    g_eventCount.fetch_add(1);
}

class ThreadedEngine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(m_engine.Open(test::WriteDataFile(m_folder)), kOpened);
        // The counters outlive each fixture, so they start again from zero here. No callback is
        // set yet; a test that wants events installs its own.
        g_lastEvent = 0;
        g_eventCount = 0;
    }
    // Declared before the engine so that it is destroyed after it: the engine's files keep their
    // folder until its threads have ended.
    TempFolder m_folder;
    // Four times faster than the wall: songs end sooner.
    Engine m_engine{EngineMode::Threaded, test::NullDevices(4.0)};
};

TEST_F(ThreadedEngine, CallersSteerAPlayingSongWhileTheClockOnlyMovesForward) {
    m_engine.SetCallback(CountEvent);
    // At four times the wall and normal tempo, 30 s of song last 7.5 s. The loop below sleeps for
    // about 0.4 s in all, which leaves plenty of song for Stop to interrupt.
    std::string song = ShortSong(30);
    ASSERT_EQ(m_engine.PlayFromBuffer(song.data(), static_cast<int>(song.size())), 0);

    std::atomic<bool> quit{false};
    std::atomic<bool> wentBack{false};
    // Watches the clock through every change the loop makes. wentBack is never reset, so a single
    // backward step at any moment fails the test after the join.
    std::thread lyricThread([&] {
        int last = 0;
        while (!quit.load()) {
            int now = m_engine.MidiTime();
            if (now < last) wentBack = true;
            last = now;
            std::this_thread::sleep_for(1ms);
        }
    });
    // MidiTime counts 1024 to the millisecond, so this waits for 200 ms of song, about 50 ms on
    // the wall at this engine's speed.
    EXPECT_TRUE(WaitUntil([&] { return m_engine.MidiTime() > 200 * 1024; }));
    // The key cycles from -2 to 2 and the tempo climbs from 80 to 175. Rounds 1, 5, 9, 13 and 17
    // also pause and resume.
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
    // The callback runs on the event thread, so its count is waited for separately from the state.
    EXPECT_TRUE(WaitUntil([&] { return g_eventCount.load() == 1; }));
    EXPECT_EQ(g_lastEvent.load(), kEventSongStopped);
}

TEST_F(ThreadedEngine, SongsReplacedInQuickSuccessionEndWithOneEvent) {
    m_engine.SetCallback(CountEvent);
    std::string longSong = ShortSong(20), shortSong = ShortSong(0.5);
    // The waits grow from 0 to 9 ms, so the replacements catch the engine at different points of
    // starting a song. Each long song would need seconds to end by itself, so the one event
    // expected belongs to the short song.
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(m_engine.PlayFromBuffer(longSong.data(), static_cast<int>(longSong.size())), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(i));
    }
    ASSERT_EQ(m_engine.PlayFromBuffer(shortSong.data(), static_cast<int>(shortSong.size())), 0);
    EXPECT_TRUE(WaitUntil([&] { return m_engine.PlayState() == kStopped; }));
    EXPECT_TRUE(WaitUntil([&] { return g_eventCount.load() == 1; }));
    // Gives a surplus event from a replaced song time to arrive before the count is checked again.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(g_eventCount.load(), 1);
    EXPECT_EQ(g_lastEvent.load(), kEventSongEnded);
}

TEST_F(ThreadedEngine, ChecksumTestsRunOnWorkersWhileASongPlays) {
    std::string song = ShortSong(5);
    ASSERT_EQ(m_engine.PlayFromBuffer(song.data(), static_cast<int>(song.size())), 0);
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    // The three workers and the engine share one buffer, which stays alive and unchanged until the
    // join. Workers just count failures; the expectation runs afterwards on the test's thread.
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
    // The callback is now inside its 150 ms sleep. It sets the done flag as its last act, so
    // finding the flag set right after this call shows that SetCallback waited.
    m_engine.SetCallback(nullptr);
    EXPECT_TRUE(g_slowCallbackDone.load()) << "SetCallback(null) returned while the callback still ran";
    // Lowered so that a further call of SlowCallback would raise it again and be noticed.
    g_inSlowCallback = false;
    m_engine.PlayFromBuffer(junk, sizeof junk);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(g_inSlowCallback.load());
}

// The callback receives two ints and no engine, so the test leaves the engine here before
// installing it.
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
    // A second failure gives the engine another event to deliver. The count must still stay at 1,
    // because the first call has cleared the callback.
    m_engine.PlayFromBuffer(junk, sizeof junk);
    EXPECT_TRUE(WaitUntil([] { return g_selfClearingCalls.load() >= 1; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(g_selfClearingCalls.load(), 1);
}

// Builds its own engine at the default time scale of 1.0; the fixture's runs four times faster and
// could not be held to the wall's speed.
TEST(ThreadedEngineClock, KeepsToTheWallAndToTheTempoWithoutADevice) {
    TempFolder folder;
    Engine engine(EngineMode::Threaded, test::NullDevices());
    ASSERT_EQ(engine.Open(test::WriteDataFile(folder)), kOpened);
    std::string song = ShortSong(20);
    ASSERT_EQ(engine.PlayFromBuffer(song.data(), static_cast<int>(song.size())), 0);
    ASSERT_TRUE(WaitUntil([&] { return engine.MidiTime() > 100 * 1024; }));
    EXPECT_NEAR(test::ClockSpeedNear(engine, 1.0, 0.02, 2000ms), 1.0, 0.02);
    engine.SetTempo(50);
    std::this_thread::sleep_for(50ms);
    EXPECT_NEAR(test::ClockSpeedNear(engine, 0.5, 0.01, 2000ms), 0.5, 0.01);
}

TEST_F(ThreadedEngine, ALostDeviceRestartedByThePlayerKeepsTheTakeWhole) {
    m_engine.MicInStart();
    m_engine.MicOutPlay();
    m_engine.SetRecordFolder(m_folder.Path().string());
    ASSERT_EQ(m_engine.StartRecording(), 0);
    std::string song = ShortSong(30);
    ASSERT_EQ(m_engine.PlayFromBuffer(song.data(), static_cast<int>(song.size())), 0);
    ASSERT_TRUE(WaitUntil([&] { return m_engine.MidiTime() > 300 * 1024; }));
    m_engine.SetDeviceError(1);
    EXPECT_EQ(m_engine.PlayState(), kPaused);
    std::this_thread::sleep_for(100ms);
    int pausedAt = m_engine.MidiTime();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(m_engine.MidiTime(), pausedAt);
    m_engine.SetDeviceError(0);
    EXPECT_EQ(m_engine.PausePlay(), kPlaying);
    m_engine.MicInStart();
    m_engine.MicOutPlay();
    m_engine.SetRecording(0);
    m_engine.StartRecording();
    // Another 300 ms of song after the restart, so the take has sound from both sides of the
    // interruption.
    ASSERT_TRUE(WaitUntil([&] { return m_engine.MidiTime() > pausedAt + 300 * 1024; }));
    m_engine.PauseStop();   // the take ends where the song stands
    std::this_thread::sleep_for(30ms);
    int songMs = m_engine.MidiTime() / 1024;
    ASSERT_EQ(m_engine.StopRecording(), 0);
    EXPECT_EQ(m_engine.TakeSeconds(), songMs / 1000);
    // The mix, saved while it also plays.
    EXPECT_EQ(m_engine.MixPlay(), songMs / 1000);
    std::string wav = m_folder.File("take.wav");
    ASSERT_EQ(m_engine.MixSave(wav), 0);
    ASSERT_TRUE(WaitUntil([&] { return m_engine.MixSaving() == 0; }));
    m_engine.MixStop();
    // A 44-byte header, then 4 bytes a frame for two 16-bit channels. A song time of 1000 ms calls
    // for 44,100 frames, and the check allows 12 ms, about 529 frames, either way.
    int64_t frames = static_cast<int64_t>(FileText(wav).size() - 44) / 4;
    // The clock of a paused song reads what was heard, up to a block behind what was rendered.
    EXPECT_NEAR(static_cast<double>(frames), songMs * 44.1, 44.1 * 12);
}

// The largest song the container takes, every note and syllable in its first millisecond
// (a tempo of one microsecond a quarter): 240,000 melody notes, 2,000 lines of 64 syllables.
std::string ClusteredSong() {
    SongSketch sketch(480);
    sketch.Tempo(0, 60e6);
    // The last note starts at tick 479,998. At 480 ticks a quarter that is just under 1000
    // quarters, or one millisecond at this tempo.
    for (uint32_t n = 0; n < 240000; ++n) sketch.Note(1, 2 * n, 1, 48 + static_cast<int>(n % 36));
    LyricPartSource part;
    for (uint32_t line = 0; line < 2000; ++line) {
        part.lines.emplace_back();
        // Numbers the syllables straight through all the lines, 3 ticks apart: the last is
        // 127,999, at tick 383,997, which falls before the last note.
        for (uint32_t s = 0; s < 64; ++s) part.lines.back().syllables.push_back({3 * (line * 64 + s), 0, "a"});
    }
    SongMeta meta;
    meta.melody1 = 1;
    return WriteSongKvs(meta, sketch.Smf(), &part, nullptr);
}

TEST_F(ThreadedEngine, WhatThePlayerPollsAnswersAtOnceWhileAClusteredSongOpens) {
    std::string song = ClusteredSong();
    ASSERT_EQ(CheckSongBuffer(song.data(), static_cast<int64_t>(song.size())), 0);
    std::atomic<bool> opened{false};
    // Starts at 1 so that the 0 expected after the join can have come only from the open itself.
    std::atomic<int> result{1};
    const auto openFrom = std::chrono::steady_clock::now();
    std::thread opener([&] {
        result = m_engine.OpenLyricsFromBuffer(song.data(), static_cast<int>(song.size()));
        opened = true;
    });
    // The player's lyric, score and recording views and its queue poll these meanwhile.
    auto slowest = std::chrono::steady_clock::duration::zero();
    int polls = 0;
    // Times each call by itself, so slowest is the longest single answer, not the length of a
    // round, and the 100 ms limit applies to one call.
    auto timed = [&](auto call) {
        auto start = std::chrono::steady_clock::now();
        call();
        slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
    };
    while (!opened.load()) {
        const void* records = nullptr;
        int count = 0;
        timed([&] { m_engine.PlayState(); });
        timed([&] { m_engine.MidiTime(); });
        timed([&] { m_engine.LyricTable(0, TableKind::Syllables, &records, &count, 1); });
        timed([&] { m_engine.MelodyType(0); });
        timed([&] { m_engine.TopNote(1); });
        timed([&] { m_engine.SingerLevelShift(3, 1); });
        timed([&] { m_engine.ScoreRecords(&records, nullptr); });
        timed([&] { m_engine.Scores().Weighted(); });
        timed([&] { m_engine.TakeSeconds(); });
        timed([&] { m_engine.MixSeconds(); });
        timed([&] { m_engine.MixSaving(); });
        timed([&] { m_engine.MicAmplitude(); });
        ++polls;
        std::this_thread::sleep_for(1ms);
    }
    opener.join();
    using Ms = std::chrono::duration<double, std::milli>;
    std::printf("clustered song opened in %.0f ms; slowest of %d rounds of polls meanwhile: %.2f ms\n",
                Ms(std::chrono::steady_clock::now() - openFrom).count(), polls, Ms(slowest).count());
    ASSERT_EQ(result.load(), 0);
    EXPECT_LT(slowest, 100ms) << "over " << polls << " rounds of polls";
    const void* records = nullptr;
    EXPECT_EQ(m_engine.LyricTable(0, TableKind::Syllables, &records, nullptr, 1), 128000);
    EXPECT_EQ(m_engine.LyricTable(0, TableKind::Lines, &records, nullptr, 1), 2000);
}

TEST_F(ThreadedEngine, ShutdownEndsTheThreadsWithinItsBound) {
    m_engine.SetCallback(CountEvent);
    auto start = std::chrono::steady_clock::now();
    m_engine.Shutdown(500);
    // 500 ms of waiting in all; the rest closes files and lets threads go, quick but for a
    // sanitizer build on a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    // On a running engine this failed play would post an event; after Shutdown the count has to
    // stay at 0.
    const char junk[8] = {};
    m_engine.PlayFromBuffer(junk, sizeof junk);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(g_eventCount.load(), 0) << "no callback after shutdown";
}

}  // namespace
}  // namespace karvona
