// Engine benchmarks (built, not run by CI): synthesis at full polyphony, the checksum
// test on a 100 KB song, the lyric tables of the largest song, and kvpack on a typical
// song.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <filesystem>

#include "bench_songs.h"
#include "demo_songs.h"
#include "lyrics/lyric_tables.h"
#include "packer.h"
#include "song/kvs_checksum.h"
#include "song/kvs_writer.h"
#include "song/song.h"
#include "song_sketch.h"
#include "synth/sequencer.h"
#include "synth/synth.h"

namespace karvona {
namespace {

void Synthesis(benchmark::State& state, const std::string& buffer, const char* soundFont) {
    // SkipWithError only marks the run as skipped and does not leave the function, so the return
    // is what keeps the synth from being created without its file.
    if (!std::filesystem::exists(soundFont)) {
        state.SkipWithError("soundfont not installed");
        return;
    }
    Song song;
    ParseSong(buffer.data(), static_cast<int64_t>(buffer.size()), song);
    auto synth = Synth::Create(SynthConfig{128, kSampleRate}, soundFont);
    Sequencer sequencer;
    static StemBlock stems;
    constexpr int kBlock = 256, kSeconds = 10;
    double renderedSeconds = 0, wallSeconds = 0, cpuSeconds = 0;
    long voiceSum = 0, blocks = 0;
    for (auto _ : state) {
        // Loading again puts each iteration back at the start of the song, so all of them render
        // the same ten seconds. It comes before the clocks are read, so the counters below leave
        // out its cost.
        sequencer.Load(&song, synth.get());
        auto start = std::chrono::steady_clock::now();
        double cpuStart = ThreadCpuSeconds();
        // Whole blocks only, so the last may run past the ten seconds. At 44,100 Hz that is 1,723
        // blocks, or 441,088 frames instead of 441,000.
        for (int frames = 0; frames < kSeconds * kSampleRate; frames += kBlock) {
            synth->BeginBlock(kBlock);
            sequencer.Render(0, kBlock, 100, synth.get(), stems);
            // Sampled once per block after rendering, so the mean below is taken over blocks and
            // shows how near the synth stayed to its voice cap.
            voiceSum += synth->ActiveVoices();
            ++blocks;
        }
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuSeconds += ThreadCpuSeconds() - cpuStart;
        renderedSeconds += kSeconds;
        benchmark::DoNotOptimize(stems.melody[0]);
    }
    // On a shared machine the thread's own CPU time is the fair measure; wall time is
    // shown beside it.
    state.counters["x_real_time_cpu"] = renderedSeconds / cpuSeconds;
    // Rendered time over elapsed time, so higher is faster: ten seconds rendered in half a second
    // gives 20.
    state.counters["x_real_time_wall"] = renderedSeconds / wallSeconds;
    state.counters["mean_voices"] = static_cast<double>(voiceSum) / blocks;
}
// The count is fixed at three iterations, so each run renders 30 seconds of audio. The song lasts
// 20 seconds and each iteration renders 10, so the chords never run out.
BENCHMARK_CAPTURE(Synthesis, AtFullPolyphony_TimGM6mb, HeavySong(20), kTimGM6mb)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Synthesis, AtFullPolyphony_FluidR3, HeavySong(20), kFluidR3)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Synthesis, DemoSong_TimGM6mb, LightSong(), kTimGM6mb)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Synthesis, DemoSong_FluidR3, LightSong(), kFluidR3)->Unit(benchmark::kMillisecond)->Iterations(3);

void ChecksumOf100KbSong(benchmark::State& state) {
    SongSketch sketch;
    // Notes start 60 ticks apart and last 50, so none overlap. They cycle through channels 1 to 9
    // and keys 40 to 79: i = 10 gives channel 2, tick 600, key 50.
    for (int i = 0; i < 12000; ++i) sketch.Note(1 + i % 9, i * 60, 50, 40 + i % 40);
    SongMeta meta;
    std::string buffer = WriteSongKvs(meta, sketch.Smf(), nullptr, nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(CheckSongBuffer(buffer.data(), static_cast<int64_t>(buffer.size())));
    // Read after the loop, when the iteration count is final, to turn the time into a byte rate.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * buffer.size()));
    state.counters["song_bytes"] = static_cast<double>(buffer.size());
}
BENCHMARK(ChecksumOf100KbSong)->Unit(benchmark::kMicrosecond);

void LyricTablesOfTheLargestSong(benchmark::State& state) {
    SongSketch sketch(480);
    LyricPartSource part;
    uint32_t tick = 0;
    // 2,000 lines of 64 syllables make 128,000 syllables. The tick runs on across lines, six per
    // syllable, and each syllable has a note starting on its own tick and ending one tick before
    // the next.
    for (int line = 0; line < 2000; ++line) {
        part.lines.emplace_back();
        for (int s = 0; s < 64; ++s, tick += 6) {
            part.lines.back().syllables.push_back({tick, 0, "啦"});
            sketch.Note(1, tick, 5, 60 + s % 12);
        }
    }
    SongMeta meta;
    meta.melody1 = 1;
    // The same part fills both lyric slots, so the parser and the tables handle the full load
    // twice.
    std::string buffer = WriteSongKvs(meta, sketch.Smf(), &part, &part);
    for (auto _ : state) {
        // Song and facts are made afresh inside the loop, so the time covers parsing, building the
        // tables and freeing them.
        Song song;
        ParseSong(buffer.data(), static_cast<int64_t>(buffer.size()), song);
        SongFacts facts;
        facts.Build(song);
        benchmark::DoNotOptimize(facts.TopNote(1));
    }
}
BENCHMARK(LyricTablesOfTheLargestSong)->Unit(benchmark::kMillisecond);

void KvpackOnATypicalSong(benchmark::State& state) {
    // The round's arrangement stretched to about four minutes.
    DemoSong demo = MakeDemoSong("tigers");
    auto smf = ReadSmf(reinterpret_cast<const uint8_t*>(demo.karBytes.data()), demo.karBytes.size());
    std::vector<std::vector<SmfRawEvent>> tracks(smf->tracks.size());
    uint32_t span = 0;
    for (const SmfTrack& track : smf->tracks)
        for (const SmfEvent& e : track.events) span = std::max(span, e.tick);
    // The gap makes the span larger than any tick in the song, so one copy ends before the next
    // begins. With a last event at tick 9,600 the span is 10,080 and the third copy starts at
    // 20,160.
    span += 480;
    for (int copy = 0; copy < 9; ++copy)
        for (size_t t = 0; t < smf->tracks.size(); ++t)
            for (const SmfEvent& e : smf->tracks[t].events)
                if (copy == 0 || !e.IsMeta() || e.data1 == kMetaLyric) tracks[t].push_back({e.tick + copy * span, RawBytesOf(*smf, e)});
    std::string midi = WriteSmf(1, smf->ppq, tracks);
    size_t bytes = 0;
    for (auto _ : state) {
        PackResult result = PackMidi(midi, demo.options);
        if (!result.ok) state.SkipWithError(result.error.c_str());
        bytes = result.kvs.size();
    }
    state.counters["midi_bytes"] = static_cast<double>(midi.size());
    state.counters["kvs_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(KvpackOnATypicalSong)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace karvona
