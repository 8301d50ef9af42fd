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
#include <vector>

#include "ffmpeg/media_input.h"

namespace karvo::media {

inline constexpr AVRational kMediaTimeBase{1, 10000000};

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
    REFERENCE_TIME startOffset = 0;    // the container's start time, never negative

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
    // Media time of a stream time stamp.
    REFERENCE_TIME MediaTime(int64_t timestamp, AVRational timeBase) const {
        return av_rescale_q(timestamp, timeBase, kMediaTimeBase) - startOffset;
    }
};

// Opens the decoder of the chosen stream (already set in state.selected).
HRESULT OpenDecoder(MediaInput::State& state);

}  // namespace karvo::media
