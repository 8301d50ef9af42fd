// WAV output and a WAV microphone.
#include "device/file_devices.h"

#include <algorithm>
#include <cstring>

#include "wave_file.h"

namespace karvona {
namespace {

// The header is brought up to date this often, so the file can be read while it grows.
constexpr int64_t kHeaderEveryFrames = 44100;

}  // namespace

std::unique_ptr<WavFileOutput> WavFileOutput::Create(const std::string& path) {
    // Plain new, because the constructor is private and std::make_unique could not reach it.
    std::unique_ptr<WavFileOutput> output(new WavFileOutput());
    if (!output->m_writer.Create(path)) return nullptr;
    return output;
}

WavFileOutput::~WavFileOutput() { m_writer.Finish(false); }

bool WavFileOutput::Write(const int16_t* frames, int frameCount) {
    // Append counts samples, not frames: 441 stereo frames are 882 samples. A failed append
    // returns before the frames are counted.
    if (!m_writer.Append(frames, 2 * static_cast<size_t>(frameCount))) return false;
    m_framesSinceHeader += frameCount;
    if (m_framesSinceHeader >= kHeaderEveryFrames) {
        // Starts again from zero and drops the excess: with blocks of 1024 frames the header is
        // updated every 44 blocks, at 45056 frames.
        m_framesSinceHeader = 0;
        m_writer.UpdateHeader();
    }
    return true;
}

std::unique_ptr<WavMicFeed> WavMicFeed::Open(const std::string& path) {
    std::optional<karvo::wave::LoadedWave> wave = karvo::wave::ReadWaveFile(path);
    if (!wave || !wave->pcm) return nullptr;
    const auto& format = wave->format;
    if (format.bitsPerSample != 16 || format.sampleRate != 44100 || (format.channels != 1 && format.channels != 2)) return nullptr;
    // Whole frames only: 10 bytes of stereo make 2 frames and the last 2 bytes are dropped.
    size_t frames = wave->data.size() / (2u * format.channels);
    std::vector<int16_t> samples(frames);
    for (size_t f = 0; f < frames; ++f) {
        int sum = 0;
        for (int c = 0; c < format.channels; ++c) {
            const uint8_t* at = wave->data.data() + 2 * (f * format.channels + static_cast<size_t>(c));
            // Low byte first; the cast restores the sign, so FF FF becomes -1. The int sum holds
            // two full-scale samples without overflow.
            sum += static_cast<int16_t>(at[0] | at[1] << 8);
        }
        samples[f] = static_cast<int16_t>(sum / format.channels);
    }
    return std::make_unique<WavMicFeed>(std::move(samples));
}

void WavMicFeed::Fill(int16_t* mono, int frames) {
    // m_next never passes the size, so the subtraction cannot wrap. With 100 samples left and 441
    // frames wanted, 100 are copied and 341 zeroed; later calls give silence only.
    size_t available = std::min(static_cast<size_t>(frames), m_samples.size() - m_next);
    std::memcpy(mono, m_samples.data() + m_next, sizeof(int16_t) * available);
    std::memset(mono + available, 0, sizeof(int16_t) * (static_cast<size_t>(frames) - available));
    m_next += available;
}

}  // namespace karvona
