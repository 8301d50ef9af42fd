/*
 * Copies the compressed video frames of a media file into a new ASF file without decoding them.
 * The reader steps through the packets of the video stream and hands each out as a WmvSample with
 * its own copy of the bytes, its time, duration and key flag. The writer copies the codec
 * parameters from a reader, so the reader must be open before the writer is. Write then takes
 * samples in rising time order, and End completes the file.
 */
#include "karvo/media/wmv_sample_copy.h"

#include <algorithm>

#include "ffmpeg/ffmpeg_log.h"
#include "ffmpeg/media_input_state.h"
#include "karvo/text_codec.h"

namespace karvo::media {

namespace {
// A compressed frame larger than this is damage.
constexpr int kMaxCompressedFrameBytes = 16 << 20;
constexpr AVRational kAsfTimeBase{1, 1000};
}  // namespace

// ---- reader ----

struct WmvSampleReader::Impl {
    std::unique_ptr<MediaInput> input;
    int64_t firstTimestamp = AV_NOPTS_VALUE;   // of the stream's first packet, for rewinding

    MediaInput::State& State() { return input->Internals(); }

    // Checks for video before changing anything of its own, so when it fails the input held until
    // then stays in place and the new one is destroyed.
    HRESULT Take(std::unique_ptr<MediaInput> opened) {
        MediaInput::State& s = opened->Internals();
        if (s.videoIndex < 0) return MEDIA_E_NOT_FOUND;
        s.selected = s.videoIndex;
        s.kind = StreamKind::Video;
        s.Selected()->discard = AVDISCARD_DEFAULT;
        input = std::move(opened);
        return S_OK;
    }
};

WmvSampleReader::WmvSampleReader() : m_impl(std::make_unique<Impl>()) {}
WmvSampleReader::~WmvSampleReader() = default;

HRESULT WmvSampleReader::Open(const std::wstring& path) {
    // A fresh state drops the earlier file and its first timestamp. After a failed Open the reader
    // is empty: FrameDuration gives 0 and ReadNext gives E_UNEXPECTED.
    m_impl = std::make_unique<Impl>();
    std::unique_ptr<MediaInput> input;
    HRESULT hr = MediaInput::OpenFile(WideToUtf8(path), &input);
    if (FAILED(hr)) return hr;
    return m_impl->Take(std::move(input));
}

REFERENCE_TIME WmvSampleReader::FrameDuration() const {
    return m_impl->input ? m_impl->input->Video()->frameDuration : 0;
}

HRESULT WmvSampleReader::ReadNext(WmvSample* sample) {
    if (!sample) return E_POINTER;
    if (!m_impl->input) return E_UNEXPECTED;
    MediaInput::State& s = m_impl->State();
    const AVStream* stream = s.Selected();
    for (;;) {
        int rc = av_read_frame(s.format, s.packet);
        if (rc < 0) return S_FALSE;   // the end, or a file cut short
        AVPacket* packet = s.packet;
        const bool wanted = packet->stream_index == s.selected && packet->size > 0 && packet->size <= kMaxCompressedFrameBytes;
        // Packets may carry only a decoding time, which then stands in for the presentation time.
        const int64_t timestamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        const std::optional<REFERENCE_TIME> time = s.MediaTime(timestamp, stream->time_base);
        if (!wanted || !time) {
            // The same packet object serves each read, so its data must be released before the
            // next one, on this path as on the successful one.
            av_packet_unref(packet);
            continue;
        }
        // Kept in the stream's own time base, the unit av_seek_frame expects when it is given a
        // stream index. Set once, so it also outlasts a reopening in Rewind.
        if (m_impl->firstTimestamp == AV_NOPTS_VALUE) m_impl->firstTimestamp = timestamp;
        sample->bytes.assign(packet->data, packet->data + packet->size);
        sample->time = *time;
        sample->duration = packet->duration > 0 ? ToMediaTime(packet->duration, stream->time_base).value_or(0) : 0;
        // ASF leaves many packets without a duration: they last one frame.
        if (sample->duration <= 0) sample->duration = FrameDuration();
        sample->key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
        av_packet_unref(packet);
        return S_OK;
    }
}

HRESULT WmvSampleReader::Rewind() {
    if (!m_impl->input) return E_UNEXPECTED;
    MediaInput::State& s = m_impl->State();
    if (m_impl->firstTimestamp == AV_NOPTS_VALUE) return S_OK;   // nothing read yet
    // The backward flag asks for a key frame at or before the first timestamp, so decoding can
    // start from what is read next.
    if (av_seek_frame(s.format, s.selected, m_impl->firstTimestamp, AVSEEK_FLAG_BACKWARD) >= 0) return S_OK;
    // A file the demuxer cannot seek in is read again from its start.
    std::unique_ptr<MediaInput> again;
    HRESULT hr = m_impl->input->Reopen(&again);
    if (FAILED(hr)) return hr;
    return m_impl->Take(std::move(again));
}

// ---- writer ----

struct WmvSampleWriter::Impl {
    AVFormatContext* format = nullptr;
    AVStream* stream = nullptr;
    AVPacket* packet = av_packet_alloc();
    // The lowest value, so that a first sample at zero or at a negative time passes the check in
    // Write.
    int64_t lastPts = INT64_MIN;
    bool open = false;

