// Scoring and the voice key test on the engine with its threads: the analysis thread reads
// the tap while callers read the records and scores, replace the song, flush the scores
// and start and stop the key test. The microphone is a WAV file of a steady voice.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "mix/wav_writer.h"
#include "song/kvs_writer.h"
#include "song_sketch.h"
#include "support/scripted_mic.h"
#include "support/stepped_engine.h"
#include "support/wait_until.h"

namespace karvona {
namespace {

using karvona::test::WaitUntil;

using namespace std::chrono_literals;

// Middle C held for the whole song.
std::string HeldNoteSong(double seconds) {
    SongSketch sketch;
    sketch.Tempo(0, 120).Program(1, 73);
    sketch.Note(1, 0, sketch.Beats(seconds * 2), 60, 100);
    SongMeta meta;
    meta.melody1 = 1;
    return WriteSongKvs(meta, sketch.Smf(), nullptr, nullptr);
}

std::string VoiceWav(const TempFolder& folder, double seconds) {
    std::string path = folder.File("voice.wav");
    WavFileWriter writer(1, kSampleRate);
    EXPECT_TRUE(writer.Create(path));
    // A sung middle C: harmonics and a vibrato, as no synthesiser plays it.
    std::vector<int16_t> samples(static_cast<size_t>(seconds * kSampleRate));
    double phase = 0;
    for (size_t n = 0; n < samples.size(); ++n) {
        double t = static_cast<double>(n) / kSampleRate;
        phase += 2 * M_PI * 261.63 * std::pow(2.0, 0.3 * std::sin(2 * M_PI * 5.5 * t) / 12) / kSampleRate;
        samples[n] = static_cast<int16_t>(5000 * std::sin(phase) + 2000 * std::sin(2 * phase) + 800 * std::sin(3 * phase));
    }
    EXPECT_TRUE(writer.Append(samples.data(), samples.size()));
    EXPECT_TRUE(writer.Finish(false));
    return path;
}

TEST(ThreadedScoring, RecordsStayPutWhileTheyAreReadAndTheFlushMakesTheScoresFinal) {
    TempFolder folder;
    AudioSettings devices = test::NullDevices(4.0);
    devices.micFile = VoiceWav(folder, 60);
    Engine engine(EngineMode::Threaded, devices);
    ASSERT_EQ(engine.Open(test::WriteDataFile(folder)), kOpened);
    engine.MicInStart();
    engine.SetEvaluating(1);
    std::string song = HeldNoteSong(6);

    // A reader polls the records as the live curve does: what it saw below the count
    // never changes under it. (It stops before the next song, whose records come in
    // another array.)
    std::atomic<bool> reading{true};
    std::atomic<int> changed{0}, polls{0};
    std::thread reader([&] {
        std::vector<ScoreRecord> seen;
        while (reading.load()) {
            const void* records = nullptr;
            int count = engine.ScoreRecords(&records, nullptr);
            const auto* first = static_cast<const ScoreRecord*>(records);
            for (size_t i = 0; i < seen.size(); ++i)
                if (std::memcmp(&seen[i], &first[i], sizeof(ScoreRecord)) != 0) ++changed;
            seen.assign(first, first + count);
            engine.Scores().Weighted();
            ++polls;
            std::this_thread::sleep_for(1ms);
        }
    });

    ASSERT_EQ(engine.PlayFromBuffer(song.data(), static_cast<int>(song.size())), 0);
    ASSERT_TRUE(WaitUntil([&] { return engine.Scores().Pitch() > 0; }));
    // A key test started and stopped while the song is scored takes nothing from it.
    engine.KeyStart(1, 1);
    std::this_thread::sleep_for(100ms);
    engine.KeyStop();
    std::this_thread::sleep_for(300ms);
    reading = false;
    reader.join();
    // A new song mid-way: its records start from nothing.
    ASSERT_EQ(engine.PlayFromBuffer(song.data(), static_cast<int>(song.size())), 0);
    EXPECT_LE(engine.ScoreRecords(nullptr, nullptr), 1);
    ASSERT_TRUE(WaitUntil([&] { return engine.PlayState() == 3; }));
    engine.SetEvaluating(0);

    EXPECT_EQ(changed.load(), 0);
    EXPECT_GT(polls.load(), 10);
    ScoreSummary summary{};
    int count = engine.ScoreRecords(nullptr, &summary);
    // 7.5 s of song (the note and its ring-out) at 250 ms a record.
    EXPECT_NEAR(count, 30, 2);
    EXPECT_EQ(summary.recordCount, count);
    EXPECT_GE(engine.Scores().Pitch(), 90) << "the voice sat on the melody throughout";
    // After the flush nothing moves any more.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(engine.ScoreRecords(nullptr, nullptr), count);
    engine.Shutdown(1000);
}

}  // namespace
}  // namespace karvona
