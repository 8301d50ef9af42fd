// The audio thread's pass: follow the devices, render, write or wait, tell the engine.
#include "loop/audio_loop.h"

#include "engine/engine.h"
#include "loop/block_pacer.h"
#include "mic/denormals.h"

namespace karvona {
namespace {

// FluidSynth's stack use is not measured: the audio thread gets room.
constexpr size_t kAudioThreadStackBytes = 1024 * 1024;
// The song clock takes the device's latency every 20th block: it glides between.
constexpr int kLatencyEveryBlocks = 20;

}  // namespace

AudioLoop::AudioLoop(Engine& engine, DeviceControl& control, DeviceFactory& factory, const EngineConfig& config,
                     double timeScale, CaptureRing& ring, bool capture)
    : m_engine(engine),
      m_config(config),
      m_timeScale(timeScale),
      m_keeper(control, factory, config),
      m_block(std::make_unique<RenderedBlock>()) {
    if (capture) m_capture = std::make_unique<CaptureThread>(control, factory, config, ring);
}

AudioLoop::~AudioLoop() { Stop(-1); }

bool AudioLoop::Start() {
    if (!m_keeper.Start()) return false;
    if (m_capture && !m_capture->Start()) return false;
    return m_audioThread.Start([this] { Run(); }, kAudioThreadStackBytes);
}

void AudioLoop::Stop(int waitMs) {
    if (m_audioThread.Started()) {
        m_quit.store(true, std::memory_order_release);
        m_audioThread.Join();   // a write waits for the server half a second at most
    }
    if (m_capture) m_capture->Stop(waitMs);
    m_keeper.Stop(waitMs);
}

void AudioLoop::Run() {
    FlushDenormalsOnThisThread();
    BlockPacer pacer(m_timeScale);
    const int frames = m_config.blockFrames;
    // Kept in time by the clock, a block is heard over its own duration: the song clock
    // then glides through it instead of standing still until the next one.
    const int pacedLatencyMs = (frames * 1000 + 22050) / 44100;
    AudioOutput* previous = nullptr;
    int blocksSinceLatency = 0;
    while (!m_quit.load(std::memory_order_acquire)) {
        AudioOutput* output = m_keeper.Follow();
        if (output != previous) {   // a new device (or none): ask for its latency at once
            previous = output;
            m_engine.OnOutputChanged();
            blocksSinceLatency = kLatencyEveryBlocks;
            pacer.Restart();
            if (output == nullptr || !output->Paced()) m_engine.SetOutputLatency(pacedLatencyMs);
        }
        m_engine.RenderBlock(frames, *m_block);
        int64_t heardNs = 0;
        if (output != nullptr) {
            if (!output->Write(m_block->mix, frames)) {
                m_keeper.Lost();
                m_engine.OnOutputLost();
                continue;
            }
            if (output->Paced()) {
                // When the block just written will have been heard: the voice is placed by
                // it, so it is asked for each block (the stream interpolates it, no round trip).
                int64_t latencyUs = output->LatencyUs();   // 0: not known yet
                heardNs = latencyUs > 0 ? MonotonicNs() + latencyUs * 1000 : 0;
                if (latencyUs > 0 && ++blocksSinceLatency >= kLatencyEveryBlocks) {
                    blocksSinceLatency = 0;
                    m_engine.SetOutputLatency(static_cast<int>((latencyUs + 500) / 1000));
                }
            } else {
                heardNs = pacer.Wait(frames) + int64_t{pacedLatencyMs} * 1000000;
            }
        } else {
            heardNs = pacer.Wait(frames) + int64_t{pacedLatencyMs} * 1000000;
        }
        if (heardNs > 0) m_engine.OnBlockWritten(heardNs);
    }
}

}  // namespace karvona
