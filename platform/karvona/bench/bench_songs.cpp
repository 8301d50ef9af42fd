/*
 * Builds the songs the benchmarks play, one sketched note by note to overload the synth and one
 * packed from a demo, and reads the CPU clocks that time them.
 */
#include "bench_songs.h"

#include <time.h>

#include "demo_songs.h"
#include "packer.h"
#include "song/kvs_writer.h"
#include "song_sketch.h"

namespace karvona {

std::string HeavySong(int seconds) {
    SongSketch sketch;
    sketch.Tempo(0, 120);
    for (int channel = 1; channel <= 16; ++channel) {
        // Channel 10 is the General MIDI drum channel, so it gets no chords and has its own loop
        // below.
        if (channel == 10) continue;
        sketch.Program(channel, 48 + channel % 8);
        // At 120 beats a minute a second holds two beats. Each chord lasts 1.5 beats but is struck
        // every beat, so neighbours overlap: 15 channels of 6 notes give 90 notes, and 180 during
        // the overlap.
        for (int beat = 0; beat < seconds * 2; ++beat)
            for (int n = 0; n < 6; ++n) sketch.Note(channel, sketch.Beats(beat), sketch.Beats(1.5), 36 + channel * 2 + n * 5, 90);
    }
    // Drums fall on half beats, four a second, with key 36 on the beat and 42 between.
    for (int beat = 0; beat < seconds * 4; ++beat) sketch.Note(10, sketch.Beats(beat * 0.5), 60, beat % 2 ? 42 : 36, 100);
    SongMeta meta;
    meta.melody1 = 1;
    return WriteSongKvs(meta, sketch.Smf(), nullptr, nullptr);
}

std::string LightSong() {
    DemoSong demo = MakeDemoSong("jasmine");
    return PackMidi(demo.karBytes, demo.options).kvs;
}

namespace {
double CpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}
}  // namespace

double ThreadCpuSeconds() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }
double ProcessCpuSeconds() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }

}  // namespace karvona
