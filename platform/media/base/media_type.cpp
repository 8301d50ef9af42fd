/*
 * Stores a media type's format block as raw bytes, reads and writes typed headers in it, and
 * compares and builds types. MakeRgbVideoType and MakePcmAudioType fill in a type whose header
 * describes uncompressed data. RgbLayoutOf goes the other way, turning a video type into the
 * checked sizes and row direction that pixel code needs. The typed readers return nothing unless
 * formattype names their header and the block is long enough to hold it.
 */
#include "karvo/media/media_type.h"

#include <cstdlib>

namespace karvo::media {

namespace {
// Sizes past these are not video this layer handles; they also keep image sizes far
// from overflowing.
constexpr int kMaxVideoSide = 8192;
}  // namespace

void MediaType::SetFormat(const void* bytes, size_t length) {
    const auto* begin = static_cast<const uint8_t*>(bytes);
    if (!begin) length = 0;
    m_format.assign(begin, begin + length);
}

// The pointer leads into m_format, so it goes stale once the block is resized or replaced. The
// bytes start at zero, and length 0 gives null. formattype is left for the caller to set.
uint8_t* MediaType::AllocFormat(size_t length) {
    m_format.assign(length, 0);
    return m_format.empty() ? nullptr : m_format.data();
}

std::optional<VideoInfoHeader> MediaType::VideoInfo() const {
    if (!(formattype == FORMAT_VideoInfo) || m_format.size() < sizeof(VideoInfoHeader)) return std::nullopt;
    VideoInfoHeader header;
    // Copied out rather than cast, so the byte block needs no particular alignment. Bytes past the
    // header are ignored.
    std::memcpy(&header, m_format.data(), sizeof(header));
    return header;
}

void MediaType::SetVideoInfo(const VideoInfoHeader& header) {
    // A short block grows but a long one is not cut, so extra bytes after the header survive a
    // header change.
    if (m_format.size() < sizeof(header)) {
        std::vector<uint8_t> grown(sizeof(header), 0);
        if (!m_format.empty()) std::memcpy(grown.data(), m_format.data(), m_format.size());
        m_format.swap(grown);
    }
    std::memcpy(m_format.data(), &header, sizeof(header));
    formattype = FORMAT_VideoInfo;
}

std::optional<WaveFormatEx> MediaType::WaveFormat() const {
    if (!(formattype == FORMAT_WaveFormatEx) || m_format.size() < sizeof(WaveFormatEx)) return std::nullopt;
    WaveFormatEx format;
    std::memcpy(&format, m_format.data(), sizeof(format));
    return format;
}

// GUID_NULL in the pattern matches anything. The pattern's format block counts only when its
// formattype is set as well, and must then be equal byte for byte.
bool MediaType::MatchesPartial(const MediaType& pattern) const {
    if (!(pattern.majortype == GUID_NULL) && !(pattern.majortype == majortype)) return false;
    if (!(pattern.subtype == GUID_NULL) && !(pattern.subtype == subtype)) return false;
    if (!(pattern.formattype == GUID_NULL)) {
        if (!(pattern.formattype == formattype)) return false;
        if (pattern.HasFormat() && pattern.m_format != m_format) return false;
    }
    return true;
}

bool operator==(const MediaType& a, const MediaType& b) {
    return a.majortype == b.majortype && a.subtype == b.subtype && a.formattype == b.formattype &&
           a.m_format == b.m_format;
}

MediaType MakeRgbVideoType(int width, int height, int bitCount, REFERENCE_TIME frameDuration, bool bottomUp) {
    MediaType type;
    type.majortype = MEDIATYPE_Video;
    type.subtype = bitCount == 32 ? MEDIASUBTYPE_RGB32 : MEDIASUBTYPE_RGB24;
    VideoInfoHeader header;
    header.AvgTimePerFrame = frameDuration;
    header.bmiHeader.biWidth = width;
    // The sign carries the row direction, positive for bottom-up and negative for top-down, and
    // RgbLayoutOf reads it back the same way.
    header.bmiHeader.biHeight = bottomUp ? height : -height;
    header.bmiHeader.biBitCount = static_cast<uint16_t>(bitCount);
    header.bmiHeader.biSizeImage = static_cast<uint32_t>(DibStride(width, bitCount) * height);
    type.SetVideoInfo(header);
    type.bFixedSizeSamples = true;
    type.lSampleSize = header.bmiHeader.biSizeImage;
    return type;
}

MediaType MakePcmAudioType(int sampleRate, int channels) {
    MediaType type;
    type.majortype = MEDIATYPE_Audio;
    type.subtype = MEDIASUBTYPE_PCM;
    type.formattype = FORMAT_WaveFormatEx;
    WaveFormatEx format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<uint16_t>(channels);
    format.nSamplesPerSec = static_cast<uint32_t>(sampleRate);
    format.wBitsPerSample = 16;
    // A 16-bit sample takes 2 bytes per channel: stereo gives 4 bytes per block, and at 48000 Hz
    // that makes 192000 bytes per second.
    format.nBlockAlign = static_cast<uint16_t>(channels * 2);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    type.SetFormat(&format, sizeof(format));
    type.lSampleSize = format.nBlockAlign;
    return type;
}

std::optional<RgbLayout> RgbLayoutOf(const MediaType& type) {
    if (!type.IsVideo()) return std::nullopt;
    std::optional<VideoInfoHeader> header = type.VideoInfo();
    if (!header) return std::nullopt;
    const BitmapInfoHeader& bih = header->bmiHeader;
    if (bih.biCompression != BI_RGB || (bih.biBitCount != 24 && bih.biBitCount != 32)) return std::nullopt;
    if (type.subtype == MEDIASUBTYPE_RGB24 ? bih.biBitCount != 24 : bih.biBitCount != 32) return std::nullopt;
    if (!(type.subtype == MEDIASUBTYPE_RGB24) && !(type.subtype == MEDIASUBTYPE_RGB32)) return std::nullopt;
    // Widened first, because the absolute value of the lowest 32-bit number does not fit in 32
    // bits. A height of -480 becomes 480 with bottomUp false.
    int64_t height = std::llabs(int64_t{bih.biHeight});
    if (bih.biWidth <= 0 || bih.biWidth > kMaxVideoSide || height == 0 || height > kMaxVideoSide) return std::nullopt;
    RgbLayout layout;
    layout.width = bih.biWidth;
    layout.height = static_cast<int>(height);
    layout.bytesPerPixel = bih.biBitCount / 8;
    layout.stride = static_cast<int>(DibStride(bih.biWidth, bih.biBitCount));
    layout.bottomUp = bih.biHeight > 0;
    layout.imageSize = static_cast<size_t>(layout.stride) * static_cast<size_t>(layout.height);
    return layout;
}

}  // namespace karvo::media
