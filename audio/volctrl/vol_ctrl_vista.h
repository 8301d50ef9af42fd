// The volume implementation for systems with a sound server, on PulseAudio: the master
// and microphone recording volumes and mutes are those of the chosen sink and source;
// the microphone monitor, the boost and named lines are controls of the sound card
// behind them (its ALSA mixer), found by their names and decibel ranges. The playback
// side has no boost here. One thread at a time.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "karvo/audio/pulse_client.h"
#include "mixer_controls.h"
#include "vol_ctrl_base.h"

// The ALSA mixer of the sound card behind a PulseAudio device; empty when none is.
using AdapterMixerFinder = std::function<std::string(const karvo::audio::PulseDevice&)>;

// "hw:<card>" for a device of an ALSA card, else empty.
std::string CardMixerOfPulseDevice(const karvo::audio::PulseDevice& device);

class CVolCtrlVista final : public CVolCtrlBase {
public:
    // Takes the server's default sink and source (a source that is a monitor is passed
    // over for the first real input); with no server answering, the object has no devices.
    explicit CVolCtrlVista(std::unique_ptr<karvo::audio::PulseClient> client = nullptr,
                           AdapterMixerFinder findAdapter = CardMixerOfPulseDevice);
    ~CVolCtrlVista() override;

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
    using Kind = karvo::audio::PulseDeviceKind;
    using MixerControl = karvo::volctrl::MixerControl;

    // A chosen device: the PulseAudio name the volume calls address, and the mixer of
    // the card behind it (empty when there is none).
    struct Endpoint {
        std::string pulseName;
        std::string adapterMixer;
    };

    const std::optional<Endpoint>& EndpointOf(Kind kind) const { return kind == Kind::Sink ? m_render : m_capture; }
    HRESULT GetVolume(Kind kind, ULONG* volume);
    HRESULT SetVolume(Kind kind, ULONG volume);
    HRESULT GetMute(Kind kind, LONG* mute);
    HRESULT SetMute(Kind kind, LONG mute);
    HRESULT SelectDevice(Kind kind, const wchar_t* name);
    HRESULT LineMute(Kind kind, const wchar_t* name, LONG* get, LONG set);
    HRESULT LineLevel(Kind kind, const wchar_t* name, ULONG* get, ULONG set);

    std::unique_ptr<karvo::audio::AlsaMixer> OpenAdapter(Kind kind) const;
    void FindBoostParts();
    void FindMonitorParts();

    std::unique_ptr<karvo::audio::PulseClient> m_pulse;
    AdapterMixerFinder m_findAdapter;
    std::optional<Endpoint> m_render;
    std::optional<Endpoint> m_capture;
    std::optional<MixerControl> m_boostSwitch;    // an automatic gain control of the capture card
    std::optional<MixerControl> m_boostLevel;     // a 0..30 dB gain in 10 dB steps of the capture card
    std::optional<MixerControl> m_monitorLevel;   // the microphone in the render card's playback mix
    std::optional<MixerControl> m_monitorMute;
};
