#include "source/file_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "graph/file_errors.h"
#include "karvo/outside_file.h"
#include "karvo/text_codec.h"

namespace karvo::media {

namespace {

constexpr long kFileVideoBuffers = 2;
constexpr long kFileAudioBuffers = 4;
constexpr int kFileAudioBufferMs = 100;

// Whether a reader opened after the probe holds the stream the pin announced: a file
// rewritten in place since may not, and its pictures or sound would be handed out in a
// layout the connection does not describe.
bool HoldsAnnouncedStream(const MediaInput& input, const std::optional<VideoStreamInfo>& video,
                          const std::optional<AudioStreamInfo>& audio) {
    if (video) return input.Video() && input.Video()->width == video->width && input.Video()->height == video->height;
    return input.Audio() && input.Audio()->sampleRate == audio->sampleRate && input.Audio()->channels == audio->channels;
}

}  // namespace

// ---- filter ----

FileSource::FileSource(int fd) : SourceFilter(L"File Source", nullptr, CLSID_FileSource), m_fd(fd) {}

FileSource::~FileSource() {
    // The pins' threads have ended (a filter is stopped before it goes); they own their readers.
    if (m_fd >= 0) close(m_fd);
}

HRESULT FileSource::Open(const wchar_t* path, IBaseFilter** filter) {
    if (!path || !filter) return E_POINTER;
    *filter = nullptr;
    // A pipe without a writer cannot hold the open; what it is gets checked on the
    // descriptor, so a name swapped afterwards changes nothing.
    karvo::OutsideFile file = karvo::OutsideFile::Open(WideToUtf8(path), karvo::kAnyFileSize);
    if (file.Status() == karvo::OutsideFileStatus::NotAFile) return MEDIA_E_UNKNOWN_FILE_TYPE;
    if (!file.IsOpen()) return HresultFromErrno(file.SystemError());
    const int fd = file.Release();
    const int probeFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (probeFd < 0) {
        HRESULT hr = HresultFromErrno(errno);
        close(fd);
        return hr;
    }
    std::unique_ptr<MediaInput> probe;
    HRESULT hr = MediaInput::OpenDescriptor(probeFd, &probe);
    if (FAILED(hr)) {
        close(fd);
        return hr;
    }
    const std::optional<VideoStreamInfo> video = probe->Video();
    const std::optional<AudioStreamInfo> audio = probe->Audio();
    FileSource* source = nullptr;
    try {
        source = new FileSource(fd);
    } catch (const std::bad_alloc&) {
        close(fd);
        return E_OUTOFMEMORY;
    }
    source->NonDelegatingAddRef();
    // The probe's reader has the stream headers read already: the first pin starts with it.
    if (video) new FileSourcePin(source, StreamKind::Video, video, audio, std::move(probe));
    if (audio) new FileSourcePin(source, StreamKind::Audio, video, audio, std::move(probe));
    *filter = source;
    return S_OK;
}

HRESULT FileSource::OpenReader(std::unique_ptr<MediaInput>* input) const {
    const int fd = fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return HresultFromErrno(errno);
    return MediaInput::OpenDescriptor(fd, input);
}

// ---- pin ----

FileSourcePin::FileSourcePin(FileSource* filter, StreamKind kind, const std::optional<VideoStreamInfo>& video,
                             const std::optional<AudioStreamInfo>& audio, std::unique_ptr<MediaInput> input)
    : SourceStreamPin(kind == StreamKind::Video ? L"Video" : L"Audio", filter, nullptr),
      SourceSeeking(&m_seekLock),
      m_source(filter),
      m_kind(kind),
      m_video(kind == StreamKind::Video ? video : std::nullopt),
      m_audio(kind == StreamKind::Audio ? audio : std::nullopt),
      m_input(std::move(input)) {
    const REFERENCE_TIME duration = m_video ? m_video->duration : m_audio->duration;
    m_rtDuration = duration > 0 ? duration : kMaxTime;
    m_rtStop = m_rtDuration;
}

HRESULT FileSourcePin::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (iid == IID_IMediaSeeking) return kvcom::GetInterface(static_cast<IMediaSeeking*>(this), object);
    return SourceStreamPin::NonDelegatingQueryInterface(iid, object);
}

HRESULT FileSourcePin::GetMediaTypeAt(int index, MediaType* type) {
    if (!type) return E_POINTER;
    if (m_video) {
        if (index < 0 || index > 1) return MEDIA_S_NO_MORE_ITEMS;
        *type = MakeRgbVideoType(m_video->width, m_video->height, index == 0 ? 24 : 32, m_video->frameDuration);
        return S_OK;
    }
    if (index != 0) return MEDIA_S_NO_MORE_ITEMS;
    *type = MakePcmAudioType(m_audio->sampleRate, m_audio->channels);
    return S_OK;
}

HRESULT FileSourcePin::CheckMediaType(const MediaType& type) {
    if (m_video) {
        // Either row order and either depth, at the file's size.
        std::optional<RgbLayout> layout = RgbLayoutOf(type);
        if (!type.IsVideo() || !layout || layout->width != m_video->width || layout->height != m_video->height) {
            return MEDIA_E_TYPE_NOT_ACCEPTED;
        }
        return S_OK;
    }
    return type == MakePcmAudioType(m_audio->sampleRate, m_audio->channels) ? S_OK : MEDIA_E_TYPE_NOT_ACCEPTED;
}

