// The file stand-ins: an output that writes what the engine plays to a WAV file (kept in
// time by the clock, like the null device), and a microphone read from a WAV file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio_device.h"
#include "mix/wav_writer.h"

namespace karvona {

class WavFileOutput final : public AudioOutput {
public:
    // Null when the file cannot be made.
    static std::unique_ptr<WavFileOutput> Create(const std::string& path);
    ~WavFileOutput() override;
    bool Write(const int16_t* frames, int frameCount) override;
    int LatencyMs() override { return 0; }
    bool Paced() const override { return false; }

private:
    WavFileOutput() : m_writer(2, 44100) {}
    WavFileWriter m_writer;
    int64_t m_framesSinceHeader = 0;
};

// The samples of a WAV file, mono, then silence once they run out.
class WavMicFeed final : public MicFeed {
public:
    // Null unless the file is 16-bit PCM at 44.1 kHz, mono or stereo (stereo is mixed down).
    static std::unique_ptr<WavMicFeed> Open(const std::string& path);
    explicit WavMicFeed(std::vector<int16_t> samples) : m_samples(std::move(samples)) {}
    void Fill(int16_t* mono, int frames) override;

private:
    std::vector<int16_t> m_samples;
    size_t m_next = 0;
};

}  // namespace karvona
