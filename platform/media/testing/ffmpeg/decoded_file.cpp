/*
 * Decodes a whole file with FFmpeg and records what a test can compare: codecs, sizes, the first
 * audio packet's time, and each video frame's time, key flag and barcode. Packets are read in file
 * order; video ones go to the decoder, which Collect empties after every packet and once more
 * after the final flush. Audio is never decoded, only described from its stream parameters.
 * FFmpeg's objects live in one owner, so every early return frees them.
 */
#include "karvo/media/testing/decoded_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>

#include "karvo/media/frame_view.h"
#include "karvo/media/testing/barcode.h"

namespace karvo::media::testing {

namespace {

// The unit of the reported times: a timestamp of 50 in a 1/1000 time base becomes 500000.
constexpr AVRational kHundredNanoseconds{1, 10000000};

// Pointers start out null and FFmpeg's free functions accept that, so destruction works however
// far opening got.
struct Input {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    ~Input() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        sws_freeContext(scaler);
        avcodec_free_context(&video);
        avformat_close_input(&format);
    }
};

void Collect(Input& in, const AVStream* stream, DecodedFile& file, std::vector<uint8_t>& buffer) {
    // One packet may give no frame or several, so this runs until the decoder wants more input or
    // has ended.
    while (avcodec_receive_frame(in.video, in.frame) == 0) {
        const int width = in.frame->width;
        const int height = in.frame->height;
        RgbLayout layout{width, height, 3, static_cast<int>(DibStride(width, 24)), true,
                         static_cast<size_t>(DibStride(width, 24)) * static_cast<size_t>(height)};
        buffer.resize(layout.imageSize);
        // Reuses the scaler while size and pixel format stay the same and replaces it when they
        // change, so the returned pointer must be stored.
        in.scaler = sws_getCachedContext(in.scaler, width, height, static_cast<AVPixelFormat>(in.frame->format), width,
                                         height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
        // A negative stride from the last row writes the picture bottom-up.
        uint8_t* rows[1] = {buffer.data() + static_cast<size_t>(layout.stride) * static_cast<size_t>(height - 1)};
        // With height 3 and stride 32, the picture's rows from the top land at bytes 64, 32 and 0.
        const int strides[1] = {-layout.stride};
        sws_scale(in.scaler, in.frame->data, in.frame->linesize, 0, height, rows, strides);
        DecodedFrame decoded;
        decoded.start = av_rescale_q(in.frame->best_effort_timestamp, stream->time_base, kHundredNanoseconds);
        decoded.key = in.frame->key_frame != 0;
        auto view = FrameView::Of(buffer.data(), buffer.size(), layout);
        // A frame without a readable barcode is kept with -1, so the list still has one entry per
        // decoded frame.
        decoded.barcode = view ? ReadBarcode(*view).value_or(-1) : -1;
        file.frames.push_back(decoded);
    }
}

}  // namespace

std::optional<DecodedFile> DecodeWmv(const std::string& path) {
    Input in;
    // The prefix makes FFmpeg take the path as a local file, even if it contains a colon that
    // would look like a protocol.
    if (avformat_open_input(&in.format, ("file:" + path).c_str(), nullptr, nullptr) < 0) return std::nullopt;
    if (avformat_find_stream_info(in.format, nullptr) < 0) return std::nullopt;
    DecodedFile file;
    int videoIndex = av_find_best_stream(in.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    int audioIndex = av_find_best_stream(in.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audioIndex >= 0) {
        const AVCodecParameters* audio = in.format->streams[audioIndex]->codecpar;
        file.audioCodec = avcodec_get_name(audio->codec_id);
        file.sampleRate = audio->sample_rate;
        file.channels = audio->ch_layout.nb_channels;
    }
    // Null for a file without video, which still returns its audio details.
    const AVStream* videoStream = videoIndex >= 0 ? in.format->streams[videoIndex] : nullptr;
    if (videoStream) {
        const AVCodec* codec = avcodec_find_decoder(videoStream->codecpar->codec_id);
        in.video = avcodec_alloc_context3(codec);
        if (!codec || avcodec_parameters_to_context(in.video, videoStream->codecpar) < 0 ||
            avcodec_open2(in.video, codec, nullptr) < 0) {
            return std::nullopt;
        }
        file.videoCodec = avcodec_get_name(videoStream->codecpar->codec_id);
        file.width = videoStream->codecpar->width;
        file.height = videoStream->codecpar->height;
    }
    std::vector<uint8_t> buffer;
    bool sawAudio = false;
    while (av_read_frame(in.format, in.packet) >= 0) {
        // Only the first audio packet counts, as it marks where the sound begins.
        if (in.packet->stream_index == audioIndex && !sawAudio) {
            sawAudio = true;
            file.audioStart = av_rescale_q(in.packet->pts, in.format->streams[audioIndex]->time_base, kHundredNanoseconds);
        }
        if (videoStream && in.packet->stream_index == videoIndex) {
            avcodec_send_packet(in.video, in.packet);
            Collect(in, videoStream, file, buffer);
        }
        // The packet is reused, so its data is released each time, whichever stream it came from.
        av_packet_unref(in.packet);
    }
    if (videoStream) {
        // A null packet tells the decoder that input has ended; without it, frames held back for
        // reordering or delay would be missing from the end.
        avcodec_send_packet(in.video, nullptr);
        Collect(in, videoStream, file, buffer);
    }
    return file;
}

}  // namespace karvo::media::testing
