// The application's audio: the device choices and their settings files, the volume
// object and the devices the lobby chose, the mixer as the player found it.
#include "karvo/components/vol_control.h"
#include "player/audio_config.h"
#include "player/audio_device_config.h"
#include "player/karvona_player_app.h"
#include "startup_message.h"
#include "uikit/ocx_manager.h"

namespace {

constexpr const wchar_t* kDeviceChoicesName = L"AudioDeviceConfig";

}  // namespace

bool CKarvonaPlayerApp::LoadAudioChoices() {
    auto choices = std::make_unique<AudioDeviceConfig>();
    choices->Load();
    for (const auto& [name, path] : choices->Entries()) m_sets.Register(name, std::make_unique<AudioConfig>(path));
    m_sets.LoadAll();
    m_sets.Register(kDeviceChoicesName, std::move(choices));
    return true;
}

AudioDeviceConfig* CKarvonaPlayerApp::GetAudioDeviceConfig() {
    return dynamic_cast<AudioDeviceConfig*>(m_sets.Find(kDeviceChoicesName));
}

AudioConfig* CKarvonaPlayerApp::GetCurrentAudioConfig() {
    AudioDeviceConfig* choices = GetAudioDeviceConfig();
    return choices ? dynamic_cast<AudioConfig*>(m_sets.Find(choices->CurSel())) : nullptr;
}

AudioConfig* CKarvonaPlayerApp::GetDefaultAudioConfig() {
    AudioDeviceConfig* choices = GetAudioDeviceConfig();
    return choices ? dynamic_cast<AudioConfig*>(m_sets.Find(choices->Def())) : nullptr;
}

bool CKarvonaPlayerApp::OpenVolumeControl() {
    COcxManager* components = COcxManager::GetInstance();
    void* object = nullptr;
    if (components == nullptr || FAILED(components->CreateInstance(CLSID_VolControl, IID_IVolControl, &object)) ||
        object == nullptr) {
        player::ShowStartupMessage(L"Create VolumeCtrl error!");
        return false;
    }
    m_pVolControl = static_cast<IVolControl*>(object);

    IDeviceSel* devices = nullptr;
    if (SUCCEEDED(m_pVolControl->QueryInterface(IID_IDeviceSel, reinterpret_cast<void**>(&devices))) && devices) {
        devices->SelectPlayDevice(m_waveDevices[0].m_name.c_str());
        devices->SelectRecDevice(m_waveDevices[1].m_name.c_str());
        devices->Release();
    }
    if (AudioDeviceConfig* choices = GetAudioDeviceConfig()) choices->SelectForDevice(m_waveDevices[1].m_name);
    HideSplash(kSplashStartStep);

    // While the player runs the member hears the engine's monitor, not the card's.
    SaveMixerState();
    m_pVolControl->SetPlayMicMute(1);
    m_pVolControl->SetMixerVolumeMute(0);
    m_pVolControl->SetRecMicMute(0);
    ApplyAudioSettings();
    return true;
}

void CKarvonaPlayerApp::ApplyAudioSettings() {
    AudioConfig* config = GetCurrentAudioConfig();
    if (config == nullptr) config = GetDefaultAudioConfig();
    ::ApplyAudioSettings(config, m_pVolControl, m_settings.correctValue);
}

void CKarvonaPlayerApp::SaveMixerState() {
    if (m_pVolControl != nullptr) m_savedMixer = ::SaveMixerState(m_pVolControl);
}

void CKarvonaPlayerApp::RestoreMixerState() { ::RestoreMixerState(m_pVolControl, m_savedMixer); }
