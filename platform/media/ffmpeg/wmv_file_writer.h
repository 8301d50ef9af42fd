// A WMV file (ASF with wmv1/wmv2 video and wmav1/wmav2 sound) written from RGB frames
// and 16-bit PCM. Sound encodes on its caller's thread; pictures are copied on theirs,
// then converted and encoded on two threads of the video stream's own, a few frames
// behind. One lock guards the muxer. No FFmpeg type appears here.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "karvo/media/frame_view.h"
#include "karvo/media/graph_interfaces.h"

namespace karvo::media {

// Packets handed to the muxer and not yet in the file past this: the writer fails.
inline constexpr int64_t kMaxQueuedMuxBytes = int64_t{64} << 20;

class WmvFileWriter {
public:
    WmvFileWriter();
    ~WmvFileWriter();
    WmvFileWriter(const WmvFileWriter&) = delete;
    WmvFileWriter& operator=(const WmvFileWriter&) = delete;

    // Streams are added before Open, in file order; each returns its index, or -1.
    int AddVideo(const WmStreamInfo& stream, const RgbLayout& input);
    int AddAudio(const WmStreamInfo& stream, int inputRate, int inputChannels);

    // Opens the encoders and the file (a plain path, never a URL) and writes the header.
    HRESULT Open(const std::string& utf8Path);

    // One frame with its start in 100 ns. S_FALSE: dropped, as its frame slot did not
    // advance past the last one written. A failure of the encoding or of the file shows
    // at a later frame, at EndStream and at Finish.
    HRESULT WriteVideo(int stream, const FrameView& frame, REFERENCE_TIME start);
    // Interleaved samples; the first call's start places the stream in time.
    HRESULT WriteAudio(int stream, const uint8_t* pcm, size_t bytes, REFERENCE_TIME start);
    // Drains the stream's encoder; nothing more is written to it.
    HRESULT EndStream(int stream);
    // Ends every stream, writes the index and trailer and closes the file.
    HRESULT Finish();

    bool IsOpen() const;

private:
    struct Impl;
    struct PictureCopy;
    struct EncoderFrame;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace karvo::media
