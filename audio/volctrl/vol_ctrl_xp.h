// The volume implementation for systems without a sound server, on the ALSA mixers of
// the sound cards. A device is a mixer chosen by its card name. On the playback mixer
// the master element carries the master volume and mute and its microphone lines the
// monitor volume, mute and boost; on the recording mixer the microphone lines carry the
// recording volume, mute and boost, or, when none has a volume, the capture element
// does. Volumes spread 0..65535 over a control's steps. One thread at a time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "karvo/audio/alsa_mixer.h"
#include "mixer_controls.h"
#include "vol_ctrl_base.h"

class CVolCtrlXP final : public CVolCtrlBase {
public:
    // mixerDevices: the ALSA control devices in device order; the first one's card is
    // both the first output and the first input device.
    explicit CVolCtrlXP(std::vector<std::string> mixerDevices = karvo::audio::AlsaCardMixers());

    HRESULT GetMixerVol(ULONG* Vol) override;
    HRESULT SetMixerVol(ULONG Vol) override;
    HRESULT GetMixerVolumeMute(LONG* bMute) override;
    HRESULT SetMixerVolumeMute(LONG isMute) override;
    HRESULT GetRecMicVol(ULONG* Vol) override;
    HRESULT SetRecMicVol(ULONG pValue) override;
    HRESULT GetRecMicMute(LONG* bMute) override;
    HRESULT SetRecMicMute(LONG isMute) override;
    HRESULT SetPlayMicVol(ULONG Value) override;
    HRESULT GetPlayMicVol(ULONG* Vol) override;
    HRESULT SetPlayMicMute(LONG isMute) override;
    HRESULT GetPlayMicMute(LONG* bMute) override;
    HRESULT IsSupportPlayMicBoost(LONG* pBSupport) override;
    HRESULT GetPlayMicBoost(LONG* Boost) override;
    HRESULT SetPlayMicBoost(LONG isBoost) override;
    HRESULT IsSupportRecMicBoost(LONG* pBSupport) override;
    HRESULT GetRecMicBoost(LONG* Boost) override;
    HRESULT SetRecMicBoost(LONG isBoost) override;
    HRESULT SelectPlayDevice(const wchar_t* name) override;
    HRESULT SelectRecDevice(const wchar_t* name) override;
    HRESULT SetRecLineMute(const wchar_t* name, LONG isMute) override;
    HRESULT GetRecLineMute(const wchar_t* name, LONG* bMute) override;
    HRESULT SetPlayLineMute(const wchar_t* name, LONG isMute) override;
    HRESULT GetPlayLineMute(const wchar_t* name, LONG* bMute) override;
    HRESULT SetRecLineVol(const wchar_t* name, ULONG Vol) override;
    HRESULT GetRecLineVol(const wchar_t* name, ULONG* Vol) override;
    HRESULT SetPlayLineVol(const wchar_t* name, ULONG Vol) override;
    HRESULT GetPlayLineVol(const wchar_t* name, ULONG* Vol) override;

private:
    using MixerControl = karvo::volctrl::MixerControl;
    using MixerDirection = karvo::audio::MixerDirection;
    using Control = std::optional<MixerControl>;

    // One side's device: the name asked for, its mixer (empty when none was found) and
    // the controls found on it.
    struct Side {
        std::wstring deviceName;
        std::string mixer;
        Control volume;    // master volume, or the recording microphone volume
        Control mute;
        Control monitorVolume;   // playback side only
        Control monitorMute;
        Control boost;
    };

    std::string FindMixerByName(const std::wstring& name) const;
    HRESULT ReadVolume(const Side& side, const Control& control, ULONG* volume);
    HRESULT WriteVolume(const Side& side, const Control& control, ULONG volume);
    HRESULT ReadMute(const Side& side, const Control& control, LONG* mute);
    HRESULT WriteMute(const Side& side, const Control& control, LONG mute);
    HRESULT ReadBoost(const Side& side, LONG* boost);
    HRESULT WriteBoost(const Side& side, LONG boost);
    // A named line's mute or volume: read into get, or set when get is null.
    HRESULT LineMute(const Side& side, MixerDirection direction, const wchar_t* name, LONG* get, LONG set);
    HRESULT LineVolume(const Side& side, MixerDirection direction, const wchar_t* name, ULONG* get, ULONG set);

    std::vector<std::string> m_mixerDevices;
    Side m_play;
    Side m_rec;
};
