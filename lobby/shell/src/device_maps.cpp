/*
 * Keeps numbered lists of the sound outputs and inputs, and the device chosen in each direction.
 * FillDeviceMaps loads the lists and must run before a selection can succeed. A selection is
 * stored as index and name together, and a given volume control is told the name.
 * CurrentDevicesPresent later compares that pair with the lists as they then stand.
 */
#include "lobby/device_maps.h"

#include "karvo/audio/wave_devices.h"
#include "karvo/components/vol_control.h"

namespace lobby {
namespace {

DeviceMap MapOf(karvo::audio::WaveDirection direction) {
    DeviceMap map;
    int index = 0;
    for (const karvo::audio::WaveDevice& device : karvo::audio::ListWaveDevices(direction)) map[index++] = device.name;
    return map;
}

std::wstring NameIn(const DeviceMap& map, int index) {
    const auto entry = map.find(index);
    return entry == map.end() ? std::wstring() : entry->second;
}

int IndexIn(const DeviceMap& map, const std::wstring& name) {
    // Of two devices with the same name, the first one met gives the index.
    for (const auto& [index, deviceName] : map) {
        if (deviceName == name) return index;
    }
    return -1;
}

}  // namespace

bool LobbyDevices::FillDeviceMaps() {
    return FillDeviceMaps(MapOf(karvo::audio::WaveDirection::Output), MapOf(karvo::audio::WaveDirection::Input));
}

// Replaces both lists even when it returns false, which means at least one is empty. The current
// selections stay as they were.
bool LobbyDevices::FillDeviceMaps(DeviceMap outputs, DeviceMap inputs) {
    m_outputMap = std::move(outputs);
    m_inputMap = std::move(inputs);
    return !m_outputMap.empty() && !m_inputMap.empty();
}

bool LobbyDevices::SelectInputDevice(int index, IDeviceSel* volume) {
    // Cleared before the lookup, so an unknown index leaves no selection (-1 and an empty name)
    // instead of the former one.
    m_currentInputIndex = -1;
    m_currentInputName.clear();
    const auto entry = m_inputMap.find(index);
    if (entry == m_inputMap.end()) return false;
    m_currentInputIndex = index;
    m_currentInputName = entry->second;
    if (volume != nullptr) volume->SelectRecDevice(m_currentInputName.c_str());
    return true;
}

bool LobbyDevices::SelectOutputDevice(int index, IDeviceSel* volume) {
    m_currentOutputIndex = -1;
    m_currentOutputName.clear();
    const auto entry = m_outputMap.find(index);
    if (entry == m_outputMap.end()) return false;
    m_currentOutputIndex = index;
    m_currentOutputName = entry->second;
    if (volume != nullptr) volume->SelectPlayDevice(m_currentOutputName.c_str());
    return true;
}

std::wstring LobbyDevices::GetInputDeviceName(int index) const { return NameIn(m_inputMap, index); }
std::wstring LobbyDevices::GetOutputDeviceName(int index) const { return NameIn(m_outputMap, index); }
int LobbyDevices::FindInputDeviceIndex(const std::wstring& name) const { return IndexIn(m_inputMap, name); }
int LobbyDevices::FindOutputDeviceIndex(const std::wstring& name) const { return IndexIn(m_outputMap, name); }

// The index alone is not enough: when device 0 is unplugged and the lists are refilled, the former
// device 1 can take its number.
bool LobbyDevices::CurrentDevicesPresent() const {
    const auto input = m_inputMap.find(m_currentInputIndex);
    const auto output = m_outputMap.find(m_currentOutputIndex);
    return input != m_inputMap.end() && input->second == m_currentInputName && output != m_outputMap.end() &&
           output->second == m_currentOutputName;
}

}  // namespace lobby
