// A media type: major, sub and format ids, sample flags and the format block as bytes,
// with views of the two format blocks that are checked for size before they are read.
#pragma once

#include <cstring>
#include <optional>
#include <vector>

#include "karvo/media/media_ids.h"

using REFERENCE_TIME = LONGLONG;   // 100 ns units

namespace karvo::media {

struct MediaRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

inline constexpr uint32_t BI_RGB = 0;

// 40 bytes, the Windows layout. A positive biHeight means bottom-up rows.
struct BitmapInfoHeader {
    uint32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = BI_RGB;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

// 88 bytes. A VIDEOINFO block (1128 bytes) starts with it.
struct VideoInfoHeader {
    MediaRect rcSource;
    MediaRect rcTarget;
    uint32_t dwBitRate = 0;
    uint32_t dwBitErrorRate = 0;
    REFERENCE_TIME AvgTimePerFrame = 0;
    BitmapInfoHeader bmiHeader;
};
static_assert(sizeof(VideoInfoHeader) == 88);
inline constexpr size_t kVideoInfoSize = 1128;   // VIDEOINFO: the header plus room for colour tables

#pragma pack(push, 1)
// 18 bytes.
struct WaveFormatEx {
    uint16_t wFormatTag = 1;   // PCM
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    uint16_t cbSize = 0;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormatEx) == 18);
inline constexpr uint16_t WAVE_FORMAT_PCM = 1;

// Bytes per row of a DIB: rows padded to 4 bytes (1920 for 640 x 24 bits, 2564 for 854).
constexpr int64_t DibStride(int64_t width, int bitCount) { return ((width * bitCount / 8) + 3) & ~int64_t{3}; }

class MediaType {
public:
    GUID majortype = GUID_NULL;
    GUID subtype = GUID_NULL;
    GUID formattype = GUID_NULL;
    bool bFixedSizeSamples = true;
    bool bTemporalCompression = false;
    ULONG lSampleSize = 0;

    const uint8_t* Format() const { return m_format.empty() ? nullptr : m_format.data(); }
    size_t FormatLength() const { return m_format.size(); }
    bool HasFormat() const { return !m_format.empty(); }
    void SetFormat(const void* bytes, size_t length);
    // A zeroed block of the given length to fill in.
    uint8_t* AllocFormat(size_t length);
    void ResetFormat() { m_format.clear(); }

    // The video header when the format type is FORMAT_VideoInfo and the block holds one.
    std::optional<VideoInfoHeader> VideoInfo() const;
    // Writes the header into the start of the block (grown to 88 bytes when shorter).
    void SetVideoInfo(const VideoInfoHeader& header);
    // The wave format when the format type is FORMAT_WaveFormatEx and the block holds one.
    std::optional<WaveFormatEx> WaveFormat() const;

    bool IsVideo() const { return majortype == MEDIATYPE_Video; }
    bool IsAudio() const { return majortype == MEDIATYPE_Audio; }

    // True when every id that is not GUID_NULL in pattern equals ours.
    bool MatchesPartial(const MediaType& pattern) const;

    friend bool operator==(const MediaType& a, const MediaType& b);

private:
    std::vector<uint8_t> m_format;
};

// Uncompressed video of DIB rows: RGB24 or RGB32 (by bit count), bottom-up when
// bottomUp, one frame per sample of the image size.
MediaType MakeRgbVideoType(int width, int height, int bitCount, REFERENCE_TIME frameDuration, bool bottomUp = true);

// Interleaved PCM, 16 bits per sample.
MediaType MakePcmAudioType(int sampleRate, int channels);

// The layout of an uncompressed RGB type: checked that the header is complete, the
// width, height and bit count are sane and the image fits in 32 bits.
struct RgbLayout {
    int width = 0;
    int height = 0;          // positive
    int bytesPerPixel = 0;   // 3 or 4
    int stride = 0;
    bool bottomUp = true;
    size_t imageSize = 0;
};
std::optional<RgbLayout> RgbLayoutOf(const MediaType& type);

}  // namespace karvo::media
