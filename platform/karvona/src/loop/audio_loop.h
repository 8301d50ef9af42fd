// The engine's real-time loop: one audio thread renders block after block and writes
// each to the output, whose blocking write paces it; with no output (none chosen, lost,
// or the null device) it paces itself by the clock, so songs, lyrics and callbacks carry
// on silently. Beside it run the output keeper and, when the microphone is captured from
// a device, the capture thread. The audio thread takes no lock that can wait and
// allocates nothing once running.
#pragma once

#include <atomic>
#include <memory>

#include "engine/audio_device.h"
#include "engine/data_file.h"
#include "karvo/worker_thread.h"
#include "loop/capture_ring.h"
#include "loop/capture_thread.h"
#include "loop/device_control.h"
#include "loop/output_keeper.h"

namespace karvona {

class Engine;
struct RenderedBlock;

class AudioLoop {
public:
    // `capture`: run a capture thread (the microphone comes from an input device).
    AudioLoop(Engine& engine, DeviceControl& control, DeviceFactory& factory, const EngineConfig& config,
              double timeScale, CaptureRing& ring, bool capture);
    ~AudioLoop();
    bool Start();
    // The audio thread first, so nothing writes to a device being closed. The device
    // threads get `waitMs` (negative: no limit) to end; one still waiting on a server is
    // let go, and ends by itself (the process keeps the engine to its end).
    void Stop(int waitMs = -1);
    // The capture thread has an input open.
    bool CaptureOpen() const { return m_capture != nullptr && m_capture->Open(); }

private:
    void Run();

    Engine& m_engine;
    const EngineConfig& m_config;
    const double m_timeScale;
    OutputKeeper m_keeper;
    std::unique_ptr<CaptureThread> m_capture;
    karvo::WorkerThread m_audioThread;
    std::atomic<bool> m_quit{false};
    std::unique_ptr<RenderedBlock> m_block;
};

}  // namespace karvona
