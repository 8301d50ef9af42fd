// The device pages; until they are built the member keeps the devices in use, or takes
// the first of each list when those have gone.
#include "lobby/main_dlg.h"
#include "lobby/pages.h"

namespace lobby {

void RunDeviceSelectAvailable(CKarvoMobileDlg& main) {
    LobbyDevices& devices = main.Devices();
    devices.m_chosenInput = {devices.m_currentInputIndex, devices.m_currentInputName};
    devices.m_chosenOutput = {devices.m_currentOutputIndex, devices.m_currentOutputName};
}

void RunDeviceSelectDisAvailable(CKarvoMobileDlg& main) {
    LobbyDevices& devices = main.Devices();
    if (!devices.m_inputMap.empty()) devices.m_chosenInput = {devices.m_inputMap.begin()->first, devices.m_inputMap.begin()->second};
    if (!devices.m_outputMap.empty()) {
        devices.m_chosenOutput = {devices.m_outputMap.begin()->first, devices.m_outputMap.begin()->second};
    }
}

}  // namespace lobby
