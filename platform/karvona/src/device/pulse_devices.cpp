// Until the shared sound layer is in: no server devices, the loop keeps time itself.
#include "device/pulse_devices.h"

namespace karvona {
namespace {

class NoServerDevices final : public DeviceFactory {
public:
    std::unique_ptr<AudioOutput> OpenOutput(int, const EngineConfig&) override { return nullptr; }
    std::unique_ptr<AudioInput> OpenInput(int, const EngineConfig&) override { return nullptr; }
};

}  // namespace

std::unique_ptr<DeviceFactory> MakePulseDevices() { return std::make_unique<NoServerDevices>(); }

}  // namespace karvona
