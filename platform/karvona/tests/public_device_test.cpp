// The shared library on a private sound server, through the C interface only, as the
// player drives it: a graded song whose microphone is the speakers' own sound (a loopback
// source), a lost device and the restart, the replay and the audition of the take, a
// second song stopped by the player, and the exit. Each song ends with exactly one
// callback.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "karvo/audio/testing/pulse_daemon.h"
#include "karvona/karvona.h"
#include "song/kvs_writer.h"
#include "song_sketch.h"
#include "karvo/testing/temp_folder.h"
#include "support/wait_until.h"

namespace {

using karvona::test::WaitUntil;

using namespace std::chrono_literals;
namespace pulse_testing = karvo::audio::testing;

std::mutex g_eventsLock;
std::vector<int> g_events;
void OnEngineEvent(int event, int) {
    std::lock_guard<std::mutex> hold(g_eventsLock);
    g_events.push_back(event);
}
std::vector<int> Events() {
    std::lock_guard<std::mutex> hold(g_eventsLock);
    return g_events;
}

// A flute melody of held notes, steps and leaps, over a soft organ, after a bar of organ
// alone. The notes are long: the null sink's monitor hands its sound on up to a quarter
// of a second off the time the engine reckons it was heard, and a held note keeps most of
// its records on pitch across such an offset.
constexpr double kGuideSeconds = 2 + 6 * 1.5 + 1.5;   // intro, notes, the ring-out
std::string GuideSong() {
    karvona::SongSketch sketch;
    sketch.Tempo(0, 120).Program(1, 73).Program(2, 19);
    const int pitches[] = {67, 71, 69, 74, 72, 67};
    for (int i = 0; i < 6; ++i) sketch.Note(1, sketch.Beats(4 + 3 * i), sketch.Beats(2.9), pitches[i], 110);
    sketch.Note(2, 0, sketch.Beats(22), 48, 25);
    karvona::SongMeta meta;
    meta.melody1 = 1;
    return karvona::WriteSongKvs(meta, sketch.Smf(), nullptr, nullptr);
}

class KarvonaOnTheSoundServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_daemon.Start()) << m_daemon.Error();
        // The speakers' sound as a microphone: a third wave-in device after the standard two.
        ASSERT_TRUE(m_daemon.Pactl({"load-module", "module-remap-source", std::string("master=") + pulse_testing::kSpeakersSink + ".monitor",
                                    "source_name=karvo_loopback", "source_properties=device.description=Loopback"}).has_value());
        std::filesystem::create_directories(m_folder.Path() / "Data");
        // The loopback hears the engine's own output: nothing to cancel it against.
        std::ofstream(m_folder.File("Data/Halvern-Lite.dat")) << "KarvonaData 1\nsoundfont=/usr/share/sounds/sf2/TimGM6mb.sf2\naec=off\n";
    }

    pulse_testing::PrivatePulseDaemon m_daemon;
    TempFolder m_folder;
};

