// Decoding the chosen stream: packets in, frames out, damaged ones skipped; pictures
// converted (and flipped for bottom-up rows by a negative stride) straight into the
// caller's buffer; sound converted to interleaved 16-bit PCM and handed out in pieces.
extern "C" {
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cstring>

#include "ffmpeg/media_input_state.h"

namespace karvo::media {

namespace {

// Errors in a row after which a stream counts as ended rather than damaged.
constexpr int kMaxDecodeErrorsInRow = 1000;
// A sound frame longer than this is damage, not sound.
constexpr int kMaxAudioFrameSamples = 1 << 20;
// Sound frames this close (100 ns) to the end of the last one join it.
constexpr REFERENCE_TIME kSoundJoinTolerance = 10000;

// The next decoded frame of the chosen stream in state.frame.
HRESULT NextFrame(MediaInput::State& s) {
    int errors = 0;
    for (;;) {
        int rc = avcodec_receive_frame(s.codec, s.frame);
        if (rc == 0) return S_OK;
        if (rc == AVERROR_EOF) return S_FALSE;
        if (rc != AVERROR(EAGAIN)) {
            if (++errors > kMaxDecodeErrorsInRow) return S_FALSE;
            continue;
        }
        if (s.drained) return S_FALSE;
        rc = av_read_frame(s.format, s.packet);
        if (rc == AVERROR(EAGAIN)) return kInputNotReady;
        if (rc < 0) {
            // The end, or a file cut short: what the decoder still holds comes out first.
            avcodec_send_packet(s.codec, nullptr);
            s.drained = true;
            continue;
        }
        if (s.packet->stream_index != s.selected) {
            av_packet_unref(s.packet);
            continue;
        }
        rc = avcodec_send_packet(s.codec, s.packet);
        av_packet_unref(s.packet);
        if (rc < 0 && rc != AVERROR(EAGAIN) && ++errors > kMaxDecodeErrorsInRow) return S_FALSE;
    }
}

// The frame's start and stop in media time; a frame without a time (or with a damaged
// one) follows the last.
DecodedTimes TimesOf(MediaInput::State& s, REFERENCE_TIME defaultDuration) {
    const AVStream* stream = s.Selected();
    DecodedTimes times;
    times.start = s.MediaTime(s.frame->best_effort_timestamp, stream->time_base).value_or(s.lastStop);
    REFERENCE_TIME duration = 0;
    if (s.frame->pkt_duration > 0) duration = ToMediaTime(s.frame->pkt_duration, stream->time_base).value_or(0);
    // ASF leaves many packets without a duration: they last one frame of the stream.
    if (duration <= 0) duration = defaultDuration;
    times.stop = times.start + duration;
    times.key = s.frame->key_frame != 0 || s.frame->pict_type == AV_PICTURE_TYPE_I;
    return times;
}

bool ConvertPicture(MediaInput::State& s, const FrameView& out) {
    const AVFrame* frame = s.frame;
    if (frame->width <= 0 || frame->height <= 0 || frame->width > kMaxInputWidth || frame->height > kMaxInputHeight) {
        return false;
    }
    const AVPixelFormat target = out.BytesPerPixel() == 3 ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_BGR0;
    s.scaler = sws_getCachedContext(s.scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                    out.Width(), out.Height(), target, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!s.scaler) return false;
    // Picture row 0 first; for bottom-up rows that is the last row in memory, and the
    // negative stride walks up from it.
    uint8_t* rows[4] = {out.Row(0), nullptr, nullptr, nullptr};
    const int strides[4] = {out.BottomUp() ? -out.Stride() : out.Stride(), 0, 0, 0};
    return sws_scale(s.scaler, frame->data, frame->linesize, 0, frame->height, rows, strides) == out.Height();
}

// Converts state.frame into the sound buffer; false for a frame that does not match
// the stream the pin announced.
bool ConvertSound(MediaInput::State& s, const AudioStreamInfo& info) {
    AVFrame* frame = s.frame;
    if (frame->nb_samples <= 0 || frame->nb_samples > kMaxAudioFrameSamples) return false;
    if (frame->ch_layout.nb_channels != info.channels || frame->sample_rate != info.sampleRate) return false;
    if (!s.resampler || s.resamplerFormat != frame->format) {
        swr_free(&s.resampler);
        AVChannelLayout layout;
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            av_channel_layout_default(&layout, info.channels);
        } else if (av_channel_layout_copy(&layout, &frame->ch_layout) < 0) {
            return false;
        }
        int rc = swr_alloc_set_opts2(&s.resampler, &layout, AV_SAMPLE_FMT_S16, info.sampleRate, &layout,
                                     static_cast<AVSampleFormat>(frame->format), info.sampleRate, 0, nullptr);
        av_channel_layout_uninit(&layout);
        if (rc < 0 || swr_init(s.resampler) < 0) {
            swr_free(&s.resampler);
            return false;
        }
        s.resamplerFormat = frame->format;
    }
    const int room = swr_get_out_samples(s.resampler, frame->nb_samples);
    if (room <= 0) return false;
    const size_t needed = static_cast<size_t>(room) * static_cast<size_t>(info.channels);
    if (s.pcm.size() < needed) s.pcm.resize(needed);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(s.pcm.data())};
    const int converted =
        swr_convert(s.resampler, out, room, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (converted <= 0) return false;
    s.pcmFrames = converted;
    s.pcmRead = 0;
    return true;
}

}  // namespace

HRESULT MediaInput::ReadVideo(const FrameView& out, DecodedTimes* times) {
    State& s = *m_state;
    if (!times) return E_POINTER;
    if (s.selected < 0 || s.kind != StreamKind::Video) return E_UNEXPECTED;
    s.atStart = false;
    for (;;) {
        HRESULT hr = NextFrame(s);
        if (hr != S_OK) return hr;
        DecodedTimes decoded = TimesOf(s, s.video->frameDuration);
        // Frames before a seek's target are decoded (the pictures after them need them)
        // but never converted.
        const bool wanted = decoded.stop > s.dropBefore && ConvertPicture(s, out);
        av_frame_unref(s.frame);
        if (!wanted) continue;
        s.dropBefore = std::numeric_limits<REFERENCE_TIME>::min();
        s.lastStop = decoded.stop;
        *times = decoded;
        return S_OK;
    }
}

HRESULT MediaInput::ReadAudio(uint8_t* pcm, size_t capacity, size_t* written, DecodedTimes* times) {
    State& s = *m_state;
    if (!pcm || !written || !times) return E_POINTER;
    *written = 0;
    if (s.selected < 0 || s.kind != StreamKind::Audio) return E_UNEXPECTED;
    const AudioStreamInfo& info = *s.audio;
    const size_t frameBytes = 2 * static_cast<size_t>(info.channels);
    if (capacity < frameBytes) return E_INVALIDARG;
    s.atStart = false;
    while (s.pcmRead >= s.pcmFrames) {
        HRESULT hr = NextFrame(s);
        if (hr != S_OK) return hr;
        const DecodedTimes decoded = TimesOf(s, 0);
        const bool converted = ConvertSound(s, info);
        av_frame_unref(s.frame);
        if (!converted) continue;
        // Sound is continuous: a frame that starts where the last ended, give or take the
        // rounding of its time stamp, starts exactly there.
        s.pcmStart = std::llabs(decoded.start - s.lastStop) <= kSoundJoinTolerance ? s.lastStop : decoded.start;
        if (s.dropBefore > s.pcmStart) {
            // After a seek: the sound starts at the target, within this frame or a later one.
            const int64_t skip = av_rescale(s.dropBefore - s.pcmStart, info.sampleRate, 10000000);
            s.pcmRead = static_cast<int>(std::min<int64_t>(skip, s.pcmFrames));
        }
    }
    s.dropBefore = std::numeric_limits<REFERENCE_TIME>::min();
    const int count = static_cast<int>(std::min<size_t>(capacity / frameBytes, static_cast<size_t>(s.pcmFrames - s.pcmRead)));
    std::memcpy(pcm, s.pcm.data() + static_cast<size_t>(s.pcmRead) * static_cast<size_t>(info.channels),
                static_cast<size_t>(count) * frameBytes);
    times->start = s.pcmStart + av_rescale(s.pcmRead, 10000000, info.sampleRate);
    s.pcmRead += count;
    times->stop = s.pcmStart + av_rescale(s.pcmRead, 10000000, info.sampleRate);
    times->key = true;
    s.lastStop = times->stop;
    *written = static_cast<size_t>(count) * frameBytes;
    return S_OK;
}

}  // namespace karvo::media
