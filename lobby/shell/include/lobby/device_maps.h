// The sound devices of the main window: the wave device lists by index (one for output,
// one for input), the devices in use, the devices the device pages chose, the pending
// device changes and the chosen camera. The settings and device pages read and change
// them on the UI thread.
#pragma once

#include <map>
#include <string>

struct IDeviceSel;

namespace lobby {

// Wave device index to its name.
using DeviceMap = std::map<int, std::wstring>;

struct DeviceChoice {
    int index = 0;
    std::wstring name;
};

class LobbyDevices {
public:
    // Both lists from the sound system; true when neither is empty.
    bool FillDeviceMaps();
    // The same from lists given (tests, and callers that already hold them).
    bool FillDeviceMaps(DeviceMap outputs, DeviceMap inputs);

    // Makes the index the device in use and tells the volume object (when given) its
    // name; false, with no device in use, for an index not in the list.
    bool SelectInputDevice(int index, IDeviceSel* volume);
    bool SelectOutputDevice(int index, IDeviceSel* volume);

    std::wstring GetInputDeviceName(int index) const;
    std::wstring GetOutputDeviceName(int index) const;
    // The index of the first device of that name; -1 when none has it.
    int FindInputDeviceIndex(const std::wstring& name) const;
    int FindOutputDeviceIndex(const std::wstring& name) const;

    // True when the devices in use are still in the lists, by index and name.
    bool CurrentDevicesPresent() const;

    DeviceMap m_inputMap;
    DeviceMap m_outputMap;
    int m_currentInputIndex = -1;
    std::wstring m_currentInputName;
    int m_currentOutputIndex = -1;
    std::wstring m_currentOutputName;
    DeviceChoice m_chosenInput;
    DeviceChoice m_chosenOutput;
    bool m_changed = false;
    bool m_removalPending = false;
    bool m_arrivalPending = false;
    int m_cameraIndex = 0;
};

}  // namespace lobby
