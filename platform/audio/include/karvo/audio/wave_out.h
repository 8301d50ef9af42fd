// Wave output on PulseAudio in the shape of the Windows wave-out device: open with a PCM
// format, play one caller-owned buffer, pause, restart, reset, close, and notices (open,
// close, done) to a handler on the device's own thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "karvo/audio/pulse_client.h"

namespace karvo::audio {

struct PcmFormat {
    uint16_t channels = 0;
    uint32_t sampleRate = 0;     // frames per second
    uint16_t bitsPerSample = 0;  // 8 (unsigned), 16, 24 or 32 (signed little-endian)
};

enum class WaveOutNotice { Open, Close, Done };

class WaveOut {
public:
    // Runs with the device's lock held, on the device thread or inside Open, Reset and
    // the destructor; it must not call back into this object.
    using NoticeHandler = std::function<void(WaveOutNotice)>;

    // Opens a stream on the default output; null when the format is no PCM the server
    // plays or no server answers within the time-out. The stream itself starts in the
    // background: a buffer written before it has started plays once it has, and one
    // given to a stream that never starts ends with its Done notice. The Open notice
    // comes before this returns.
    static std::unique_ptr<WaveOut> Open(const PcmFormat& format, NoticeHandler handler,
                                         std::chrono::milliseconds timeout = kPulseCallTimeout);
    ~WaveOut();   // drops what plays, then the Close notice
    WaveOut(const WaveOut&) = delete;
    WaveOut& operator=(const WaveOut&) = delete;

    // Plays one buffer, cut to whole frames. It must stay valid until its Done notice,
    // Reset or the end of this object. False when the stream is broken or still playing
    // another buffer.
    bool Write(const uint8_t* data, size_t length);
    bool Pause();
    bool Restart();
    // Drops the buffer; a buffer that was playing gets its Done notice before this
    // returns, and no notice of it comes later.
    bool Reset();

    // False once the server or the stream has gone.
    bool Alive() const;

private:
    struct Stream;
    explicit WaveOut(std::unique_ptr<Stream> stream);
    std::unique_ptr<Stream> m_stream;
};

}  // namespace karvo::audio
