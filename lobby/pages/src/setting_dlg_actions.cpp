// What the settings page does with the member's choices: the lists, the sliders, the
// boost switch and its exchange with the tuning console, and confirm, cancel and close.
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "device_page_part.h"
#include "karvo/copydata_protocol.h"
#include "karvo/text_codec.h"
#include "karvona/karvona.h"
#include "kvwin/window_api.h"
#include "lobby/lobby_app.h"
#include "lobby/main_dlg.h"
#include "lobby/player_link.h"
#include "lobby/setting_dlg.h"
#include "lobbykit/ini_files.h"
#include "page_layout.h"
#include "uikit/kit_utilities.h"

namespace lobby {
namespace {

namespace protocol = karvo::copydata;

CKarvoMobileApp* App() { return CKarvoMobileApp::Get(); }

// Null without an application, so callers test the result before they select a device.
IDeviceSel* DeviceSelection() { return App() != nullptr ? App()->DeviceSelection() : nullptr; }

// The fallback stands in for a list that does not exist, which lets callers compare rows without a
// null check of their own.
int SelectedRow(const CMyListDlg* list, int fallback) { return list != nullptr ? list->m_selectedRow : fallback; }

}  // namespace

// Tries the chosen device at once, while the stored choice in LobbyDevices stays as it was until
// ApplyChangedDevices compares the two on confirm or cancel.
void CSettingDlg::OnListChoice(int ownerId, int row) {
    LobbyDevices& devices = m_main.Devices();
    switch (ownerId) {
    case kOutputListOwner: {
        // Capture and playback both stop before the device changes and start again only after the
        // engine has the new index; the input branch keeps the same order.
        MicIn_Stop();
        MicOut_Stop();
        // The list's own selected row wins over the row in the message, which serves only when the
        // list is missing.
        const int selection = SelectedRow(m_part->OutputList(), row);
        if (IDeviceSel* select = DeviceSelection()) select->SelectPlayDevice(devices.GetOutputDeviceName(selection).c_str());
        KarvoSetAudioID(selection);
        MicIn_Start();
        MicOut_Play();
        break;
    }
    case kInputListOwner: {
        MicIn_Stop();
        MicOut_Stop();
        const int selection = SelectedRow(m_part->InputList(), row);
        if (IDeviceSel* select = DeviceSelection()) select->SelectRecDevice(devices.GetInputDeviceName(selection).c_str());
        // Boost depends on the recording device, so support is asked again after each change. It
        // can become nonzero only through m_boost, which is why the block below uses that pointer
        // without a check.
        m_boostSupported = 0;
        if (m_boost != nullptr) {
            LONG supported = 0;
            m_boost->IsSupportRecMicBoost(&supported);
            m_boostSupported = supported;
        }
        if (m_boostSupported != 0) {
            LONG on = 0;
            m_boost->GetRecMicBoost(&on);
            m_boostOn = on;
            m_boost->SetRecMicBoost(m_boostOn);
        } else {
            m_boostOn = 0;
        }
        KarvoSetAudioInID(selection);
        MicIn_Start();
        MicOut_Play();
        // The background shows whether boost can be switched, so it must follow the new device
        // even though the tab stays the same.
        m_records.background.imageName = m_boostSupported != 0 ? L"SettingBK_Mic" : L"SettingBK_Mic_Dis";
        LoadBackground(0);
        break;
    }
    case kCameraListOwner:
        // The row is recorded in the list because Confirm reads the camera from there; until then
        // only the preview uses it.
        if (CMyListDlg* cameras = m_part->CameraList()) cameras->m_selectedRow = row;
        m_part->StartPreview(row);
        break;
    default: break;
    }
    RedrawRect(nullptr);
}

// Applies each position at once to the application's value and the device, so the member hears the
// change while dragging. Writing to the settings file is left to Confirm.
void CSettingDlg::OnSliderMoved(int id, int position) {
    CKarvoMobileApp* app = App();
    switch (id) {
    case kRecordingSliderId:
        if (app != nullptr) app->m_MICRC = position;
        if (m_volume != nullptr) m_volume->SetRecMicVol(ULONG(position));
        // The engine's scale ends at 128, not 65535, so a slider at 32768 is passed on as 64.
        MicSetVolume(EngineMicVolume(position));
        break;
    case kPlaybackSliderId:
        if (app != nullptr) app->m_VOL = position;
        if (m_volume != nullptr) m_volume->SetMixerVol(ULONG(position));
        break;
    case kMonitorSliderId:
        if (app != nullptr) app->m_MIC = position;
        if (m_volume != nullptr) m_volume->SetPlayMicVol(ULONG(position));
        break;
    default: break;
    }
}

void CSettingDlg::ToggleBoost() {
    // The flag turns and the box repaints before anything else, so the tick answers the click even
    // when there is no volume object; the device and console steps are then skipped.
    m_boostOn = m_boostOn != 0 ? 0 : 1;
    RECT box = kBoostBox;
    RedrawRect(&box);
    if (m_volume == nullptr) return;
    if (m_boost != nullptr) m_boost->SetRecMicBoost(m_boostOn);
    if (const HWND console = ::FindWindow(nullptr, kTuningConsoleTitle)) {
        // The console gets a four-byte 0 or 1. SendMessage returns only after the receiver has
        // handled it, so pointing at a local variable is enough.
        std::int32_t on = m_boostOn;
        COPYDATASTRUCT data{protocol::COPYDATA_MIC_BOOST, sizeof on, &on};
        ::SendMessage(console, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    }
}

BOOL CSettingDlg::OnCopyData(HWND from, COPYDATASTRUCT* data) {
    // Only the boost switch comes here, and only from the tuning console; it is taken,
    // never sent back.
    if (data != nullptr && data->dwData == protocol::COPYDATA_MIC_BOOST && data->cbData >= 1 &&
        data->lpData != nullptr && m_volume != nullptr) {
        // Only the first byte counts, so one byte is enough; any nonzero value means on and is
        // passed to the device as 1.
        m_boostOn = *static_cast<const unsigned char*>(data->lpData);
        if (m_boost != nullptr) m_boost->SetRecMicBoost(m_boostOn != 0 ? 1 : 0);
        RECT box = kBoostBox;
        RedrawRect(&box);
    }
    return CLobbyPage::OnCopyData(from, data);
}

void CSettingDlg::ApplyChangedDevices() {
    LobbyDevices& devices = m_main.Devices();
    const int output = SelectedRow(m_part->OutputList(), devices.m_currentOutputIndex);
    const int input = SelectedRow(m_part->InputList(), devices.m_currentInputIndex);
    // With both rows unchanged nothing is selected or sent. If only one differs, both are still
    // selected, and the record carries the pair.
    if (output == devices.m_currentOutputIndex && input == devices.m_currentInputIndex) return;
    m_main.SelectOutputDevice(output);
    m_main.SelectInputDevice(input);
    // Sent after both selections, so the names read from the device record belong to the rows just
    // chosen.
    SendDeviceChoiceRecord(protocol::COPYDATA_DEVICE_OK, output, devices.m_currentOutputName, input,
                           devices.m_currentInputName);
}

// Stores the member's choices in steps: mute, sound devices, camera, then volumes. Sound and
// preview are stopped before OnOK closes the page.
void CSettingDlg::Confirm() {
    KillTimer(TIMER_LEVEL_METER);
    RestoreMonitorMute();
    ApplyChangedDevices();
    for (CMyListDlg* list : {m_part->InputList(), m_part->OutputList()}) {
        if (list != nullptr && list->GetSafeHwnd() != nullptr) list->ShowWindow(SW_HIDE);
    }
    LobbyDevices& devices = m_main.Devices();
    const int camera = SelectedRow(m_part->CameraList(), devices.m_cameraIndex);
    // The player hears of the camera only when it differs from the stored one, and the stored
    // index is updated first.
    if (camera != devices.m_cameraIndex) {
        devices.m_cameraIndex = camera;
        std::int32_t index = camera;
        const COPYDATASTRUCT data{protocol::COPYDATA_VIDEO_DEVICE, sizeof index, &index};
        SendToPlayer(data);
    }
    m_part->StopPreview();

    // Volumes are stored only beside settings that exist; the file is never made here.
    const std::wstring iniPath = ProgramPath(kSystemConfigFile);
    std::error_code error;
    CKarvoMobileApp* app = App();
    // The error_code form does not throw; a path that cannot be examined counts as missing, and
    // the volumes are then not written.
    if (app != nullptr && std::filesystem::is_regular_file(karvo::WideToUtf8(iniPath), error)) {
        // The slider positions are the final word: they replace the application's values, go to
        // the file and are set on the device once more.
        app->m_MICRC = m_recordingSlider.GetPos();
        app->m_VOL = m_playbackSlider.GetPos();
        app->m_MIC = m_monitorSlider.GetPos();
        WriteIniString(kAudioSetSection, L"VOL", std::to_wstring(app->m_VOL), iniPath);
        WriteIniString(kAudioSetSection, L"MIC", std::to_wstring(app->m_MIC), iniPath);
        WriteIniString(kAudioSetSection, L"MICRC", std::to_wstring(app->m_MICRC), iniPath);
        if (m_volume != nullptr) {
            m_volume->SetRecMicVol(ULONG(app->m_MICRC));
            m_volume->SetMixerVol(ULONG(app->m_VOL));
            m_volume->SetPlayMicVol(ULONG(app->m_MIC));
        }
    }
    MicIn_Stop();
    MicOut_Stop();
    KarvoStopWav();
    OnOK();
}

// The flag tells the two cancel buttons apart: true restores the monitor mute saved by the
// microphone tab, false leaves the mute as it stands.
void CSettingDlg::Cancel(bool restoreMute) {
    KillTimer(TIMER_LEVEL_METER);
    // A device chosen in a list takes effect on cancel too.
    ApplyChangedDevices();
    if (restoreMute) RestoreMonitorMute();
    m_part->StopPreview();
    // Either list may not exist or may have no window yet, so both are checked before hiding.
    for (CMyListDlg* list : {m_part->InputList(), m_part->OutputList()}) {
        if (list != nullptr && list->GetSafeHwnd() != nullptr) list->ShowWindow(SW_HIDE);
    }
    MicIn_Stop();
    MicOut_Stop();
    KarvoStopWav();
    OnCancel();
}

}  // namespace lobby
