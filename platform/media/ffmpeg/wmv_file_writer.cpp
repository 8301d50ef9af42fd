#include "ffmpeg/wmv_file_writer.h"

#include "ffmpeg/ffmpeg_log.h"
#include "ffmpeg/stage_thread.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>

namespace karvo::media {

namespace {

constexpr AVRational kHundredNanoseconds{1, 10000000};
// Pictures waiting for each stage of the video (conversion, encoding): enough to ride out
// an uneven frame or two, few enough that the caller never runs far ahead.
constexpr int kQueuedPictures = 3;

HRESULT FileError(int) { return MEDIA_E_FILE_ERROR; }

}  // namespace

// Named, as the writer's state (declared in its header) holds them.
namespace writer_detail {

struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct SwsDeleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct SwrDeleter {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct FifoDeleter {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};

}  // namespace writer_detail

using namespace writer_detail;

// A picture as the caller handed it, copied top row first without row padding: its
// sample goes back upstream at once.
struct WmvFileWriter::PictureCopy {
    std::vector<uint8_t> bytes;
    int64_t pts = 0;
};

// A picture converted for the encoder.
struct WmvFileWriter::EncoderFrame {
    std::unique_ptr<AVFrame, FrameDeleter> frame;
};

struct WmvFileWriter::Impl {
    struct Stream {
        WmStreamInfo info;
        bool video = true;
        RgbLayout input;               // video
        int inputRate = 0;             // audio
        int inputChannels = 0;         // audio
        AVStream* avStream = nullptr;
        std::unique_ptr<AVCodecContext, CodecContextDeleter> codec;
        std::unique_ptr<AVFrame, FrameDeleter> frame;   // audio: the encoder's input
        std::unique_ptr<AVPacket, PacketDeleter> packet;
        std::unique_ptr<SwsContext, SwsDeleter> scaler;
        std::unique_ptr<SwrContext, SwrDeleter> resampler;
        std::unique_ptr<AVAudioFifo, FifoDeleter> fifo;
        std::vector<float> planes[2];  // resampler output, kept between calls
        AVRational timeBase{0, 1};     // the encoder's, kept for the caller's thread
        // Video: the conversion's thread (the scaler is its own) and the encoder's (the
        // codec, the packet and the muxing of the stream are its own once the file is open).
        std::unique_ptr<StageThread<PictureCopy>> converter;
        std::unique_ptr<StageThread<EncoderFrame>> encoder;
        int64_t lastPts = INT64_MIN;   // video: the last frame slot written
        int64_t nextPts = 0;           // audio: the next sample, in output samples
        bool started = false;
        bool ended = false;
        std::mutex lock;               // one caller at a time per stream
    };

    std::vector<std::unique_ptr<Stream>> streams;
    AVFormatContext* format = nullptr;
    std::mutex muxLock;
    bool open = false;                 // guarded by muxLock
    HRESULT failure = S_OK;            // guarded by muxLock: the first write failure
    int64_t submittedBytes = 0;        // guarded by muxLock
    int64_t headerBytes = 0;

