// The wave files of the Wave object: reading a RIFF/WAVE PCM file into its header
// records and samples, and writing the 44-byte header form back. Files come from
// outside: every size in them is checked against what is really there and a cap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace karvo::wave {

// The most sample bytes one file may bring: a full hour of 48 kHz 24-bit stereo is
// about 1 GB. Byte counts then also fit the 32-bit signed arithmetic of play ranges.
inline constexpr size_t kWaveDataCap = size_t{1} << 30;

// The first 12 bytes of the file, as read.
struct RiffHeader {
    uint8_t chunkId[4] = {};   // normally "RIFF"
    uint32_t riffSize = 0;
    uint8_t formType[4] = {};  // "WAVE"
};

// The 24 bytes after it: the format chunk's header and its first 16 bytes, as read.
struct WaveFormatRecord {
    uint8_t chunkId[4] = {};   // "fmt "
    uint32_t chunkSize = 0;
    uint16_t formatTag = 0;    // 1 for PCM
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t byteRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

struct LoadedWave {
    RiffHeader riff;
    WaveFormatRecord format;
    bool pcm = false;             // a WAVE form with a PCM format record: the device opens for it
    std::vector<uint8_t> data;    // the bytes of every data chunk, in file order
};

// Where the bytes come from: an open file or memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to size bytes; fewer at the end.
    virtual size_t Read(uint8_t* into, size_t size) = 0;
    virtual bool Skip(uint64_t size) = 0;
    virtual uint64_t Position() const = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    size_t Read(uint8_t* into, size_t size) override;
    bool Skip(uint64_t size) override;
    uint64_t Position() const override { return m_position; }

private:
    std::span<const uint8_t> m_bytes;
    uint64_t m_position = 0;   // may lie past the end after a skip
};

// Reads the records and the data chunks. Chunks follow each other without pad bytes;
// reading stops at the end of the form as its header gives it, at the end of the bytes,
// at a chunk header cut short, or when the data reaches the cap.
LoadedWave ReadWave(ByteSource& source, size_t dataCap = kWaveDataCap);

// Reads a regular file; empty when the path names no regular file that can be opened
// (a folder, a device or a pipe counts as none).
std::optional<LoadedWave> ReadWaveFile(const std::string& path, size_t dataCap = kWaveDataCap);

// Writes the 44-byte header (the first four bytes, form type and format chunk id as
// loaded, format chunk size 16, the format values as loaded, "data") and the samples,
// creating or replacing the file. False when it cannot be created or written whole.
bool WriteWaveFile(const std::string& path, const RiffHeader& riff, const WaveFormatRecord& format,
                   std::span<const uint8_t> samples);

}  // namespace karvo::wave
