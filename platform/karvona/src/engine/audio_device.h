// The seam between the engine's audio loop and the sound devices. The loop renders a
// block with Engine::RenderBlock and hands the mixed frames to an AudioOutput; a paced
// output's blocking write paces the loop, otherwise the loop paces itself by the clock.
// Microphone samples come from an AudioInput read by the capture thread, or from a
// MicFeed that the audio side pulls block by block (a file, silence, a test's singer).
// The PulseAudio streams, the null device and the file devices implement these.
#pragma once

#include <cstdint>
#include <memory>

namespace karvona {

struct EngineConfig;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Writes interleaved s16 frames (stereo, but for a sound output opened in the sound's
    // own format); a paced output blocks until the device takes them. False when the
    // device is lost.
    virtual bool Write(const int16_t* frames, int frameCount) = 0;
    // Frames written but not yet heard, in milliseconds.
    virtual int LatencyMs() = 0;
    // The same in microseconds, as precise as the device can tell.
    virtual int64_t LatencyUs() { return int64_t{LatencyMs()} * 1000; }
    // Whether Write waits for the device: otherwise the loop keeps time itself.
    virtual bool Paced() const { return true; }
    // Waits (at most `timeoutMs`) until what was written has been heard.
    virtual bool Drain(int timeoutMs) {
        (void)timeoutMs;
        return true;
    }
};

class AudioInput {
public:
    virtual ~AudioInput() = default;
    // Reads up to frameCount mono s16 frames, blocking for at most about one fragment,
    // with the monotonic time at which the first was captured; the number read, or -1
    // when the device is lost.
    virtual int Read(int16_t* frames, int frameCount, int64_t& firstFrameNs) = 0;
};

class MicFeed {
public:
    virtual ~MicFeed() = default;
    // The microphone's next `frames` mono s16 samples, sung while the block that is being
    // rendered with them was heard.
    virtual void Fill(int16_t* mono, int frames) = 0;
};

// Where the engine's devices come from: the sound server, or the test stand-ins.
class DeviceFactory {
public:
    virtual ~DeviceFactory() = default;
    // Null when the device cannot be opened. The index is the wave index (-1: default).
    virtual std::unique_ptr<AudioOutput> OpenOutput(int waveIndex, const EngineConfig& config) = 0;
    virtual std::unique_ptr<AudioInput> OpenInput(int waveIndex, const EngineConfig& config) = 0;
    // A microphone the audio side pulls, in place of capture; null when inputs are opened.
    virtual std::unique_ptr<MicFeed> OpenMicFeed() { return nullptr; }
    // A plain output in the format of a sound to be played once (the test sound), with a
    // buffer of its own; null when it cannot be opened.
    virtual std::unique_ptr<AudioOutput> OpenSoundOutput(int waveIndex, int channels, int sampleRate) = 0;
};

}  // namespace karvona
