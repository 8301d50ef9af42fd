/*
 * Turns a PulseAudio server's sinks or sources into a list of wave devices. A client takes a
 * snapshot, monitors are dropped, and the positions in what remains serve as device indexes. The
 * lookup by index maps such a position back to a PulseAudio name.
 */
#include "karvo/audio/wave_devices.h"

#include "karvo/text_codec.h"

namespace karvo::audio {

std::wstring WaveDeviceName(const std::string& utf8Description) {
    std::wstring name = Utf8ToWide(utf8Description);
    // Only this short name is cut; WaveDevicesOf keeps the whole text in description.
    if (name.size() > kWaveDeviceNameLength) name.resize(kWaveDeviceNameLength);
    return name;
}

std::vector<WaveDevice> WaveDevicesOf(const PulseServerState& state, WaveDirection direction) {
    const std::vector<PulseDevice>& devices = direction == WaveDirection::Output ? state.sinks : state.sources;
    std::vector<WaveDevice> list;
    for (const PulseDevice& device : devices) {
        // A monitor records what a sink plays; it is no microphone or line a member plugs in.
        if (device.isMonitor) continue;
        WaveDevice wave;
        wave.pulseIndex = device.index;
        wave.pulseName = device.name;
        wave.description = Utf8ToWide(device.description);
        wave.name = WaveDeviceName(device.description);
        list.push_back(std::move(wave));
    }
    return list;
}

std::vector<WaveDevice> ListWaveDevices(WaveDirection direction, PulseClient& client) {
    std::optional<PulseServerState> state = client.Snapshot();
    // No snapshot gives an empty list, the same result as a server without devices.
    if (!state) return {};
    return WaveDevicesOf(*state, direction);
}

std::vector<WaveDevice> ListWaveDevices(WaveDirection direction) {
    PulseClient client;
    return ListWaveDevices(direction, client);
}

std::string PulseDeviceForWaveIndex(WaveDirection direction, int index) {
    if (index < 0) return {};
    // A new snapshot is taken here, so index counts the non-monitor devices present now: with a
    // monitor listed first, index 0 is the device after it.
    std::vector<WaveDevice> devices = ListWaveDevices(direction);
    if (static_cast<size_t>(index) >= devices.size()) return {};
    return devices[static_cast<size_t>(index)].pulseName;
}

}  // namespace karvo::audio
