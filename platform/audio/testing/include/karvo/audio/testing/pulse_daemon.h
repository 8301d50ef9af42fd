// A private PulseAudio daemon for tests: started with null sinks and sources of our
// choosing in a folder of its own, reached through PULSE_SERVER by this process and the
// programs it starts, and stopped (by its process id) when the object goes, or when the
// thread that started it ends, should the test die first.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace karvo::audio::testing {

struct NullDevice {
    enum class Kind { Sink, Source } kind = Kind::Sink;
    std::string name;          // the PulseAudio name
    std::string description;   // what the desktop shows
    std::string properties;    // more of its properties, "key=value ...": "alsa.card=0"
};

// Names of the standard devices; the ALSA test configuration refers to them.
inline constexpr const char* kSpeakersSink = "karvo_speakers";
inline constexpr const char* kHeadsetSink = "karvo_headset";
inline constexpr const char* kMicSource = "karvo_mic";
inline constexpr const char* kLineSource = "karvo_line";

class PrivatePulseDaemon {
public:
    // Two sinks and two sources, in this index order: speakers (a description longer
    // than a wave device name), a headset and a line input with Chinese descriptions,
    // and a microphone. The first sink and the first source are the defaults.
    static std::vector<NullDevice> StandardDevices();
    // The speakers and the microphone alone: a machine that offers no choice of devices.
    static std::vector<NullDevice> OneCardEachWay();

    PrivatePulseDaemon() = default;
    ~PrivatePulseDaemon();
    PrivatePulseDaemon(const PrivatePulseDaemon&) = delete;
    PrivatePulseDaemon& operator=(const PrivatePulseDaemon&) = delete;

    // Starts the daemon and points this process at it; false, with Error() saying why,
    // when it is not answering within the time-out.
    bool Start(const std::vector<NullDevice>& devices = StandardDevices(),
               std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Stops the daemon (and waits for its end); the address stays, so clients now find
    // no server there.
    void Stop();
    // Stops and starts it again with the same devices at the same address.
    bool Restart();
    // Holds the daemon still (SIGSTOP) so that it accepts connections but never answers;
    // Thaw lets it run on.
    bool Freeze();
    bool Thaw();

    bool Running() const { return m_pid > 0; }
    const std::string& ServerAddress() const { return m_server; }
    const std::string& Folder() const { return m_folder; }
    const std::string& Error() const { return m_error; }

    // pactl against this daemon; its standard output, empty on failure.
    std::optional<std::string> Pactl(const std::vector<std::string>& arguments);

    // Read-backs through pactl: the first channel's volume (PulseAudio units) and the mute.
    std::optional<uint32_t> Volume(NullDevice::Kind kind, const std::string& name);
    std::optional<bool> Muted(NullDevice::Kind kind, const std::string& name);
    bool SetVolume(NullDevice::Kind kind, const std::string& name, uint32_t volume);
    bool SetMuted(NullDevice::Kind kind, const std::string& name, bool muted);
    std::optional<std::string> DefaultSink();
    std::optional<std::string> DefaultSource();

    // Devices that come and go: a new null device's module index, and its removal.
    std::optional<uint32_t> LoadNullDevice(const NullDevice& device);
    bool UnloadModule(uint32_t module);

    // The streams playing now, as `pactl list sink-inputs` shows them.
    std::optional<std::string> SinkInputs() { return Pactl({"list", "sink-inputs"}); }

private:
    bool Launch(std::chrono::milliseconds timeout);
    bool HasEveryDevice();
    std::string LogText() const;

    std::vector<NullDevice> m_devices;
    std::string m_folder;   // removed with everything in it at the end
    std::string m_server;
    std::string m_error;
    pid_t m_pid = -1;
    bool m_frozen = false;
};

}  // namespace karvo::audio::testing
