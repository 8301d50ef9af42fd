// The main window's sound device watch: a device came or went, the lists are read again a
// second later, the member chooses when there is a choice, and the player is told.
#include "karvo/copydata_protocol.h"
#include "karvona/karvona.h"
#include "kvwin/messages.h"
#include "kvwin/msgbox.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "lobby/lobby_app.h"
#include "lobby/lobby_messages.h"
#include "lobby/main_dlg.h"
#include "lobby/pages.h"
#include "lobby/player_link.h"

namespace lobby {
namespace {

// FindWindow matches on the title alone and finds at most one window. WM_CLOSE is sent, not
// posted, so the page has handled it before CheckDevices opens the next one.
void CloseOpenDevicePage() {
    if (const HWND open = ::FindWindow(nullptr, kDevSelectTitle)) ::SendMessage(open, WM_CLOSE, 0, 0);
}

}  // namespace

bool CKarvoMobileDlg::SelectInputDevice(int index) {
    return m_devices.SelectInputDevice(index, m_app != nullptr ? m_app->DeviceSelection() : nullptr);
}

bool CKarvoMobileDlg::SelectOutputDevice(int index) {
    return m_devices.SelectOutputDevice(index, m_app != nullptr ? m_app->DeviceSelection() : nullptr);
}

// Filters the notices down to audio and video interfaces and notes what happened; the lists
// themselves are read later, by OnDeviceRecheck. Each way out returns TRUE, ignored notices
// included.
LRESULT CKarvoMobileDlg::OnDeviceChange(WPARAM wParam, LPARAM lParam) {
    if (wParam != DBT_DEVICEARRIVAL && wParam != DBT_DEVICEREMOVECOMPLETE) return TRUE;
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    // The type is checked before the cast below, because only a device interface notice has the
    // larger layout that holds dbcc_classguid.
    if (header == nullptr || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) return TRUE;
    const auto* device = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE*>(lParam);
    if (!(device->dbcc_classguid == KSCATEGORY_AUDIO) && !(device->dbcc_classguid == KSCATEGORY_VIDEO)) return TRUE;
    if (wParam == DBT_DEVICEREMOVECOMPLETE) {
        KarvoSetDeviceError(1);
        // The flag outlives this call: SendDeviceChoice reads it after the recheck to pick the
        // code the player gets, and clears it there.
        m_devices.m_removalPending = true;
    } else {
        KarvoSetDeviceError(0);
        m_devices.m_arrivalPending = true;
    }
    m_settingsPage.reset();
    // Devices come and go in bursts: one look a second after the last notice.
    SetTimer(TIMER_DEVICE_RECHECK, kDeviceRecheckDelayMs);
    return TRUE;
}

// Settles which devices to use and returns whether they differ from the current ones. With at most
// one input and one output there is nothing to ask; with, say, two inputs and one output a page
// opens. The device maps must be freshly filled before the call.
bool CKarvoMobileDlg::CheckDevices() {
    LobbyDevices& devices = m_devices;
    const bool present = devices.CurrentDevicesPresent();
    if (devices.m_inputMap.size() < 2 && devices.m_outputMap.size() < 2) {
        if (devices.m_inputMap.size() == 1 && devices.m_outputMap.size() == 1) {
            // One of each: if the current devices are still there nothing changes, otherwise this
            // single pair is taken without asking.
            devices.m_changed = !present;
            if (!present) {
                devices.m_chosenInput = {devices.m_inputMap.begin()->first, devices.m_inputMap.begin()->second};
                devices.m_chosenOutput = {devices.m_outputMap.begin()->first, devices.m_outputMap.begin()->second};
            }
        } else {
            ::MessageBox(GetSafeHwnd(), L"未检测到有效的声卡设备", L"KarvoMobile", MB_OK);
            devices.m_changed = true;
        }
        return devices.m_changed;
    }
    CloseOpenDevicePage();
    if (present) {
        RunDeviceSelectAvailable(*this);
        // Relies on the choice being made by the time the page call returns. Index and name both
        // count, so a device that keeps its name but moves from index 0 to 1 is still a change.
        devices.m_changed = devices.m_chosenInput.index != devices.m_currentInputIndex ||
                            devices.m_chosenOutput.index != devices.m_currentOutputIndex ||
                            devices.m_chosenInput.name != devices.m_currentInputName ||
                            devices.m_chosenOutput.name != devices.m_currentOutputName;
    } else {
        RunDeviceSelectDisAvailable(*this);
        // A current device is gone, so whatever was chosen is news to the player.
        devices.m_changed = true;
    }
    return devices.m_changed;
}

void CKarvoMobileDlg::OnDeviceRecheck() {
    // A window timer repeats until it is killed. It goes first because CheckDevices can show a
    // message box, whose own message loop would let the timer fire again.
    KillTimer(TIMER_DEVICE_RECHECK);
    m_devices.FillDeviceMaps();
    // Taken after the maps are refilled and before CheckDevices, so it tells of the devices in use
    // until now.
    const bool presentBefore = m_devices.CurrentDevicesPresent();
    const bool changed = CheckDevices();
    const DeviceChoice& chosenIn = m_devices.m_chosenInput;
    const DeviceChoice& chosenOut = m_devices.m_chosenOutput;
    if (presentBefore && !changed) {
        // Nothing changed, yet the current devices are sent again, so the player still hears that
        // a device came or went.
        SendDeviceChoice(m_devices.m_currentOutputIndex, m_devices.m_currentOutputName, m_devices.m_currentInputIndex,
                         m_devices.m_currentInputName);
    } else if (changed) {
        SendDeviceChoice(chosenOut.index, chosenOut.name, chosenIn.index, chosenIn.name);
    }
}

// Tells the player which devices to use, then makes them the current ones. With neither flag
// pending it returns early and leaves the current devices as they are.
void CKarvoMobileDlg::SendDeviceChoice(int outputIndex, const std::wstring& outputName, int inputIndex,
                                       const std::wstring& inputName) {
    ULONG_PTR code;
    // Arrival is tested first: after an unplug and a replug within the same second both flags are
    // set, and the player gets COPYDATA_DEVICE_OK.
    if (m_devices.m_arrivalPending) {
        code = karvo::copydata::COPYDATA_DEVICE_OK;
        m_devices.m_arrivalPending = false;
    } else if (m_devices.m_removalPending) {
        code = karvo::copydata::COPYDATA_DEVICE_ERROR;
        m_devices.m_removalPending = false;
    } else {
        return;
    }
    // The braces zero the whole record, which is sent at its full size, so no stray stack bytes go
    // out with it.
    karvo::copydata::DeviceChoiceRecord record{};
    record.playMark = 0;
    record.playIndex = outputIndex;
    karvo::copydata::PutTextField(record.playName, std::size(record.playName), outputName);
    record.recMark = 1;
    record.recIndex = inputIndex;
    karvo::copydata::PutTextField(record.recName, std::size(record.recName), inputName);
    // Copies first: the arguments may be the current devices themselves.
    const std::wstring output = outputName;
    const std::wstring input = inputName;
    // The data points at a local record, so SendToPlayer has to be done with it before this method
    // returns.
    const COPYDATASTRUCT data{code, sizeof record, &record};
    SendToPlayer(data);
    m_devices.m_currentOutputIndex = outputIndex;
    m_devices.m_currentOutputName = output;
    m_devices.m_currentInputIndex = inputIndex;
    m_devices.m_currentInputName = input;
}

}  // namespace lobby
