// The environment seams and the stand-in device factory.
#include "device/audio_settings.h"

#include <cstdlib>
#include <string_view>

#include "device/file_devices.h"
#include "device/null_devices.h"
#include "device/pulse_devices.h"

namespace karvona {
namespace {

// Upper bound that FromEnvironment accepts. A larger value is ignored, not clamped: 1000 is taken,
// 1001 leaves the scale at 1.0.
constexpr double kLargestTimeScale = 1000.0;

// Serves both the Null and the File backend. Wave indexes and the engine configuration are
// ignored, since there is no device to choose.
class StandInDevices final : public DeviceFactory {
public:
    explicit StandInDevices(const AudioSettings& settings) : m_settings(settings) {}
    std::unique_ptr<AudioOutput> OpenOutput(int, const EngineConfig&) override {
        // A file that cannot be made gives null to the caller; it does not fall back to
        // NullOutput.
        if (m_settings.backend == AudioSettings::Backend::File) return WavFileOutput::Create(m_settings.outputFile);
        return std::make_unique<NullOutput>();
    }
    // No capture device here: microphone samples come from OpenMicFeed instead.
    std::unique_ptr<AudioInput> OpenInput(int, const EngineConfig&) override { return nullptr; }
    std::unique_ptr<AudioOutput> OpenSoundOutput(int, int, int) override { return std::make_unique<NullOutput>(); }
    std::unique_ptr<MicFeed> OpenMicFeed() override {
        if (!m_settings.micFile.empty()) {
            // A file that Open refuses, such as one at 48 kHz, is not an error: the feed falls
            // through to silence, so the caller gets a feed either way.
            if (auto feed = WavMicFeed::Open(m_settings.micFile)) return feed;
        }
        return std::make_unique<SilentMicFeed>();
    }

private:
    AudioSettings m_settings;
};

// A pulse factory whose microphone is a file: the outputs are the server's.
class PulseWithFileMic final : public DeviceFactory {
public:
    // Takes ownership of the wrapped factory, to which both output calls are forwarded with their
    // arguments unchanged.
    PulseWithFileMic(std::unique_ptr<DeviceFactory> pulse, std::string micFile)
        : m_pulse(std::move(pulse)), m_micFile(std::move(micFile)) {}
    std::unique_ptr<AudioOutput> OpenOutput(int index, const EngineConfig& config) override { return m_pulse->OpenOutput(index, config); }
    // Not forwarded to the wrapped factory, so the server's microphone stays closed while the file
    // takes its place.
    std::unique_ptr<AudioInput> OpenInput(int, const EngineConfig&) override { return nullptr; }
    std::unique_ptr<AudioOutput> OpenSoundOutput(int index, int channels, int rate) override {
        return m_pulse->OpenSoundOutput(index, channels, rate);
    }
    std::unique_ptr<MicFeed> OpenMicFeed() override {
        if (auto feed = WavMicFeed::Open(m_micFile)) return feed;
        return std::make_unique<SilentMicFeed>();
    }

private:
    std::unique_ptr<DeviceFactory> m_pulse;
    std::string m_micFile;
};

}  // namespace

AudioSettings AudioSettings::FromEnvironment() {
    AudioSettings settings;
    if (const char* audio = std::getenv("KARVONA_AUDIO")) {
        std::string_view value(audio);
        // Anything matching neither branch keeps the Pulse default, including a bare "file:",
        // whose five characters leave no path.
        if (value == "null") settings.backend = Backend::Null;
        else if (value.substr(0, 5) == "file:" && value.size() > 5) {
            settings.backend = Backend::File;
            settings.outputFile = std::string(value.substr(5));
        }
    }
    if (const char* scale = std::getenv("KARVONA_TIME_SCALE")) {
        char* end = nullptr;
        double value = std::strtod(scale, &end);
        // The whole string must be a number: the first test rejects text with no digits, the
        // second a tail such as the x in "2x". NaN fails the range comparisons.
        if (end != scale && *end == '\0' && value >= 1.0 && value <= kLargestTimeScale) settings.timeScale = value;
    }
    // Read whatever the backend is. An empty value counts as unset, because the factories test the
    // string for emptiness.
    if (const char* mic = std::getenv("KARVONA_MIC")) settings.micFile = mic;
    return settings;
}

std::unique_ptr<DeviceFactory> MakeDeviceFactory(const AudioSettings& settings) {
    if (settings.backend != AudioSettings::Backend::Pulse) return std::make_unique<StandInDevices>(settings);
    std::unique_ptr<DeviceFactory> pulse = MakePulseDevices();
    // Wrapped only when a microphone file is named, so PulseWithFileMic never holds an empty path.
    if (settings.micFile.empty()) return pulse;
    return std::make_unique<PulseWithFileMic>(std::move(pulse), settings.micFile);
}

}  // namespace karvona
