// Opening a media file or device as outside input: our own descriptor read through a
// custom I/O context (so nothing blocks on a pipe or device, and a name is never a URL),
// a container and codec whitelist, nested opens limited to files, and caps on the
// picture size, channels and rate before any stream is offered.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavutil/dict.h>
}

#include <algorithm>
#include <mutex>

#include "ffmpeg/ffmpeg_log.h"
#include "ffmpeg/media_input_state.h"
#include "graph/file_errors.h"
#include "karvo/outside_file.h"

namespace karvo::media {

namespace {

constexpr int kInputIoBufferBytes = 64 * 1024;
// Containers of the videos and sounds the programs open; playlists, concatenation
// scripts, stream descriptions and the like are left out, as they open further inputs.
constexpr const char* kAllowedContainers = "asf,wav,avi,mov,mp4,m4a,3gp,3g2,mj2,matroska,webm";
constexpr int kMaxStreams = 32;
// A frame lasts between these (100 ns), whatever the stream claims.
constexpr REFERENCE_TIME kShortestFrame = 20000;       // 500 frames a second
constexpr REFERENCE_TIME kLongestFrame = 100000000;    // 10 s
constexpr REFERENCE_TIME kDefaultFrame = 400000;       // 25 frames a second

constexpr AVCodecID kAllowedVideoCodecs[] = {
    AV_CODEC_ID_WMV1, AV_CODEC_ID_WMV2, AV_CODEC_ID_WMV3, AV_CODEC_ID_VC1, AV_CODEC_ID_MSMPEG4V1,
    AV_CODEC_ID_MSMPEG4V2, AV_CODEC_ID_MSMPEG4V3, AV_CODEC_ID_MPEG4, AV_CODEC_ID_H263, AV_CODEC_ID_H264,
    AV_CODEC_ID_HEVC, AV_CODEC_ID_MPEG1VIDEO, AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_MJPEG, AV_CODEC_ID_VP8,
    AV_CODEC_ID_VP9, AV_CODEC_ID_RAWVIDEO,
};
constexpr AVCodecID kAllowedAudioCodecs[] = {
    AV_CODEC_ID_PCM_S16LE, AV_CODEC_ID_PCM_S16BE, AV_CODEC_ID_PCM_U8, AV_CODEC_ID_PCM_S24LE, AV_CODEC_ID_PCM_S32LE,
    AV_CODEC_ID_PCM_F32LE, AV_CODEC_ID_PCM_ALAW, AV_CODEC_ID_PCM_MULAW, AV_CODEC_ID_ADPCM_MS, AV_CODEC_ID_ADPCM_IMA_WAV,
    AV_CODEC_ID_WMAV1, AV_CODEC_ID_WMAV2, AV_CODEC_ID_WMAPRO, AV_CODEC_ID_MP3, AV_CODEC_ID_AAC, AV_CODEC_ID_VORBIS,
    AV_CODEC_ID_OPUS, AV_CODEC_ID_FLAC,
};

template <size_t N>
bool IsAllowedCodec(const AVCodecID (&list)[N], AVCodecID id) {
    return std::find(std::begin(list), std::end(list), id) != std::end(list);
}

// The decoders of the allowed codecs by name, for the demuxer's own probing.
const std::string& AllowedDecoderNames() {
    static const std::string names = [] {
        std::string list;
        auto add = [&list](AVCodecID id) {
            if (const AVCodec* codec = avcodec_find_decoder(id)) list += std::string(list.empty() ? "" : ",") + codec->name;
        };
        for (AVCodecID id : kAllowedVideoCodecs) add(id);
        for (AVCodecID id : kAllowedAudioCodecs) add(id);
        return list;
    }();
    return names;
}

int ReadInputFile(void* opaque, uint8_t* buffer, int size) {
    auto* state = static_cast<MediaInput::State*>(opaque);
    ssize_t got;
    do {
        got = pread(state->fd, buffer, static_cast<size_t>(size), state->position);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return AVERROR(errno);
    if (got == 0) return AVERROR_EOF;
    state->position += got;
    return static_cast<int>(got);
}

int64_t SeekInputFile(void* opaque, int64_t offset, int whence) {
    auto* state = static_cast<MediaInput::State*>(opaque);
    struct stat info;
    if (whence & AVSEEK_SIZE) return fstat(state->fd, &info) == 0 ? info.st_size : AVERROR(errno);
    int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: break;
    case SEEK_CUR: base = state->position; break;
    case SEEK_END:
        if (fstat(state->fd, &info) != 0) return AVERROR(errno);
        base = info.st_size;
        break;
    default: return AVERROR(EINVAL);
    }
    if (offset > INT64_MAX - base || base + offset < 0) return AVERROR(EINVAL);
    state->position = base + offset;
    return state->position;
}

REFERENCE_TIME FrameDurationOf(const AVStream* stream) {
    AVRational rate = stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = stream->r_frame_rate;
    // Devices time their frames in frames: a time base of a plausible frame is one.
    const AVRational tick = stream->time_base;
    if ((rate.num <= 0 || rate.den <= 0) && tick.num > 0 && tick.den > 0 && av_cmp_q(tick, AVRational{1, 240}) >= 0 &&
        av_cmp_q(tick, AVRational{1, 1}) <= 0) {
        rate = av_inv_q(tick);
    }
    if (rate.num <= 0 || rate.den <= 0) return kDefaultFrame;
    return std::clamp<REFERENCE_TIME>(av_rescale(10000000, rate.den, rate.num), kShortestFrame, kLongestFrame);
}

REFERENCE_TIME DurationOf(const AVFormatContext* format, const AVStream* stream) {
    std::optional<REFERENCE_TIME> duration;
    if (stream->duration > 0) duration = ToMediaTime(stream->duration, stream->time_base);
    if (!duration && format->duration > 0) duration = ToMediaTime(format->duration, AV_TIME_BASE_Q);
    return duration && *duration > 0 ? *duration : 0;
}

// The first stream of each kind whose codec is allowed and whose size is within caps.
void ChooseStreams(MediaInput::State& state, bool videoOnly) {
    AVFormatContext* format = state.format;
    if (format->start_time > 0) state.startOffset = ToMediaTime(format->start_time, AV_TIME_BASE_Q).value_or(0);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream* stream = format->streams[i];
        const AVCodecParameters* par = stream->codecpar;
        stream->discard = AVDISCARD_ALL;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && state.videoIndex < 0) {
            if ((stream->disposition & AV_DISPOSITION_ATTACHED_PIC) || !IsAllowedCodec(kAllowedVideoCodecs, par->codec_id)) continue;
            if (par->width <= 0 || par->height <= 0 || par->width > kMaxInputWidth || par->height > kMaxInputHeight) continue;
            state.videoIndex = static_cast<int>(i);
            state.video = VideoStreamInfo{par->width, par->height, FrameDurationOf(stream), DurationOf(format, stream)};
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO && state.audioIndex < 0 && !videoOnly) {
            const int channels = par->ch_layout.nb_channels;
            if (!IsAllowedCodec(kAllowedAudioCodecs, par->codec_id)) continue;
            if (channels <= 0 || channels > kMaxInputChannels || par->sample_rate <= 0 || par->sample_rate > kMaxInputSampleRate) {
                continue;
            }
            state.audioIndex = static_cast<int>(i);
            state.audio = AudioStreamInfo{par->sample_rate, channels, DurationOf(format, stream)};
        }
    }
}

