// The threaded engine at work (a song, the microphone and monitor, a take, the mix
// playing, the analysis tap) allocates nothing on any of its threads once running.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/engine.h"
#include "song/kvs_writer.h"
#include "song_sketch.h"
#include "support/allocation_counter.h"
#include "support/stepped_engine.h"

namespace karvona {
namespace {

using namespace std::chrono_literals;

TEST(AudioLoop, AllocatesNothingInSteadyState) {
    TempFolder folder;
    Engine engine(EngineMode::Threaded, test::NullDevices(4.0));
    ASSERT_EQ(engine.Open(test::WriteDataFile(folder)), kOpened);
    SongSketch sketch;
    sketch.Tempo(0, 120).Program(1, 80).Program(2, 19);
    for (int b = 0; b < 60; ++b) sketch.Note(1, sketch.Beats(b), sketch.Beats(0.9), 60 + b % 12).Note(2, sketch.Beats(b), sketch.Beats(1), 48);
    SongMeta meta;
    meta.melody1 = 1;
    std::string song = WriteSongKvs(meta, sketch.Smf(), nullptr, nullptr);

    engine.SetRecordFolder(folder.Path().string());
    engine.MicInStart();
    engine.MicOutPlay();
    engine.MicSetRoomMode(5);
    engine.Tap().SetEnabled(true);
    ASSERT_EQ(engine.StartRecording(), 0);
    ASSERT_EQ(engine.PlayFromBuffer(song.data(), static_cast<int>(song.size())), 0);
    std::this_thread::sleep_for(300ms);
    engine.StopRecording();
    EXPECT_GT(engine.MixPlay(), 0);
    ASSERT_EQ(engine.StartRecording(), 0);   // a second take while the first one's mix plays
    std::this_thread::sleep_for(300ms);

    long before = test::ProcessAllocations();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(test::ProcessAllocations(), before);
    EXPECT_EQ(engine.PlayState(), kPlaying);
    engine.StopRecording();
    engine.Shutdown(500);
}

}  // namespace
}  // namespace karvona
