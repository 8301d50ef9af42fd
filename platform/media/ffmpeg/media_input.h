// Reading a media file or a capture device: one stream decoded into the layout the
// graph wants (RGB rows bottom-up or top-down, interleaved 16-bit PCM), with times in
// 100 ns taken from the stream, accurate seeking, and caps on everything outside input
// could size. No FFmpeg type appears here.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "karvo/media/frame_view.h"
#include "karvo/media/media_results.h"

namespace karvo::media {

// A file or device past these is refused (a stream past them is not offered).
inline constexpr int kMaxInputWidth = 4096;
inline constexpr int kMaxInputHeight = 2304;
inline constexpr int kMaxInputChannels = 8;
inline constexpr int kMaxInputSampleRate = 192000;

// A device in non-blocking mode has no frame yet; ask again shortly.
inline constexpr HRESULT kInputNotReady = MediaSuccess(64);

struct VideoStreamInfo {
    int width = 0;
    int height = 0;
    REFERENCE_TIME frameDuration = 0;   // 100 ns, from the stream's average rate
    REFERENCE_TIME duration = 0;        // 100 ns; 0 when the stream does not say
};

struct AudioStreamInfo {
    int sampleRate = 0;
    int channels = 0;
    REFERENCE_TIME duration = 0;
};

enum class StreamKind { Video, Audio };

struct DecodedTimes {
    REFERENCE_TIME start = 0;   // media time: the stream's time less the container's start
    REFERENCE_TIME stop = 0;
    bool key = false;
};

// Options of a device input, "key=value" as libavdevice names them.
using InputOptions = std::vector<std::pair<std::string, std::string>>;

class MediaInput {
public:
    ~MediaInput();
    MediaInput(const MediaInput&) = delete;
    MediaInput& operator=(const MediaInput&) = delete;

    // A regular file. HRESULT_FROM_WIN32 of ERROR_FILE_NOT_FOUND (2), ERROR_PATH_NOT_FOUND
    // (3) or ERROR_ACCESS_DENIED (5) when it cannot be opened; MEDIA_E_UNKNOWN_FILE_TYPE
    // for anything that is not a regular file of an allowed container holding a video or
    // sound stream of an allowed codec within the caps.
    static HRESULT OpenFile(const std::string& utf8Path, std::unique_ptr<MediaInput>* input);
    // The same over an open descriptor, which the input takes over.
    static HRESULT OpenDescriptor(int fd, std::unique_ptr<MediaInput>* input);
    // A second reader of the same file (the one opened, even when the name now names
    // another), with a position of its own.
    HRESULT Reopen(std::unique_ptr<MediaInput>* input) const;
    // A capture device through libavdevice (format "video4linux2" or "lavfi"). Only its
    // video is offered. An open failure is MEDIA_E_CANNOT_CONNECT.
    static HRESULT OpenDevice(const char* format, const std::string& url, const InputOptions& options,
                              std::unique_ptr<MediaInput>* input);

    const std::optional<VideoStreamInfo>& Video() const;
    const std::optional<AudioStreamInfo>& Audio() const;

    // Opens the decoder of one stream; packets of the others are skipped from then on.
    HRESULT Select(StreamKind kind);

    // The next video frame, converted into frame (any size: it is scaled). S_OK; S_FALSE
    // at the end of the stream; kInputNotReady from a non-blocking device. Damaged
    // packets and frames are skipped.
    HRESULT ReadVideo(const FrameView& frame, DecodedTimes* times);
    // Whole sample frames of interleaved 16-bit PCM, up to capacity bytes (at least one
    // frame's worth). S_OK with *written > 0; S_FALSE at the end.
    HRESULT ReadAudio(uint8_t* pcm, size_t capacity, size_t* written, DecodedTimes* times);

    // Moves so that the next frame read is the first that ends after target (video), or
    // the sound from target on (audio): back to a key frame, then decoding and dropping.
    HRESULT Seek(REFERENCE_TIME target);
    // True until the first read after opening (a read from the start needs no seek).
    bool AtStart() const;

    // What the input holds (ffmpeg/media_input_state.h), for the FFmpeg code of this
    // folder that works on the demuxer itself.
    struct State;
    State& Internals() { return *m_state; }
    const State& Internals() const { return *m_state; }

private:
    explicit MediaInput(std::unique_ptr<State> state);
    static HRESULT Finish(std::unique_ptr<State> state, std::unique_ptr<MediaInput>* input);

    std::unique_ptr<State> m_state;
};

}  // namespace karvo::media
