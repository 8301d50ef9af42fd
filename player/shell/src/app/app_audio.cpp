// The application's audio: the device choices and their settings files, the volume
// object and the devices the lobby chose, the mixer as the player found it.
#include "karvo/components/vol_control.h"
#include "player/audio_config.h"
#include "player/audio_device_config.h"
#include "player/karvona_player_app.h"
#include "startup_message.h"
#include "uikit/ocx_manager.h"

// The saved audio choices are registered in m_sets, and the getters look them up there. Opening
// the volume object then selects the devices, takes the mixer over and applies the settings in
// use. Whatever m_savedMixer holds last is what a restore writes back.
bool CKarvonaPlayerApp::LoadAudioChoices() {
    RegisterAudioChoices(m_sets);
    return true;
}

AudioDeviceConfig* CKarvonaPlayerApp::GetAudioDeviceConfig() { return FindAudioDeviceConfig(m_sets); }
AudioConfig* CKarvonaPlayerApp::GetCurrentAudioConfig() { return FindCurrentAudioConfig(m_sets); }
AudioConfig* CKarvonaPlayerApp::GetDefaultAudioConfig() { return FindDefaultAudioConfig(m_sets); }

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
        // Entry 0 is the playback device and entry 1 the recording device, so both names must be
        // filled in before this runs. An object without IDeviceSel skips this step and start-up
        // goes on.
        devices->SelectPlayDevice(m_waveDevices[0].m_name.c_str());
        devices->SelectRecDevice(m_waveDevices[1].m_name.c_str());
        devices->Release();
    }
    if (AudioDeviceConfig* choices = GetAudioDeviceConfig()) choices->SelectForDevice(m_waveDevices[1].m_name);
    HideSplash(kSplashStartStep);

    // Must come before ApplyAudioSettings, or the saved state would hold the player's own levels
    // instead of those it found.
    m_savedMixer = TakeMixerForSinging(m_pVolControl);
    ApplyAudioSettings();
    return true;
}

void CKarvonaPlayerApp::ApplyAudioSettings() { ::ApplyAudioSettings(AudioConfigInUse(m_sets), m_pVolControl, m_settings.correctValue); }

void CKarvonaPlayerApp::SaveMixerState() {
    if (m_pVolControl != nullptr) m_savedMixer = ::SaveMixerState(m_pVolControl);
}

// ReleaseResources sets m_pVolControl to null, so the mixer has to be restored before that.
void CKarvonaPlayerApp::RestoreMixerState() { ::RestoreMixerState(m_pVolControl, m_savedMixer); }
