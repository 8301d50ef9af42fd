// RIFF chunks: "fmt " must come before "data"; others are skipped.
#include "wav_pcm_reader.h"

#include <unistd.h>

#include <cstring>

#include "karvo/outside_file.h"

namespace recording {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// A header with more chunks than this before its data is not one of ours.
constexpr int kChunksBeforeDataCap = 64;

uint16_t Le16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t Le32(const uint8_t* at) { return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24; }

bool ReadExactly(std::FILE* file, uint8_t* into, size_t bytes) { return std::fread(into, 1, bytes, file) == bytes; }

// Past the rest of a chunk of `size` bytes of which `read` were taken; chunks are padded
// to an even size.
bool SkipChunk(std::FILE* file, uint32_t size, uint32_t read = 0) {
    return std::fseek(file, static_cast<long>(size - read) + (size & 1), SEEK_CUR) == 0;
}

}  // namespace

WavOpenResult WavPcmReader::Open(const std::string& path) {
    m_file.reset();
    m_channels = 0;
    m_dataRead = m_dataBytes = 0;
    m_cutShort = false;
    // Regular files only, and a pipe never holds the open; the header's caps bound the rest.
    karvo::OutsideFile opened = karvo::OutsideFile::Open(path, karvo::kAnyFileSize);
    if (!opened.IsOpen()) return WavOpenResult::CannotOpen;
    const int fd = opened.Release();
    m_file.reset(::fdopen(fd, "rb"));
    if (!m_file) {
        ::close(fd);
        return WavOpenResult::CannotOpen;
    }
    std::FILE* file = m_file.get();

    uint8_t riff[12];
    if (!ReadExactly(file, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return WavOpenResult::NotWave;
    bool haveFormat = false;
    for (int chunk = 0; chunk < kChunksBeforeDataCap; ++chunk) {
        uint8_t header[8];
        if (!ReadExactly(file, header, sizeof header)) return WavOpenResult::NotWave;
        uint32_t size = Le32(header + 4);
        if (std::memcmp(header, "fmt ", 4) == 0) {
            uint8_t format[40] = {};
            if (size < 16) return WavOpenResult::NotWave;
            uint32_t taken = size < sizeof format ? size : sizeof format;
            if (!ReadExactly(file, format, taken)) return WavOpenResult::NotWave;
            uint16_t tag = Le16(format);
            // An extensible record names its real format in the first two bytes of its
            // sub-format id.
            bool pcm = tag == kFormatPcm || (tag == kFormatExtensible && taken >= 26 && Le16(format + 24) == kFormatPcm);
            int channels = Le16(format + 2);
            if (!pcm || Le16(format + 14) != 16 || (channels != 1 && channels != 2) || Le16(format + 12) != channels * 2)
                return WavOpenResult::NotPcm16;
            m_channels = channels;
            m_sampleRate = Le32(format + 4);
            if (!SkipChunk(file, size, taken)) return WavOpenResult::NotWave;
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (!haveFormat) return WavOpenResult::NotWave;
            m_dataBytes = size;
            return WavOpenResult::Ok;
        } else if (!SkipChunk(file, size)) {
            return WavOpenResult::NotWave;
        }
    }
    return WavOpenResult::NotWave;
}

size_t WavPcmReader::Read(void* into, size_t bytes) {
    if (!m_file) return 0;
    uint32_t left = m_dataBytes - m_dataRead;
    if (bytes > left) bytes = left;
    size_t got = std::fread(into, 1, bytes, m_file.get());
    m_dataRead += static_cast<uint32_t>(got);
    if (got < bytes) m_cutShort = true;
    return got;
}

}  // namespace recording
