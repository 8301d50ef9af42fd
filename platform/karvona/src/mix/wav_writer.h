// 16-bit PCM WAV files with the canonical 44-byte header, which readers elsewhere in the
// suite take at fixed offsets. Samples stream in; the header gets its sizes at the end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace karvona {

inline constexpr size_t kWavHeaderBytes = 44;

std::array<uint8_t, kWavHeaderBytes> CanonicalWavHeader(int channels, int sampleRate, uint32_t dataBytes);

class WavFileWriter {
public:
    WavFileWriter(int channels, int sampleRate) : m_channels(channels), m_sampleRate(sampleRate) {}
    ~WavFileWriter();   // an unfinished file is closed as it stands
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    // Creates or replaces the file, with a header for no samples yet.
    bool Create(const std::string& path);
    // Interleaved samples; false when the disk refuses them or the file would pass the
    // format's 4 GiB.
    bool Append(const int16_t* samples, size_t count);
    // Puts the sizes so far in the header, so the file reads whole while it grows.
    bool UpdateHeader() { return m_fd >= 0 && WriteHeader(); }
    // Puts the sizes in the header and closes the file; with `sync` it is on the disk
    // when this returns.
    bool Finish(bool sync);
    uint64_t DataBytes() const { return m_dataBytes; }

private:
    bool WriteHeader();

    const int m_channels;
    const int m_sampleRate;
    int m_fd = -1;
    uint64_t m_dataBytes = 0;
};

}  // namespace karvona
