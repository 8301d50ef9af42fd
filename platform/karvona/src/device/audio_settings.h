// Which devices the engine uses, read from the process environment when it opens, so
// that the player's and the lobby's tests can run it without a sound server:
//   KARVONA_AUDIO=pulse        the sound server's devices (the default)
//   KARVONA_AUDIO=null         no output device: the loop keeps time by the clock
//   KARVONA_AUDIO=file:<path>  the output is written to a WAV file, kept in time as null
//   KARVONA_TIME_SCALE=<n>     with null or file output, time runs n times faster (1..1000)
//   KARVONA_MIC=<path>         a 16-bit 44.1 kHz WAV stands in for the microphone
#pragma once

#include <memory>
#include <string>

#include "engine/audio_device.h"

namespace karvona {

struct AudioSettings {
    enum class Backend { Pulse, Null, File };
    Backend backend = Backend::Pulse;
    std::string outputFile;   // Backend::File
    double timeScale = 1.0;
    std::string micFile;

    // Unknown or malformed values leave the default in force.
    static AudioSettings FromEnvironment();
};

// The devices the settings name.
std::unique_ptr<DeviceFactory> MakeDeviceFactory(const AudioSettings& settings);

}  // namespace karvona