    ~Impl() {
        // The video stages mux into the format: they end first, in their order.
        for (auto& s : streams) {
            s->converter.reset();
            s->encoder.reset();
        }
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    HRESULT OpenVideo(Stream& s);
    HRESULT StartVideoStages(Stream& s);
    HRESULT Convert(Stream& s, const PictureCopy& picture);
    HRESULT OpenAudio(Stream& s);
    HRESULT Drain(Stream& s);
    HRESULT SendFrame(Stream& s, AVFrame* frame);
    HRESULT WriteAudioFrames(Stream& s, bool flush);
};

WmvFileWriter::WmvFileWriter() : m_impl(std::make_unique<Impl>()) {
    QuietFfmpegLog();
}

WmvFileWriter::~WmvFileWriter() {
    if (IsOpen()) Finish();
}

bool WmvFileWriter::IsOpen() const {
    std::lock_guard<std::mutex> lock(m_impl->muxLock);
    return m_impl->open;
}

int WmvFileWriter::AddVideo(const WmStreamInfo& stream, const RgbLayout& input) {
    if (m_impl->format) return -1;
    auto s = std::make_unique<Impl::Stream>();
    s->info = stream;
    s->video = true;
    s->input = input;
    m_impl->streams.push_back(std::move(s));
    return static_cast<int>(m_impl->streams.size() - 1);
}

int WmvFileWriter::AddAudio(const WmStreamInfo& stream, int inputRate, int inputChannels) {
    if (m_impl->format || inputRate <= 0 || inputChannels <= 0 || inputChannels > 8) return -1;
    auto s = std::make_unique<Impl::Stream>();
    s->info = stream;
    s->video = false;
    s->inputRate = inputRate;
    s->inputChannels = inputChannels;
    m_impl->streams.push_back(std::move(s));
    return static_cast<int>(m_impl->streams.size() - 1);
}

HRESULT WmvFileWriter::Impl::OpenVideo(Stream& s) {
    const AVCodec* codec = avcodec_find_encoder(s.info.subtype == MEDIASUBTYPE_WMV1 ? AV_CODEC_ID_WMV1 : AV_CODEC_ID_WMV2);
    if (!codec) return MEDIA_E_ENCODER;
    s.codec.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = s.codec.get();
    c->width = s.info.width;
    c->height = s.info.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->bit_rate = s.info.bitRate;
    // The rate control works per frame of the time base: it must be the frame rate,
    // not milliseconds (which made 5 Mbit/s of a 1 Mbit/s profile).
    av_reduce(&c->time_base.num, &c->time_base.den, s.info.frameDuration, 10000000, 65535);
    c->framerate = av_inv_q(c->time_base);
    c->gop_size = static_cast<int>(std::max<int64_t>(1, s.info.keyFrameSpacing / s.info.frameDuration));
    c->max_b_frames = 0;
    if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(c, codec, nullptr) < 0) return MEDIA_E_ENCODER;

    AVPixelFormat from = s.input.bytesPerPixel == 3 ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_BGR0;
    s.scaler.reset(sws_getContext(s.input.width, s.input.height, from, c->width, c->height, c->pix_fmt, SWS_BILINEAR,
                                  nullptr, nullptr, nullptr));
    return s.scaler ? S_OK : MEDIA_E_ENCODER;
}

HRESULT WmvFileWriter::Impl::OpenAudio(Stream& s) {
    const AVCodec* codec =
        avcodec_find_encoder(s.info.subtype == MEDIASUBTYPE_WMAudioV1 ? AV_CODEC_ID_WMAV1 : AV_CODEC_ID_WMAV2);
    if (!codec) return MEDIA_E_ENCODER;
    s.codec.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = s.codec.get();
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = s.info.sampleRate;
    av_channel_layout_default(&c->ch_layout, s.info.channels);
    c->bit_rate = s.info.bitRate;
    c->time_base = AVRational{1, c->sample_rate};
    if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(c, codec, nullptr) < 0 || c->frame_size <= 0) return MEDIA_E_ENCODER;

    AVChannelLayout inputLayout;
    av_channel_layout_default(&inputLayout, s.inputChannels);
    SwrContext* resampler = nullptr;
    int rc = swr_alloc_set_opts2(&resampler, &c->ch_layout, AV_SAMPLE_FMT_FLTP, c->sample_rate, &inputLayout,
                                 AV_SAMPLE_FMT_S16, s.inputRate, 0, nullptr);
    av_channel_layout_uninit(&inputLayout);
    s.resampler.reset(resampler);
    if (rc < 0 || swr_init(resampler) < 0) return MEDIA_E_ENCODER;
    s.fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, s.info.channels, c->frame_size * 4));
    s.frame.reset(av_frame_alloc());
    s.frame->format = AV_SAMPLE_FMT_FLTP;
    s.frame->nb_samples = c->frame_size;
    av_channel_layout_copy(&s.frame->ch_layout, &c->ch_layout);
    s.frame->sample_rate = c->sample_rate;
    if (!s.fifo || av_frame_get_buffer(s.frame.get(), 0) < 0) return E_OUTOFMEMORY;
    return S_OK;
}