// Options for an open; what the open did not take is freed with it.
struct FormatOptions {
    FormatOptions() = default;
    FormatOptions(const FormatOptions&) = delete;
    FormatOptions& operator=(const FormatOptions&) = delete;
    ~FormatOptions() { av_dict_free(&dictionary); }
    AVDictionary* dictionary = nullptr;
};

}  // namespace

MediaInput::State::~State() {
    sws_freeContext(scaler);
    swr_free(&resampler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);   // with a custom I/O context the context is ours to free
    if (io) {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
    if (fd >= 0) close(fd);
}

MediaInput::MediaInput(std::unique_ptr<State> state) : m_state(std::move(state)) {}
MediaInput::~MediaInput() = default;

HRESULT MediaInput::Finish(std::unique_ptr<State> state, std::unique_ptr<MediaInput>* input) {
    state->packet = av_packet_alloc();
    state->frame = av_frame_alloc();
    if (!state->packet || !state->frame) return E_OUTOFMEMORY;
    input->reset(new MediaInput(std::move(state)));
    return S_OK;
}

HRESULT MediaInput::OpenFile(const std::string& utf8Path, std::unique_ptr<MediaInput>* input) {
    if (!input) return E_POINTER;
    input->reset();
    // A pipe without a writer cannot hold the open; the type is checked on the
    // descriptor, so a name swapped after the check changes nothing.
    karvo::OutsideFile file = karvo::OutsideFile::Open(utf8Path, karvo::kAnyFileSize);
    if (file.Status() == karvo::OutsideFileStatus::NotAFile) return MEDIA_E_UNKNOWN_FILE_TYPE;
    if (!file.IsOpen()) return HresultFromErrno(file.SystemError());
    return OpenDescriptor(file.Release(), input);
}

HRESULT MediaInput::OpenDescriptor(int fd, std::unique_ptr<MediaInput>* input) {
    if (!input) {
        close(fd);
        return E_POINTER;
    }
    input->reset();
    QuietFfmpegLog();
    auto state = std::make_unique<State>();
    state->fd = fd;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return MEDIA_E_UNKNOWN_FILE_TYPE;

    auto* buffer = static_cast<uint8_t*>(av_malloc(kInputIoBufferBytes));
    if (!buffer) return E_OUTOFMEMORY;
    state->io = avio_alloc_context(buffer, kInputIoBufferBytes, 0, state.get(), &ReadInputFile, nullptr, &SeekInputFile);
    if (!state->io) {
        av_free(buffer);
        return E_OUTOFMEMORY;
    }
    state->format = avformat_alloc_context();
    if (!state->format) return E_OUTOFMEMORY;
    state->format->pb = state->io;
    state->format->flags |= AVFMT_FLAG_CUSTOM_IO;

    FormatOptions options;
    av_dict_set(&options.dictionary, "format_whitelist", kAllowedContainers, 0);
    av_dict_set(&options.dictionary, "protocol_whitelist", "file", 0);   // for any file a container itself opens
    av_dict_set(&options.dictionary, "codec_whitelist", AllowedDecoderNames().c_str(), 0);
    av_dict_set_int(&options.dictionary, "max_streams", kMaxStreams, 0);
    int rc = avformat_open_input(&state->format, "", nullptr, &options.dictionary);
    if (rc < 0) {
        state->format = nullptr;   // freed by the failed open
        return MEDIA_E_UNKNOWN_FILE_TYPE;
    }
    if (avformat_find_stream_info(state->format, nullptr) < 0) return MEDIA_E_UNKNOWN_FILE_TYPE;
    ChooseStreams(*state, false);
    if (!state->video && !state->audio) return MEDIA_E_UNKNOWN_FILE_TYPE;
    return Finish(std::move(state), input);
}

HRESULT MediaInput::Reopen(std::unique_ptr<MediaInput>* input) const {
    if (!input) return E_POINTER;
    if (m_state->device || m_state->fd < 0) return E_NOTIMPL;
    int fd = fcntl(m_state->fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return HresultFromErrno(errno);
    return OpenDescriptor(fd, input);
}

HRESULT MediaInput::OpenDevice(const char* formatName, const std::string& url, const InputOptions& options,
                               std::unique_ptr<MediaInput>* input) {
    if (!input || !formatName) return E_POINTER;
    input->reset();
    QuietFfmpegLog();
    static std::once_flag registered;
    std::call_once(registered, [] { avdevice_register_all(); });
    const AVInputFormat* device = av_find_input_format(formatName);
    if (!device) return MEDIA_E_CANNOT_CONNECT;
    auto state = std::make_unique<State>();
    state->device = true;
    state->format = avformat_alloc_context();
    if (!state->format) return E_OUTOFMEMORY;
    // A device that has no frame yet answers at once, so a stop is never held up by it.
    state->format->flags |= AVFMT_FLAG_NONBLOCK;
    FormatOptions dictionary;
    for (const auto& [key, value] : options) av_dict_set(&dictionary.dictionary, key.c_str(), value.c_str(), 0);
    if (avformat_open_input(&state->format, url.c_str(), device, &dictionary.dictionary) < 0) {
        state->format = nullptr;
        return MEDIA_E_CANNOT_CONNECT;
    }
    ChooseStreams(*state, true);
    if (!state->video) return MEDIA_E_CANNOT_CONNECT;
    return Finish(std::move(state), input);
}

const std::optional<VideoStreamInfo>& MediaInput::Video() const { return m_state->video; }
const std::optional<AudioStreamInfo>& MediaInput::Audio() const { return m_state->audio; }
bool MediaInput::AtStart() const { return m_state->atStart; }

HRESULT MediaInput::Select(StreamKind kind) {
    State& s = *m_state;
    const int index = kind == StreamKind::Video ? s.videoIndex : s.audioIndex;
    if (index < 0) return MEDIA_E_NOT_FOUND;
    if (s.selected == index) return S_OK;
    if (s.selected >= 0) return E_UNEXPECTED;   // one stream per input
    s.selected = index;
    s.kind = kind;
    s.Selected()->discard = AVDISCARD_DEFAULT;
    return OpenDecoder(s);
}

HRESULT OpenDecoder(MediaInput::State& s) {
    const AVStream* stream = s.Selected();
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) return MEDIA_E_UNKNOWN_FILE_TYPE;
    s.codec = avcodec_alloc_context3(decoder);
    if (!s.codec) return E_OUTOFMEMORY;
    if (avcodec_parameters_to_context(s.codec, stream->codecpar) < 0) return MEDIA_E_UNKNOWN_FILE_TYPE;
    s.codec->pkt_timebase = stream->time_base;
    // One thread: the streaming thread decodes, and frames come out in the order sent.
    s.codec->thread_count = 1;
    s.codec->max_pixels = int64_t{kMaxInputWidth} * kMaxInputHeight;
    if (avcodec_open2(s.codec, decoder, nullptr) < 0) return MEDIA_E_UNKNOWN_FILE_TYPE;
    return S_OK;
}

HRESULT MediaInput::Seek(REFERENCE_TIME target) {
    State& s = *m_state;
    if (s.device) return E_NOTIMPL;
    if (s.selected < 0) return E_UNEXPECTED;
    target = std::clamp<REFERENCE_TIME>(target, 0, kMediaTimeLimit);
    AVStream* stream = s.Selected();
    const int64_t timestamp = av_rescale_q(target + s.startOffset, kMediaTimeBase, stream->time_base);
    int rc = av_seek_frame(s.format, s.selected, timestamp, AVSEEK_FLAG_BACKWARD);
    if (rc < 0) rc = avformat_seek_file(s.format, s.selected, INT64_MIN, timestamp, timestamp, 0);
    if (rc < 0) return MEDIA_E_FILE_ERROR;
    avcodec_flush_buffers(s.codec);
    s.drained = false;
    s.atStart = false;
    s.dropBefore = target;
    s.lastStop = target;
    s.pcmFrames = 0;
    s.pcmRead = 0;
    return S_OK;
}

}  // namespace karvo::media
