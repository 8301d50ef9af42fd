// The source of a media file: a "Video" pin first (bottom-up RGB24, or RGB32, at the
// file's size), then an "Audio" pin (interleaved 16-bit PCM), each seekable in media
// time with its own reader of the file, so neither pin waits for the other.
#pragma once

#include "ffmpeg/media_input.h"
#include "karvo/media/source_filter.h"
#include "karvo/media/source_seeking.h"

namespace karvo::media {

inline constexpr CLSID CLSID_FileSource = kvcom::GuidLiteral("6B6A7E20-4C1D-4F2A-9B53-000000000010");

class FileSource final : public SourceFilter {
public:
    // Opens the file (outside input: see MediaInput::OpenFile for what is refused) and
    // hands out the filter with one reference.
    static HRESULT Open(const wchar_t* path, IBaseFilter** filter);

    ~FileSource() override;

    // A new reader of the opened file, for a pin that has none yet.
    HRESULT OpenReader(std::unique_ptr<MediaInput>* input) const;

private:
    explicit FileSource(int fd);

    const int m_fd;   // a descriptor of the opened file, kept for the pins' own readers
};

class FileSourcePin final : public SourceStreamPin, public SourceSeeking {
public:
    // The stream as the file describes it; input: the reader to start with, or null to
    // open one when streaming first starts.
    FileSourcePin(FileSource* filter, StreamKind kind, const std::optional<VideoStreamInfo>& video,
                  const std::optional<AudioStreamInfo>& audio, std::unique_ptr<MediaInput> input);

    KVCOM_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

    HRESULT GetMediaTypeAt(int index, MediaType* type) override;
    HRESULT CheckMediaType(const MediaType& type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

    HRESULT OnThreadCreate() override;
    HRESULT OnThreadStartPlay() override;
    HRESULT FillBuffer(IMediaSample* sample) override;

protected:
    HRESULT ChangeStart() override;
    HRESULT ChangeStop() override { return S_OK; }   // each fill looks at the stop
    HRESULT ChangeRate() override { return S_OK; }   // samples keep their media times

private:
    HRESULT FillVideo(IMediaSample* sample, REFERENCE_TIME stop);
    HRESULT FillAudio(IMediaSample* sample, REFERENCE_TIME stop);
    void Stamp(IMediaSample* sample, const DecodedTimes& times);

    FileSource* const m_source;
    const StreamKind m_kind;
    const std::optional<VideoStreamInfo> m_video;
    const std::optional<AudioStreamInfo> m_audio;
    CritSec m_seekLock;   // SourceSeeking's fields

    // The streaming thread's own (set while no thread runs, then used only by it).
    std::unique_ptr<MediaInput> m_input;
    RgbLayout m_layout;
    REFERENCE_TIME m_segmentStart = 0;
    bool m_discontinuity = true;
    HRESULT m_failure = S_OK;   // a failed open or seek, reported by the next fill
};

}  // namespace karvo::media
