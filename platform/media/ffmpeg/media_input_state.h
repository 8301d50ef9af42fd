// What a MediaInput holds: the demuxer over its own reading of the file, the chosen
// stream's decoder and converters, and where decoding stands. Shared by the opening and
// the decoding halves of the input.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "ffmpeg/media_input.h"

namespace karvo::media {

inline constexpr AVRational kMediaTimeBase{1, 10000000};
// A stream time further out than this (100 ns: about 31 years) is damage. Keeping times
// within it lets a time, a duration and an offset be added without overflow.
inline constexpr REFERENCE_TIME kMediaTimeLimit = REFERENCE_TIME{10000000} * 60 * 60 * 24 * 365 * 31;

// A stream time stamp or length in 100 ns; nullopt for one past the limit (or one the
// rescaling cannot represent at all).
inline std::optional<REFERENCE_TIME> ToMediaTime(int64_t value, AVRational timeBase) {
    if (value == AV_NOPTS_VALUE) return std::nullopt;
    const int64_t time = av_rescale_q(value, timeBase, kMediaTimeBase);
    if (time == std::numeric_limits<int64_t>::min() || time > kMediaTimeLimit || time < -kMediaTimeLimit) {
        return std::nullopt;
    }
    return time;
}

struct MediaInput::State {
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State();

    // The file: FFmpeg reads it through our descriptor, never by name.
    int fd = -1;
    int64_t position = 0;              // where the next read of this input starts
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    bool device = false;

    int videoIndex = -1;
    int audioIndex = -1;
    std::optional<VideoStreamInfo> video;
    std::optional<AudioStreamInfo> audio;
    REFERENCE_TIME startOffset = 0;    // the container's start time, 0 to kMediaTimeLimit

    // Decoding of the chosen stream.
    int selected = -1;
    StreamKind kind = StreamKind::Video;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    int resamplerFormat = -1;          // the sample format the resampler was made for
    bool drained = false;              // the decoder was told the stream ended
    bool atStart = true;
    REFERENCE_TIME dropBefore = std::numeric_limits<REFERENCE_TIME>::min();   // after a seek
    REFERENCE_TIME lastStop = 0;       // for frames without a time

    // Sound decoded and converted but not yet handed out.
    std::vector<int16_t> pcm;          // interleaved; grows to the largest frame, then stays
    int pcmFrames = 0;
    int pcmRead = 0;
    REFERENCE_TIME pcmStart = 0;       // the time of pcm's first sample frame

    AVStream* Selected() const { return format->streams[selected]; }
    // Media time of a stream time stamp; nullopt for a damaged one.
    std::optional<REFERENCE_TIME> MediaTime(int64_t timestamp, AVRational timeBase) const {
        const std::optional<REFERENCE_TIME> time = ToMediaTime(timestamp, timeBase);
        if (!time) return std::nullopt;
        return *time - startOffset;
    }
};

// Opens the decoder of the chosen stream (already set in state.selected).
HRESULT OpenDecoder(MediaInput::State& state);

}  // namespace karvo::media
