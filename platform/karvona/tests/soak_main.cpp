// A long run of the threaded engine on the null device, by hand (not in CI):
//   karvona_soak [--minutes N]        (10 by default)
// One long song plays at real time with the microphone, the monitor and a room effect
// on; a take is recorded, closed, saved and played every two minutes. Every five seconds
// the song clock is compared with the wall clock. At the end it reports the clock's
// largest drift from where it started, and the process's memory and threads against
// what they were after a minute of warm-up; it fails when the drift passes 5 ms or
// either grew. Run it on a quiet machine: a loop held up for seconds at a time falls
// behind the wall.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "engine/engine.h"
#include "song/kvs_writer.h"
#include "song_sketch.h"
#include "support/stepped_engine.h"

using namespace karvona;
using Clock = std::chrono::steady_clock;

namespace {

// Anonymous memory only: the mix maps the take's files, whose pages count as resident
// once read but belong to the page cache.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("RssAnon:", 0) == 0) return std::atol(line.c_str() + 8);
    return 0;
}

int Threads() {
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.') ++count;
        closedir(tasks);
    }
    return count;
}

std::string LongSong(int minutes) {
    SongSketch sketch;
    sketch.Tempo(0, 120).Program(1, 80).Program(2, 19).Program(3, 33);
    int beats = minutes * 120;
    for (int b = 0; b < beats; ++b) {
        sketch.Note(1, sketch.Beats(b), sketch.Beats(0.9), 60 + (b * 5) % 12);
        sketch.Note(2, sketch.Beats(b), sketch.Beats(1), 48 + b % 5, 60);
        sketch.Note(3, sketch.Beats(b), sketch.Beats(0.5), 36, 90);
    }
    SongMeta meta;
    meta.melody1 = 1;
    return WriteSongKvs(meta, sketch.Smf(), nullptr, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    int minutes = 10;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--minutes") == 0) minutes = std::max(1, std::atoi(argv[i + 1]));

    TempFolder folder;
    Engine engine(EngineMode::Threaded, test::NullDevices());
    if (engine.Open(test::WriteDataFile(folder)) != kOpened) {
        std::fprintf(stderr, "the engine did not open\n");
        return 2;
    }
    std::string song = LongSong(minutes + 1);
    engine.SetRecordFolder(folder.Path().string());
    engine.MicInStart();
    engine.MicOutPlay();
    engine.MicSetRoomMode(6);
    engine.StartRecording();
    engine.PlayFromBuffer(song.data(), static_cast<int>(song.size()));
    auto start = Clock::now();
    while (engine.MidiTime() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto songZero = Clock::now();

    double firstOffset = 0, worstDrift = 0;
    bool haveOffset = false;
    long warmResident = 0;
    int warmThreads = 0;
    int lastTakeMinute = 0;
    auto end = start + std::chrono::minutes(minutes);
    for (auto now = Clock::now(); now < end; now = Clock::now()) {
        std::this_thread::sleep_for(std::chrono::seconds(5));
        // The median of a few readings: one reading may fall anywhere within a block.
        double offsets[9];
        for (double& sample : offsets) {
            double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - songZero).count();
            sample = engine.MidiTime() / 1024.0 - wallMs;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        std::sort(std::begin(offsets), std::end(offsets));
        double offset = offsets[4];
        double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - songZero).count();
        if (!haveOffset) {
            firstOffset = offset;
            haveOffset = true;
        }
        worstDrift = std::max(worstDrift, std::fabs(offset - firstOffset));
        int minute = static_cast<int>(std::chrono::duration_cast<std::chrono::minutes>(Clock::now() - start).count());
        if (minute >= 1 && warmResident == 0) {
            warmResident = ResidentKiB();
            warmThreads = Threads();
        }
        if (minute >= lastTakeMinute + 2) {   // the take's round: close, save, play, record anew
            lastTakeMinute = minute;
            engine.StopRecording();
            engine.MixSave(folder.File("soak.wav"));
            while (engine.MixSaving()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            engine.MixPlay();
            engine.StartRecording();
        }
        std::printf("%5.0f s  drift %6.2f ms  resident %ld KiB  threads %d\n", wallMs / 1000, offset - firstOffset,
                    ResidentKiB(), Threads());
        std::fflush(stdout);
    }
    engine.MixStop();
    engine.StopRecording();
    long endResident = ResidentKiB();
    int endThreads = Threads();
    engine.Shutdown(500);
    bool ok = worstDrift <= 5.0 && endThreads <= warmThreads && endResident <= warmResident + 1024;
    std::printf("largest drift %.2f ms; resident %ld -> %ld KiB; threads %d -> %d: %s\n", worstDrift, warmResident,
                endResident, warmThreads, endThreads, ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