TEST_F(KarvonaOnTheSoundServer, SingsThroughALoopbackLosesTheDeviceAndAuditionsTheTake) {
    std::string folder = m_folder.Path().string() + "/";
    ASSERT_EQ(KarvoOpenW(std::wstring(folder.begin(), folder.end()).c_str()), 0);
    KarvoSetCBFun(OnEngineEvent);
    KarvoSetAudioID(0);
    KarvoSetAudioInID(2);
    std::string song = GuideSong();
    const int length = static_cast<int>(song.size());
    // A new capture stream on a null source stalls for a second or two before its first
    // sound; the member's microphone is open long before the song starts too.
    MicIn_Start();
    std::this_thread::sleep_for(2500ms);

    // The song road.
    ASSERT_EQ(KarvoMicCheckSumTestFromBuffer(song.data(), length), 0);
    ASSERT_EQ(KarvoOpenLyricsFromBuffer(song.data(), length), 0);
    MicIn_Start();
    SetRecOutDir(m_folder.Path().string().c_str());
    KarvoSetEvaluating(1);
    EXPECT_EQ(StartRecording(), 0);
    ASSERT_EQ(KarvoPlayFromBuffer(song.data(), length), 0);
    // The player moves the key to suit the singer; the guide moves with it, and the
    // scoring reads the voice against the written melody.
    KarvoSetKey(KarvoSetSingerLevel(3, 1));

    // The song runs out: one end callback, then the scores are final.
    ASSERT_TRUE(WaitUntil([] { return !Events().empty(); }, 30s));
    EXPECT_EQ(KarvoGetPlayState(), 3);
    EXPECT_EQ(StopRecording(), 0);
    KarvoSetEvaluating(0);
    // The guide heard through the loopback is the melody itself: 80 leaves room for the
    // records that straddle a note change under the monitor's offset.
    EXPECT_GE(KarvoGetScoreOfPitch(), 80);
    std::printf("loopback scores: pitch %d, beat %d, emotion %d, weighted %d\n", KarvoGetScoreOfPitch(), KarvoGetScoreOfBeat(),
                KarvoGetScoreOfEmotion(), KarvoGetWeightedScore());
    const void* records = nullptr;
    int summary[7] = {};
    int count = KarvoGetScoreRecords(&records, summary);
    EXPECT_NEAR(count, kGuideSeconds * 4, 3) << "a record per 250 ms of song";
    EXPECT_EQ(summary[3], count);
    EXPECT_GE(summary[4], 24) << "voiced records: the six notes, four records each at least";
    EXPECT_EQ(summary[5], KarvoSetSingerLevel(3, 1)) << "the key in force at the end";
    EXPECT_EQ(summary[6], KarvoGetWeightedScore());
    int seconds = GetRecMixPlayTotalTime();
    EXPECT_NEAR(seconds, kGuideSeconds, 1);

    // The replay: the lyric clock runs from the mix's start; the audition seeks and stops.
    EXPECT_EQ(RecMixPlay(), seconds);
    EXPECT_TRUE(WaitUntil([] { return GetRecMixPlayTime100() >= 50; }, 5s));
    MixPlayGoToTime(80);
    EXPECT_TRUE(WaitUntil([] { return GetRecMixPlayTime() >= 8; }, 5s));
    RecMixStop();
    EXPECT_TRUE(WaitUntil([] { return GetRecMixPlayTime100() == 0; }, 5s));

    // A second song: the device is lost for a moment, the song waits and goes on where it
    // was, and the player stops it: one stop callback.
    ASSERT_EQ(KarvoPlayFromBuffer(song.data(), length), 0);
    ASSERT_TRUE(WaitUntil([] { return KarvoGetMidiTime() > 1000 * 1024; }));
    KarvoSetDeviceError(1);
    EXPECT_TRUE(WaitUntil([] { return KarvoGetPlayState() == 2; }, 2s));
    std::this_thread::sleep_for(100ms);   // the clock reaches the last sound that was heard
    int heldAt = KarvoGetMidiTime();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(KarvoGetMidiTime(), heldAt);
    EXPECT_EQ(KarvoPausePlay(), 1);
    MicIn_Start();
    EXPECT_TRUE(WaitUntil([&] { return KarvoGetMidiTime() > heldAt + 300 * 1024; }, 5s));
    KarvoStop();
    ASSERT_TRUE(WaitUntil([] { return KarvoGetPlayState() == 3; }, 2s));
    EXPECT_TRUE(WaitUntil([] { return Events().size() >= 2; }, 2s));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Events(), (std::vector<int>{1, 2}));

    // The exit.
    KarvoSetCBFun(nullptr);
    MicIn_Stop();
    KarvoStop();
    EXPECT_TRUE(WaitUntil([] { return KarvoGetPlayState() == 3; }, 2s));
}

}  // namespace
