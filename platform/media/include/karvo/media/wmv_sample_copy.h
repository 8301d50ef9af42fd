// Copying the compressed video of a WMV file into another without decoding it: the
// reader hands out the first video stream's samples with their times, the writer puts
// them into a new file of the same stream at times of the caller's choosing (a cut, or
// the source repeated).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "karvo/media/media_type.h"

namespace karvo::media {

struct WmvSample {
    std::vector<uint8_t> bytes;      // the compressed frame; its storage is reused by the next read
    REFERENCE_TIME time = 0;         // 100 ns, from the start of the file
    REFERENCE_TIME duration = 0;     // 100 ns; a sample the file gives none lasts one frame
    bool key = false;
};

class WmvSampleReader {
public:
    WmvSampleReader();
    ~WmvSampleReader();
    WmvSampleReader(const WmvSampleReader&) = delete;
    WmvSampleReader& operator=(const WmvSampleReader&) = delete;

    // Opens the file's first video stream. The file is outside input and is refused as
    // the file source refuses it; a file without video is MEDIA_E_NOT_FOUND.
    HRESULT Open(const std::wstring& path);
    // S_OK with the next sample, S_FALSE at the end of the stream.
    HRESULT ReadNext(WmvSample* sample);
    // Back to the first sample.
    HRESULT Rewind();
    // One frame of the stream (100 ns), the duration of samples without one.
    REFERENCE_TIME FrameDuration() const;

private:
    friend class WmvSampleWriter;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

class WmvSampleWriter {
public:
    WmvSampleWriter();
    ~WmvSampleWriter();   // ends a file that was not ended
    WmvSampleWriter(const WmvSampleWriter&) = delete;
    WmvSampleWriter& operator=(const WmvSampleWriter&) = delete;

    // A new WMV (a plain path, never a URL) with one video stream set up as the open
    // reader's.
    HRESULT Open(const std::wstring& path, const WmvSampleReader& source);
    // Writes the sample at time (100 ns). S_FALSE: dropped, as its millisecond does not
    // come after the last one written.
    HRESULT Write(const WmvSample& sample, REFERENCE_TIME time);
    // Writes the index and trailer and closes the file.
    HRESULT End();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace karvo::media