HRESULT WmvFileWriter::Open(const std::string& utf8Path) {
    Impl& m = *m_impl;
    if (m.format || m.streams.empty()) return E_UNEXPECTED;
    if (avformat_alloc_output_context2(&m.format, nullptr, "asf", nullptr) < 0 || !m.format) return MEDIA_E_ENCODER;
    for (auto& s : m.streams) {
        HRESULT hr = s->video ? m.OpenVideo(*s) : m.OpenAudio(*s);
        if (FAILED(hr)) return hr;
        s->packet.reset(av_packet_alloc());
        s->avStream = avformat_new_stream(m.format, nullptr);
        if (!s->avStream || !s->packet) return E_OUTOFMEMORY;
        if (avcodec_parameters_from_context(s->avStream->codecpar, s->codec.get()) < 0) return MEDIA_E_ENCODER;
        s->avStream->time_base = s->codec->time_base;
        s->timeBase = s->codec->time_base;
    }
    // wmav2 starts 2048 samples early; shifting every stream to hide that made the
    // video 46 ms late, so negative times stay.
    m.format->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;
    // "file:" so that no part of the name is read as another protocol.
    if (avio_open(&m.format->pb, ("file:" + utf8Path).c_str(), AVIO_FLAG_WRITE) < 0) return MEDIA_E_FILE_ERROR;
    if (avformat_write_header(m.format, nullptr) < 0) return MEDIA_E_FILE_ERROR;
    m.headerBytes = avio_tell(m.format->pb);
    for (auto& s : m.streams) {
        HRESULT hr = s->video ? m.StartVideoStages(*s) : S_OK;
        if (FAILED(hr)) return hr;
    }
    std::lock_guard<std::mutex> lock(m.muxLock);
    m.open = true;
    return S_OK;
}

HRESULT WmvFileWriter::Impl::StartVideoStages(Stream& s) {
    std::vector<std::unique_ptr<EncoderFrame>> frames;
    for (int i = 0; i < kQueuedPictures; ++i) {
        auto frame = std::make_unique<EncoderFrame>();
        frame->frame.reset(av_frame_alloc());
        if (!frame->frame) return E_OUTOFMEMORY;
        frame->frame->format = s.codec->pix_fmt;
        frame->frame->width = s.codec->width;
        frame->frame->height = s.codec->height;
        if (av_frame_get_buffer(frame->frame.get(), 0) < 0) return E_OUTOFMEMORY;
        frames.push_back(std::move(frame));
    }
    std::vector<std::unique_ptr<PictureCopy>> copies;
    for (int i = 0; i < kQueuedPictures; ++i) {
        copies.push_back(std::make_unique<PictureCopy>());
        copies.back()->bytes.resize(static_cast<size_t>(s.input.width) * s.input.bytesPerPixel * s.input.height);
    }
    s.encoder = std::make_unique<StageThread<EncoderFrame>>();
    HRESULT hr = s.encoder->Start(std::move(frames), [this, &s](EncoderFrame* item) {
        return SendFrame(s, item ? item->frame.get() : nullptr);
    });
    if (FAILED(hr)) return hr;
    s.converter = std::make_unique<StageThread<PictureCopy>>();
    return s.converter->Start(std::move(copies), [this, &s](PictureCopy* picture) {
        return picture ? Convert(s, *picture) : S_OK;
    });
}

// On the conversion's thread: into a frame of the encoder's, then queued for it.
HRESULT WmvFileWriter::Impl::Convert(Stream& s, const PictureCopy& picture) {
    EncoderFrame* item = nullptr;
    HRESULT hr = s.encoder->TakeFree(&item);
    if (FAILED(hr)) return hr;
    AVFrame* frame = item->frame.get();
    // The encoder may still hold a reference to the picture it last had from this frame.
    if (av_frame_make_writable(frame) < 0) {
        s.encoder->GiveBack(item);
        return E_OUTOFMEMORY;
    }
    const uint8_t* source[1] = {picture.bytes.data()};
    const int stride[1] = {s.input.width * s.input.bytesPerPixel};
    sws_scale(s.scaler.get(), source, stride, 0, s.input.height, frame->data, frame->linesize);
    frame->pts = picture.pts;
    s.encoder->Queue(item);
    return S_OK;
}

