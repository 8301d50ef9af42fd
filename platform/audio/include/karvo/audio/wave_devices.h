// The wave device lists of the programs, numbered as the Windows wave functions number
// them, on PulseAudio: outputs are the sinks and inputs the sources that are not
// monitors, in the server's index order. The singing engine, the lobby's device maps and
// the volume object's choice of device by name all read this one numbering.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "karvo/audio/pulse_client.h"

namespace karvo::audio {

enum class WaveDirection { Output, Input };

// Wave device names are at most this many characters, as the Windows lists cut them.
inline constexpr size_t kWaveDeviceNameLength = 31;

struct WaveDevice {
    uint32_t pulseIndex = 0;
    std::string pulseName;      // what a stream connects to
    std::wstring description;   // the whole name the desktop shows
    std::wstring name;          // the description cut to kWaveDeviceNameLength characters
};

// The devices of one direction in wave index order; empty when there are none or no
// server answers within its time-out.
std::vector<WaveDevice> ListWaveDevices(WaveDirection direction);
std::vector<WaveDevice> ListWaveDevices(WaveDirection direction, PulseClient& client);

// The devices of one direction in a snapshot the caller already holds.
std::vector<WaveDevice> WaveDevicesOf(const PulseServerState& state, WaveDirection direction);

// The PulseAudio device behind a wave index; empty, which means the server's default
// device, for -1 and for an index outside the list.
std::string PulseDeviceForWaveIndex(WaveDirection direction, int index);

// A description cut as the wave device lists cut names.
std::wstring WaveDeviceName(const std::string& utf8Description);

}  // namespace karvo::audio
