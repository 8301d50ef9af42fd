// A small synchronous PulseAudio client for one thread at a time: every call runs its own
// main loop until the answer arrives or its time-out passes, so a dead, missing or hung
// server gives a failure in bounded time, never a wait without end.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace karvo::audio {

// What one call may take, connecting included: long enough for a loaded machine, short
// enough that a window thread never hangs on a server that does not answer.
inline constexpr std::chrono::milliseconds kPulseCallTimeout{800};

// The volume PulseAudio calls 100 % (0 dB); devices may go above it.
inline constexpr uint32_t kPulseVolumeNorm = 0x10000;

enum class PulseDeviceKind { Sink, Source };

struct PulseDevice {
    uint32_t index = 0;           // the server's index; lists come in this order
    std::string name;             // what streams and volume calls address
    std::string description;      // what the desktop shows, UTF-8
    bool isMonitor = false;       // a source that records what a sink plays
    uint8_t channels = 0;
    uint32_t volume = 0;          // the loudest channel, in PulseAudio units
    bool muted = false;
    std::string alsaCard;         // the ALSA card number behind the device; empty when none
};

struct PulseServerState {
    std::string defaultSink;
    std::string defaultSource;
    std::vector<PulseDevice> sinks;     // in index order
    std::vector<PulseDevice> sources;   // in index order, monitors included
};

// How a server answered a probe.
enum class PulseServerAnswer {
    Answering,   // connected and ready
    Absent,      // nothing listens: no socket, refused, or a failed handshake
    Silent,      // something listens but did not answer within the time-out
};

class PulseClient {
public:
    explicit PulseClient(std::chrono::milliseconds callTimeout = kPulseCallTimeout);
    ~PulseClient();
    PulseClient(const PulseClient&) = delete;
    PulseClient& operator=(const PulseClient&) = delete;

    // Connects when not connected; how the server answered.
    PulseServerAnswer Probe();

    // Defaults and every sink and source, in one call.
    std::optional<PulseServerState> Snapshot();

    // One device by name; empty when it is gone or the server does not answer.
    std::optional<PulseDevice> FindDevice(PulseDeviceKind kind, const std::string& name);

    // Sets every channel of the device to one volume (PulseAudio units); false when the
    // device is gone or the server does not answer.
    bool SetVolume(PulseDeviceKind kind, const std::string& name, uint32_t volume);
    bool SetMute(PulseDeviceKind kind, const std::string& name, bool mute);

private:
    struct Loop;
    std::unique_ptr<Loop> m_loop;
};

}  // namespace karvo::audio
