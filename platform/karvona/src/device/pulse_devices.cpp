// The engine's devices on the sound layer's blocking streams, chosen by wave index.
#include "device/pulse_devices.h"

#include "engine/data_file.h"
#include "karvo/audio/pulse_stream.h"
#include "karvo/audio/wave_devices.h"

namespace karvona {
namespace {

using namespace std::chrono_literals;

// An idle sink may take a couple of seconds to start a new stream; the output keeper
// waits that out before the audio thread ever writes to it.
constexpr auto kOutputStartLimit = 5s;
// A write that the server does not take for this long means the device is gone.
constexpr auto kOutputWriteLimit = 500ms;
// A capture read waits at most this long for a fragment, so the capture thread sees
// the switches in time.
constexpr auto kCaptureReadLimit = 100ms;

class PulseOutput final : public AudioOutput {
public:
    explicit PulseOutput(std::unique_ptr<karvo::audio::PulsePlaybackStream> stream) : m_stream(std::move(stream)) {}
    bool Write(const int16_t* frames, int frameCount) override {
        return m_stream->Write(frames, static_cast<size_t>(frameCount), kOutputWriteLimit);
    }
    int LatencyMs() override { return static_cast<int>((m_stream->LatencyUs() + 500) / 1000); }
    int64_t LatencyUs() override { return m_stream->LatencyUs(); }
    bool Drain(int timeoutMs) override { return m_stream->Drain(std::chrono::milliseconds(timeoutMs)); }

private:
    std::unique_ptr<karvo::audio::PulsePlaybackStream> m_stream;
};

class PulseInput final : public AudioInput {
public:
    explicit PulseInput(std::unique_ptr<karvo::audio::PulseCaptureStream> stream) : m_stream(std::move(stream)) {}
    int Read(int16_t* frames, int frameCount, int64_t& firstFrameNs) override {
        return m_stream->Read(frames, static_cast<size_t>(frameCount), firstFrameNs, kCaptureReadLimit);
    }

private:
    std::unique_ptr<karvo::audio::PulseCaptureStream> m_stream;
};

class PulseDevices final : public DeviceFactory {
public:
    std::unique_ptr<AudioOutput> OpenOutput(int waveIndex, const EngineConfig& config) override {
        std::string sink = karvo::audio::PulseDeviceForWaveIndex(karvo::audio::WaveDirection::Output, waveIndex);
        auto stream = karvo::audio::PulsePlaybackStream::Open(sink, {2, 44100}, {config.outputLatencyMs, 5}, "Karvona");
        if (stream == nullptr || !stream->StartPlaying(kOutputStartLimit)) return nullptr;
        return std::make_unique<PulseOutput>(std::move(stream));
    }
    std::unique_ptr<AudioOutput> OpenSoundOutput(int waveIndex, int channels, int sampleRate) override {
        std::string sink = karvo::audio::PulseDeviceForWaveIndex(karvo::audio::WaveDirection::Output, waveIndex);
        auto stream = karvo::audio::PulsePlaybackStream::Open(
            sink, {static_cast<uint8_t>(channels), static_cast<uint32_t>(sampleRate)}, {100, 10}, "Karvona test sound");
        if (stream == nullptr || !stream->StartPlaying(kOutputStartLimit)) return nullptr;
        return std::make_unique<PulseOutput>(std::move(stream));
    }
    std::unique_ptr<AudioInput> OpenInput(int waveIndex, const EngineConfig& config) override {
        std::string source = karvo::audio::PulseDeviceForWaveIndex(karvo::audio::WaveDirection::Input, waveIndex);
        auto stream = karvo::audio::PulseCaptureStream::Open(source, {1, 44100}, {config.captureFragmentMs, 0}, "Karvona microphone");
        if (stream == nullptr) return nullptr;
        return std::make_unique<PulseInput>(std::move(stream));
    }
};

}  // namespace

std::unique_ptr<DeviceFactory> MakePulseDevices() { return std::make_unique<PulseDevices>(); }

}  // namespace karvona
