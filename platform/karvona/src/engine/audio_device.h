// The seam between the engine's audio loop and the sound devices. The loop renders a
// block with Engine::RenderBlock and hands the mixed frames to an AudioOutput, whose
// blocking write paces it; microphone frames come from an AudioInput. The PulseAudio
// streams, the null device (paced by the clock) and file devices implement these.
#pragma once

#include <cstdint>

namespace karvona {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Writes interleaved stereo s16 frames; blocks until the device takes them. False
    // when the device is lost.
    virtual bool Write(const int16_t* frames, int frameCount) = 0;
    // Frames written but not yet heard.
    virtual int LatencyMs() = 0;
};

class AudioInput {
public:
    virtual ~AudioInput() = default;
    // Reads up to frameCount mono s16 frames with the monotonic time of the first; the
    // number read, or -1 when the device is lost.
    virtual int Read(int16_t* frames, int frameCount, int64_t& firstFrameNs) = 0;
};

}  // namespace karvona
