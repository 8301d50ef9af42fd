// KarvoPlayWavDev's player: a WAV file played once on a chosen output, on a stream of
// its own beside the engine's, from a worker thread. A new sound or KarvoStopWav ends
// the one that plays; neither waits for a device that is slow to answer, so the window
// thread that asks is never held up. Workers still winding down are joined at the next
// call or at the end.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio_device.h"
#include "karvo/worker_thread.h"

namespace karvona {

class TestSoundPlayer {
public:
    ~TestSoundPlayer() { Finish(-1); }

    // 0 when it plays (with `wait`, once it has played); -1 when the file is no PCM WAV.
    // The factory must outlive the player.
    int Play(DeviceFactory& factory, int waveIndex, const std::string& path, bool wait);
    void Stop();
    // Stops and waits for every worker, at most `waitMs` in all (negative: no limit). One
    // still waiting on the server after that is let go and uses the device factory until
    // it ends by itself.
    void Finish(int waitMs = -1);

private:
    struct Playing {
        std::unique_ptr<karvo::WorkerThread> worker;
        std::shared_ptr<std::atomic<bool>> stop;
    };
    std::vector<Playing> m_playing;
};

}  // namespace karvona
