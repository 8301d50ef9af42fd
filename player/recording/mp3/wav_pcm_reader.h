// Streams the samples of a 16-bit PCM WAV file: the header's chunks are walked to the
// format and the data, which is then read chunk by chunk, never whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace recording {

enum class WavOpenResult { Ok, CannotOpen, NotWave, NotPcm16 };

class WavPcmReader {
public:
    WavOpenResult Open(const std::string& path);

    int Channels() const { return m_channels; }
    uint32_t SampleRate() const { return m_sampleRate; }
    uint32_t DataBytes() const { return m_dataBytes; }   // as the header gives it

    // Up to `bytes` of the data chunk, never past its end; fewer when the file ends early.
    size_t Read(void* into, size_t bytes);
    // The file ended before the data chunk's size was read.
    bool CutShort() const { return m_cutShort; }

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, FileCloser> m_file;
    int m_channels = 0;
    uint32_t m_sampleRate = 0;
    uint32_t m_dataBytes = 0;
    uint32_t m_dataRead = 0;
    bool m_cutShort = false;
};

}  // namespace recording