HRESULT WmvFileWriter::Impl::Drain(Stream& s) {
    for (;;) {
        int rc = avcodec_receive_packet(s.codec.get(), s.packet.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return S_OK;
        if (rc < 0) return MEDIA_E_ENCODER;
        s.packet->stream_index = s.avStream->index;
        av_packet_rescale_ts(s.packet.get(), s.codec->time_base, s.avStream->time_base);
        std::lock_guard<std::mutex> lock(muxLock);
        if (FAILED(failure)) {
            av_packet_unref(s.packet.get());
            return failure;
        }
        submittedBytes += s.packet->size;
        rc = av_interleaved_write_frame(format, s.packet.get());   // takes the packet
        if (rc < 0) {
            failure = FileError(rc);
            return failure;
        }
        // Packets wait in the muxer until every stream has caught up with them.
        if (submittedBytes - (avio_tell(format->pb) - headerBytes) > kMaxQueuedMuxBytes) {
            failure = MEDIA_E_FILE_ERROR;
            return failure;
        }
    }
}

HRESULT WmvFileWriter::Impl::SendFrame(Stream& s, AVFrame* frame) {
    int rc = avcodec_send_frame(s.codec.get(), frame);
    if (rc < 0 && rc != AVERROR_EOF) return MEDIA_E_ENCODER;
    return Drain(s);
}

HRESULT WmvFileWriter::WriteVideo(int index, const FrameView& input, REFERENCE_TIME start) {
    if (index < 0 || index >= static_cast<int>(m_impl->streams.size())) return E_INVALIDARG;
    Impl::Stream& s = *m_impl->streams[static_cast<size_t>(index)];
    std::lock_guard<std::mutex> lock(s.lock);
    if (!s.video || s.ended || !IsOpen()) return MEDIA_E_WRONG_STATE;
    if (input.Width() != s.input.width || input.Height() != s.input.height || input.BytesPerPixel() != s.input.bytesPerPixel) {
        return E_INVALIDARG;
    }
    const int64_t pts = av_rescale_q_rnd(start, kHundredNanoseconds, s.timeBase, AV_ROUND_NEAR_INF);
    if (pts <= s.lastPts) return S_FALSE;
    // Copied here, converted and encoded on the stream's own threads; a failure of either
    // or of the file shows at the next frame (and at the end).
    PictureCopy* picture = nullptr;
    HRESULT hr = s.converter->TakeFree(&picture);
    if (FAILED(hr)) return hr;
    const size_t rowBytes = static_cast<size_t>(input.Width()) * input.BytesPerPixel();
    for (int y = 0; y < input.Height(); ++y) std::memcpy(picture->bytes.data() + y * rowBytes, input.Row(y), rowBytes);
    picture->pts = pts;
    s.lastPts = pts;
    s.converter->Queue(picture);
    return S_OK;
}

HRESULT WmvFileWriter::Impl::WriteAudioFrames(Stream& s, bool flush) {
    const int frameSize = s.codec->frame_size;
    while (av_audio_fifo_size(s.fifo.get()) >= frameSize || (flush && av_audio_fifo_size(s.fifo.get()) > 0)) {
        if (av_frame_make_writable(s.frame.get()) < 0) return E_OUTOFMEMORY;
        int got = av_audio_fifo_read(s.fifo.get(), reinterpret_cast<void**>(s.frame->data), frameSize);
        if (got < frameSize) {
            // The last frame is padded with silence: the encoder takes whole frames only.
            for (int c = 0; c < s.info.channels; ++c) {
                std::fill_n(reinterpret_cast<float*>(s.frame->data[c]) + got, frameSize - got, 0.0f);
            }
        }
        s.frame->pts = s.nextPts;
        s.nextPts += frameSize;
        HRESULT hr = SendFrame(s, s.frame.get());
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT WmvFileWriter::WriteAudio(int index, const uint8_t* pcm, size_t bytes, REFERENCE_TIME start) {
    if (index < 0 || index >= static_cast<int>(m_impl->streams.size())) return E_INVALIDARG;
    Impl::Stream& s = *m_impl->streams[static_cast<size_t>(index)];
    std::lock_guard<std::mutex> lock(s.lock);
    if (s.video || s.ended || !IsOpen()) return MEDIA_E_WRONG_STATE;
    if (!s.started) {
        s.nextPts = av_rescale_q(start, kHundredNanoseconds, AVRational{1, s.codec->sample_rate});
        s.started = true;
    }
    const int inFrames = static_cast<int>(bytes / (2 * static_cast<size_t>(s.inputChannels)));
    if (inFrames <= 0) return S_OK;
    const int outFrames = swr_get_out_samples(s.resampler.get(), inFrames);
    if (outFrames < 0) return MEDIA_E_ENCODER;
    uint8_t* planes[2] = {nullptr, nullptr};
    for (int c = 0; c < s.info.channels; ++c) {
        // Grows to the largest input seen, then stays: no allocation in steady state.
        if (s.planes[c].size() < static_cast<size_t>(outFrames)) s.planes[c].resize(static_cast<size_t>(outFrames));
        planes[c] = reinterpret_cast<uint8_t*>(s.planes[c].data());
    }
    const uint8_t* in[1] = {pcm};
    int converted = swr_convert(s.resampler.get(), planes, outFrames, in, inFrames);
    if (converted < 0) return MEDIA_E_ENCODER;
    if (av_audio_fifo_write(s.fifo.get(), reinterpret_cast<void**>(planes), converted) < converted) return E_OUTOFMEMORY;
    return m_impl->WriteAudioFrames(s, false);
}

HRESULT WmvFileWriter::EndStream(int index) {
    if (index < 0 || index >= static_cast<int>(m_impl->streams.size())) return E_INVALIDARG;
    Impl::Stream& s = *m_impl->streams[static_cast<size_t>(index)];
    std::lock_guard<std::mutex> lock(s.lock);
    if (s.ended || !IsOpen()) return S_OK;
    s.ended = true;
    HRESULT hr = S_OK;
    if (!s.video && s.started) {
        // What the resampler still holds, then the partial last frame.
        for (int c = 0; c < s.info.channels; ++c) {
            if (s.planes[c].size() < 4096) s.planes[c].resize(4096);
        }
        uint8_t* planes[2] = {reinterpret_cast<uint8_t*>(s.planes[0].data()),
                              s.info.channels > 1 ? reinterpret_cast<uint8_t*>(s.planes[1].data()) : nullptr};
        int converted = swr_convert(s.resampler.get(), planes, 4096, nullptr, 0);
        if (converted > 0) av_audio_fifo_write(s.fifo.get(), reinterpret_cast<void**>(planes), converted);
        hr = m_impl->WriteAudioFrames(s, true);
    }
    if (s.video) {
        // What is queued goes through both stages, then the encoder drains on its thread.
        hr = s.converter->Finish();
        const HRESULT drained = s.encoder->Finish();
        return FAILED(hr) ? hr : drained;
    }
    HRESULT flushed = m_impl->SendFrame(s, nullptr);
    return FAILED(hr) ? hr : flushed;
}

HRESULT WmvFileWriter::Finish() {
    if (!IsOpen()) return S_OK;
    HRESULT result = S_OK;
    for (size_t i = 0; i < m_impl->streams.size(); ++i) {
        HRESULT hr = EndStream(static_cast<int>(i));
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    std::lock_guard<std::mutex> lock(m_impl->muxLock);
    if (av_write_trailer(m_impl->format) < 0 && SUCCEEDED(result)) result = MEDIA_E_FILE_ERROR;
    if (avio_closep(&m_impl->format->pb) < 0 && SUCCEEDED(result)) result = MEDIA_E_FILE_ERROR;
    m_impl->open = false;
    return FAILED(m_impl->failure) ? m_impl->failure : result;
}

}  // namespace karvo::media
