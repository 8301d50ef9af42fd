// The sound server's devices by wave index: playback and capture streams for the engine.
#pragma once

#include <memory>

#include "engine/audio_device.h"

namespace karvona {

std::unique_ptr<DeviceFactory> MakePulseDevices();

}  // namespace karvona
