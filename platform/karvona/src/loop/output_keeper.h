// Opens and closes the output device away from the audio thread: opening a stream can
// take the sound server's time-out, and a new stream on an idle sink may sit a second or
// two before it starts. The keeper offers each new output through an atomic slot and the
// audio thread adopts it at its next block ("switches at the next block"); outputs the
// audio thread lets go come back through a ring and are closed here.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/audio_device.h"
#include "engine/data_file.h"
#include "engine/spsc_ring.h"
#include "karvo/worker_thread.h"
#include "loop/device_control.h"

namespace karvona {

struct OutputOffer {
    std::unique_ptr<AudioOutput> output;
    uint32_t closesAtOpen = 0;     // the close generation it already answers
};

class OutputKeeper {
public:
    OutputKeeper(DeviceControl& control, DeviceFactory& factory, const EngineConfig& config);
    ~OutputKeeper();
    bool Start();
    // After the audio thread has stopped; `waitMs` as AudioLoop::Stop.
    void Stop(int waitMs = -1);

    // --- the audio thread ---
    // Follows the requests: lets go of the output on a close, takes a newly offered one.
    // The output to write to, or null.
    AudioOutput* Follow();
    // The output failed: it is let go until the next explicit start.
    void Lost();

private:
    void Run();
    void Retire(OutputOffer* offer);

    DeviceControl& m_control;
    DeviceFactory& m_factory;
    const EngineConfig& m_config;
    karvo::WorkerThread m_thread;

    std::atomic<OutputOffer*> m_offered{nullptr};
    std::atomic<bool> m_live{false};            // the audio thread holds an output
    SpscRing<OutputOffer*, 16> m_retired;       // audio thread -> keeper

    // Audio thread only.
    OutputOffer* m_current = nullptr;
    uint32_t m_closesSeen = 0;
};

}  // namespace karvona
