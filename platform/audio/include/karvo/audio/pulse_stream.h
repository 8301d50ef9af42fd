// Blocking PulseAudio streams for a real-time loop: a playback stream whose writes wait
// until the server has room (so the writer is paced by the device), and a capture stream
// whose reads wait for the next fragment and say when it was captured. Each stream runs
// its own PulseAudio loop thread; every wait has a time-out, so a server that dies or
// hangs gives a failure in bounded time, never a wait without end. Samples are 16-bit
// signed, interleaved.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "karvo/audio/pulse_client.h"

namespace karvo::audio {

struct StreamFormat {
    uint8_t channels = 2;
    uint32_t sampleRate = 44100;
};

struct StreamBuffering {
    int targetMs = 40;        // playback: what the server keeps queued; capture: the fragment
    int minRequestMs = 5;     // playback: the least the server asks for at a time
};

class PulsePlaybackStream {
public:
    // `device`: a sink name, or empty for the server's default. A stream on a named sink
    // fails when that sink goes; one on the default follows the server to another sink.
    // Null when no server answers or the stream is refused within `timeout`.
    static std::unique_ptr<PulsePlaybackStream> Open(const std::string& device, const StreamFormat& format,
                                                     const StreamBuffering& buffering, const char* name,
                                                     std::chrono::milliseconds timeout = kPulseCallTimeout);
    ~PulsePlaybackStream();
    PulsePlaybackStream(const PulsePlaybackStream&) = delete;
    PulsePlaybackStream& operator=(const PulsePlaybackStream&) = delete;

    // Queues the frames, waiting while the server has no room. False once the stream is
    // broken, or when the server took nothing for `timeout` (the stream is then broken).
    // A new stream may sit a second or two before the server starts to play it (an idle
    // sink wakes slowly): StartPlaying lets a caller wait for that before it relies on
    // the pacing.
    bool Write(const int16_t* samples, size_t frames, std::chrono::milliseconds timeout = kPulseCallTimeout);
    // Feeds silence until the server plays the stream (at most `timeout`); true once it does.
    bool StartPlaying(std::chrono::milliseconds timeout);
    // Waits until everything queued has been played (at most `timeout`).
    bool Drain(std::chrono::milliseconds timeout);
    // How long until a frame written now is heard, in microseconds; 0 when not known yet.
    int64_t LatencyUs();
    // The server has begun to play what was written.
    bool Started() const;
    bool Alive() const;

private:
    struct Stream;
    explicit PulsePlaybackStream(std::unique_ptr<Stream> stream);
    std::unique_ptr<Stream> m_stream;
};

class PulseCaptureStream {
public:
    // `device`: a source name, or empty for the server's default.
    static std::unique_ptr<PulseCaptureStream> Open(const std::string& device, const StreamFormat& format,
                                                    const StreamBuffering& buffering, const char* name,
                                                    std::chrono::milliseconds timeout = kPulseCallTimeout);
    ~PulseCaptureStream();
    PulseCaptureStream(const PulseCaptureStream&) = delete;
    PulseCaptureStream& operator=(const PulseCaptureStream&) = delete;

    // Reads up to `maxFrames`, waiting for at least one (at most `timeout`), with the
    // monotonic time (CLOCK_MONOTONIC, ns) at which the first was captured. The frames
    // read; 0 when none came in time; -1 once the stream is broken.
    int Read(int16_t* samples, size_t maxFrames, int64_t& firstFrameNs,
             std::chrono::milliseconds timeout = kPulseCallTimeout);
    bool Alive() const;

private:
    struct Stream;
    explicit PulseCaptureStream(std::unique_ptr<Stream> stream);
    std::unique_ptr<Stream> m_stream;
};

}  // namespace karvo::audio