HRESULT FileSourcePin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
    if (m_video) {
        std::optional<RgbLayout> layout = RgbLayoutOf(CurrentMediaType());
        if (!layout) return E_FAIL;
        return SetBufferSizes(allocator, request, kFileVideoBuffers, static_cast<long>(layout->imageSize));
    }
    const long frameBytes = 2L * m_audio->channels;
    const long frames = std::max(1L, static_cast<long>(m_audio->sampleRate) * kFileAudioBufferMs / 1000);
    return SetBufferSizes(allocator, request, kFileAudioBuffers, frames * frameBytes);
}

HRESULT FileSourcePin::OnThreadCreate() {
    // No other thread touches the reader or the layout while this one streams.
    m_failure = S_OK;
    if (m_video) {
        std::optional<RgbLayout> layout = RgbLayoutOf(CurrentMediaType());
        if (!layout) return E_UNEXPECTED;
        m_layout = *layout;
    }
    if (!m_input) {
        HRESULT hr = m_source->OpenReader(&m_input);
        if (FAILED(hr)) return hr;
        if (!HoldsAnnouncedStream(*m_input, m_video, m_audio)) {
            m_input.reset();
            return MEDIA_E_FILE_ERROR;
        }
    }
    return m_input->Select(m_kind);
}

HRESULT FileSourcePin::OnThreadStartPlay() {
    REFERENCE_TIME start, stop;
    double rate;
    {
        AutoLock lock(m_seekLock);
        start = m_rtStart;
        stop = m_rtStop;
        rate = m_dRateSeeking;
    }
    // Every start plays from the seek position; a reader still at the file's start
    // needs no seek to get to 0.
    m_failure = start == 0 && m_input->AtStart() ? S_OK : m_input->Seek(start);
    m_segmentStart = start;
    m_discontinuity = true;
    return DeliverNewSegment(start, stop, rate);
}

HRESULT FileSourcePin::ChangeStart() {
    // The streaming thread seeks when it starts again, so only it ever reads the file.
    RestartStream();
    return S_OK;
}

HRESULT FileSourcePin::FillBuffer(IMediaSample* sample) {
    if (FAILED(m_failure)) return m_failure;
    REFERENCE_TIME stop;
    {
        AutoLock lock(m_seekLock);
        // A stop at the length plays to the end: containers often give the start of the
        // last frame as their length.
        stop = m_rtStop >= m_rtDuration ? kMaxTime : m_rtStop;
    }
    return m_video ? FillVideo(sample, stop) : FillAudio(sample, stop);
}

HRESULT FileSourcePin::FillVideo(IMediaSample* sample, REFERENCE_TIME stop) {
    uint8_t* bits = nullptr;
    sample->GetPointer(&bits);
    std::optional<FrameView> frame = FrameView::Of(bits, static_cast<size_t>(sample->GetSize()), m_layout);
    if (!frame) return E_UNEXPECTED;
    DecodedTimes times;
    HRESULT hr = m_input->ReadVideo(*frame, &times);
    if (hr != S_OK) return FAILED(hr) ? hr : S_FALSE;
    if (times.start >= stop) return S_FALSE;
    sample->SetActualDataLength(static_cast<long>(m_layout.imageSize));
    Stamp(sample, times);
    return S_OK;
}

HRESULT FileSourcePin::FillAudio(IMediaSample* sample, REFERENCE_TIME stop) {
    uint8_t* bytes = nullptr;
    sample->GetPointer(&bytes);
    size_t written = 0;
    DecodedTimes times;
    HRESULT hr = m_input->ReadAudio(bytes, static_cast<size_t>(sample->GetSize()), &written, &times);
    if (hr != S_OK) return FAILED(hr) ? hr : S_FALSE;
    if (times.start >= stop) return S_FALSE;
    if (times.stop > stop) {
        // The last piece ends at the stop position.
        const size_t frameBytes = 2 * static_cast<size_t>(m_audio->channels);
        const int64_t keep = (stop - times.start) * m_audio->sampleRate / 10000000;
        written = std::min(written, static_cast<size_t>(std::max<int64_t>(1, keep)) * frameBytes);
        times.stop = stop;
    }
    sample->SetActualDataLength(static_cast<long>(written));
    Stamp(sample, times);
    return S_OK;
}

void FileSourcePin::Stamp(IMediaSample* sample, const DecodedTimes& times) {
    // Stream time starts at 0 with each segment; a frame the seek target falls inside
    // starts with it.
    REFERENCE_TIME start = std::max<REFERENCE_TIME>(0, times.start - m_segmentStart);
    REFERENCE_TIME stop = std::max(start + 1, times.stop - m_segmentStart);
    sample->SetTime(&start, &stop);
    sample->SetSyncPoint(times.key ? TRUE : FALSE);
    sample->SetDiscontinuity(m_discontinuity ? TRUE : FALSE);
    sample->SetPreroll(FALSE);
    m_discontinuity = false;
}

}  // namespace karvo::media