    // Also cleans up after an Open that failed halfway. The file is closed separately, as
    // avformat_free_context does not do it; after End pb is null and the close is skipped.
    ~Impl() {
        av_packet_free(&packet);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

WmvSampleWriter::WmvSampleWriter() : m_impl(std::make_unique<Impl>()) {}

WmvSampleWriter::~WmvSampleWriter() {
    // The result is lost here: a caller who must know that the file was completed calls End
    // itself.
    if (m_impl->open) End();
}

HRESULT WmvSampleWriter::Open(const std::wstring& path, const WmvSampleReader& source) {
    // The format stays set after End and after most failures of Open, so a writer serves for one
    // file only.
    if (m_impl->open || m_impl->format) return E_UNEXPECTED;
    if (!source.m_impl->input || !m_impl->packet) return E_UNEXPECTED;
    QuietFfmpegLog();
    const MediaInput::State& from = source.m_impl->input->Internals();
    Impl& m = *m_impl;
    if (avformat_alloc_output_context2(&m.format, nullptr, "asf", nullptr) < 0 || !m.format) return MEDIA_E_ENCODER;
    m.stream = avformat_new_stream(m.format, nullptr);
    if (!m.stream) return E_OUTOFMEMORY;
    if (avcodec_parameters_copy(m.stream->codecpar, from.Selected()->codecpar) < 0) return E_OUTOFMEMORY;
    // Only a wish: avformat_write_header may choose another time base, which is why Write converts
    // with the stream's value and not with this constant.
    m.stream->time_base = kAsfTimeBase;
    m.stream->avg_frame_rate = from.Selected()->avg_frame_rate;
    m.format->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;
    // "file:" so that no part of the name is read as another protocol.
    if (avio_open(&m.format->pb, ("file:" + WideToUtf8(path)).c_str(), AVIO_FLAG_WRITE) < 0) return MEDIA_E_FILE_ERROR;
    if (avformat_write_header(m.format, nullptr) < 0) return MEDIA_E_FILE_ERROR;
    m.open = true;
    return S_OK;
}

HRESULT WmvSampleWriter::Write(const WmvSample& sample, REFERENCE_TIME time) {
    Impl& m = *m_impl;
    if (!m.open) return MEDIA_E_WRONG_STATE;
    if (sample.bytes.empty() || sample.bytes.size() > static_cast<size_t>(kMaxCompressedFrameBytes)) return E_INVALIDARG;
    // In a time base of 1/1000, a time of 333667 becomes 33. Times 0 and 4000 both become 0, so
    // the second sample is dropped with S_FALSE.
    const int64_t pts = av_rescale_q_rnd(time, kMediaTimeBase, m.stream->time_base, AV_ROUND_NEAR_INF);
    if (pts <= m.lastPts) return S_FALSE;
    if (av_new_packet(m.packet, static_cast<int>(sample.bytes.size())) < 0) return E_OUTOFMEMORY;
    std::copy(sample.bytes.begin(), sample.bytes.end(), m.packet->data);
    m.packet->stream_index = m.stream->index;
    m.packet->pts = pts;
    m.packet->dts = pts;
    // A short duration may round to 0; it is raised to one tick.
    m.packet->duration = std::max<int64_t>(1, av_rescale_q(sample.duration, kMediaTimeBase, m.stream->time_base));
    m.packet->flags = sample.key ? AV_PKT_FLAG_KEY : 0;
    // One stream: nothing to interleave.
    const int rc = av_write_frame(m.format, m.packet);
    // av_write_frame leaves the packet with its caller, so it is released whether or not the write
    // worked.
    av_packet_unref(m.packet);
    if (rc < 0) return MEDIA_E_FILE_ERROR;
    m.lastPts = pts;
    return S_OK;
}

HRESULT WmvSampleWriter::End() {
    Impl& m = *m_impl;
    if (!m.open) return S_OK;
    // Cleared first, so that a second End, or the destructor, does not write the trailer again
    // even if this attempt fails.
    m.open = false;
    HRESULT result = av_write_trailer(m.format) < 0 ? MEDIA_E_FILE_ERROR : S_OK;
    // Closing flushes what is still buffered, so it can fail after a good trailer. The file is
    // closed in either case.
    if (avio_closep(&m.format->pb) < 0 && SUCCEEDED(result)) result = MEDIA_E_FILE_ERROR;
    return result;
}

}  // namespace karvo::media
