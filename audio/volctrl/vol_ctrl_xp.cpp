/*
 * Carries out volume, mute and boost calls directly on ALSA mixers, with one Side record each for
 * playback and recording. Selecting a device finds the mixer by card name, walks its elements and
 * stores the controls it will use. The calls that follow only pair a Side with one of its
 * controls, reopen the mixer by name and read or write. An empty mixer name or an empty control
 * marks what the card does not offer, and calls that need it fail without opening anything.
 */
#include "vol_ctrl_xp.h"

#include "karvo/audio/wave_devices.h"

using karvo::audio::AlsaMixer;
using karvo::audio::MixerElementInfo;
using namespace karvo::volctrl;

namespace {

// Elements that stand for the speakers destination's own controls, in order of preference.
constexpr std::string_view kMasterElements[] = {"Master", "Speaker", "Headphone", "PCM"};
// The element that stands for the wave-in destination's own controls.
constexpr std::string_view kCaptureElement = "Capture";

}  // namespace

// Looks for the first mixer that opens and selects its card for both sides. When none opens, the
// name stays empty, both selections fail and the two sides are left without a mixer.
CVolCtrlXP::CVolCtrlXP(std::vector<std::string> mixerDevices) : m_mixerDevices(std::move(mixerDevices)) {
    std::wstring first;
    for (const std::string& device : m_mixerDevices) {
        if (std::unique_ptr<AlsaMixer> mixer = AlsaMixer::Open(device)) {
            // The card name goes through WaveDeviceName because FindMixerByName compares names in
            // that form.
            first = karvo::audio::WaveDeviceName(mixer->CardName());
            break;
        }
    }
    SelectPlayDevice(first.c_str());
    SelectRecDevice(first.c_str());
}

// The whole name must match, letter case included. Of two cards with the same name the first in
// the list is found, and a mixer that does not open is passed over.
std::string CVolCtrlXP::FindMixerByName(const std::wstring& name) const {
    if (name.empty()) return {};
    for (const std::string& device : m_mixerDevices) {
        std::unique_ptr<AlsaMixer> mixer = AlsaMixer::Open(device);
        if (mixer && karvo::audio::WaveDeviceName(mixer->CardName()) == name) return device;
    }
    return {};
}

// The side is cleared before the search, so a failed selection also drops the device chosen
// before: it leaves the new name with an empty mixer, and later playback calls fail.
HRESULT CVolCtrlXP::SelectPlayDevice(const wchar_t* name) {
    if (!name) return E_POINTER;
    m_play = Side{};
    m_play.deviceName = name;
    std::string device = FindMixerByName(m_play.deviceName);
    std::unique_ptr<AlsaMixer> mixer = device.empty() ? nullptr : AlsaMixer::Open(device);
    if (!mixer) return E_FAIL;
    // Stored only after the mixer has opened, as the other methods take a name here to mean that a
    // device was found.
    m_play.mixer = device;

    // Volume and mute come from the same element, and the first one with either ends the search.
    // If "Master" has only a mute, the volume stays empty and "Speaker" is not tried.
    for (std::string_view master : kMasterElements) {
        m_play.volume = FindControl(*mixer, master, MixerDirection::Playback, false);
        m_play.mute = FindControl(*mixer, master, MixerDirection::Playback, true);
        if (m_play.volume || m_play.mute) break;
    }
    // Later microphone lines replace earlier ones.
    for (const MixerElementInfo& element : mixer->Elements()) {
        // Boost names are sorted out first and never reach the microphone test, so the volume of a
        // boost element cannot replace the monitor volume.
        if (IsBoostName(element.id.name)) {
            // An element that yields no boost control leaves an earlier find in place.
            if (Control boost = BoostControlOf(element)) m_play.boost = boost;
            continue;
        }
        if (!IsMicrophoneLineName(element.id.name)) continue;
        // Volume and mute are replaced separately: after one line with both, a later line with
        // only a switch changes the mute and keeps the first line's volume.
        if (element.playbackVolume) m_play.monitorVolume = MixerControl{element.id, MixerDirection::Playback, false};
        if (element.playbackSwitch) m_play.monitorMute = MixerControl{element.id, MixerDirection::Playback, true};
    }
    return S_OK;
}

// Works as SelectPlayDevice does, clearing the side first, but in the capture direction and with
// the microphone lines before the general element.
HRESULT CVolCtrlXP::SelectRecDevice(const wchar_t* name) {
    if (!name) return E_POINTER;
    m_rec = Side{};
    m_rec.deviceName = name;
    std::string device = FindMixerByName(m_rec.deviceName);
    std::unique_ptr<AlsaMixer> mixer = device.empty() ? nullptr : AlsaMixer::Open(device);
    if (!mixer) return E_FAIL;
    m_rec.mixer = device;

    for (const MixerElementInfo& element : mixer->Elements()) {
        if (IsBoostName(element.id.name)) {
            if (Control boost = BoostControlOf(element)) m_rec.boost = boost;
            continue;
        }
        if (!IsMicrophoneLineName(element.id.name)) continue;
        if (element.captureVolume) m_rec.volume = MixerControl{element.id, MixerDirection::Capture, false};
        if (element.captureSwitch) m_rec.mute = MixerControl{element.id, MixerDirection::Capture, true};
    }
    // A card whose microphone has no capture volume records through its capture element.
    if (!m_rec.volume) {
        m_rec.volume = FindControl(*mixer, kCaptureElement, MixerDirection::Capture, false);
        // The mute found on a microphone line is replaced only if the capture element has a
        // switch; otherwise it stays, and volume and mute then act on different elements.
        if (Control mute = FindControl(*mixer, kCaptureElement, MixerDirection::Capture, true)) m_rec.mute = mute;
    }
    return S_OK;
}

// The control must come from the same side as the mixer name, since its id is looked up in that
// mixer. The value is written only after a successful read.
HRESULT CVolCtrlXP::ReadVolume(const Side& side, const Control& control, ULONG* volume) {
    if (!volume) return E_POINTER;
    if (side.mixer.empty() || !control) return E_FAIL;
    std::unique_ptr<AlsaMixer> mixer = AlsaMixer::Open(side.mixer);
    std::optional<ULONG> value = mixer ? ReadRawVolume(*mixer, *control) : std::nullopt;
    if (!value) return E_FAIL;
    *volume = *value;
    return S_OK;
}

// Neither limits nor scales the volume itself; the raw value goes on to SetRawVolume.
HRESULT CVolCtrlXP::WriteVolume(const Side& side, const Control& control, ULONG volume) {
    if (side.mixer.empty() || !control) return E_FAIL;
    std::unique_ptr<AlsaMixer> mixer = AlsaMixer::Open(side.mixer);
    return mixer && SetRawVolume(*mixer, *control, volume) ? S_OK : E_FAIL;
}

HRESULT CVolCtrlXP::ReadMute(const Side& side, const Control& control, LONG* mute) {
    if (!mute) return E_POINTER;
    if (side.mixer.empty() || !control) return E_FAIL;
    std::unique_ptr<AlsaMixer> mixer = AlsaMixer::Open(side.mixer);
    // Written with its namespace because the member ReadMute would hide the function meant here;
    // SetMute, ReadBoost and their like follow the same form where names meet.
    std::optional<bool> value = mixer ? karvo::volctrl::ReadMute(*mixer, *control) : std::nullopt;
    if (!value) return E_FAIL;
    *mute = *value ? 1 : 0;
    return S_OK;
}

HRESULT CVolCtrlXP::WriteMute(const Side& side, const Control& control, LONG mute) {
    if (side.mixer.empty() || !control) return E_FAIL;
    std::unique_ptr<AlsaMixer> mixer = AlsaMixer::Open(side.mixer);
    return mixer && karvo::volctrl::SetMute(*mixer, *control, mute != 0) ? S_OK : E_FAIL;
}

// Takes the control from the side itself, as each side has a single boost. The pointer is not
// tested here, so callers must do that first.
HRESULT CVolCtrlXP::ReadBoost(const Side& side, LONG* boost) {
    if (side.mixer.empty() || !side.boost) return E_FAIL;
    std::unique_ptr<AlsaMixer> mixer = AlsaMixer::Open(side.mixer);
    std::optional<bool> on = mixer ? karvo::volctrl::ReadBoost(*mixer, *side.boost) : std::nullopt;
    if (!on) return E_FAIL;
    *boost = *on ? 1 : 0;
    return S_OK;
}

HRESULT CVolCtrlXP::WriteBoost(const Side& side, LONG boost) {
    if (side.mixer.empty() || !side.boost) return E_FAIL;
    std::unique_ptr<AlsaMixer> mixer = AlsaMixer::Open(side.mixer);
    // The mixer test comes first and stops the expression, so a mixer that did not open is not
    // dereferenced.
    return mixer && SetBoost(*mixer, *side.boost, boost != 0) ? S_OK : E_FAIL;
}

// Each of these picks a side and one of that side's controls. The recording calls use m_rec, while
// the microphone monitor calls use m_play, because the monitor is part of the playback mix.
HRESULT CVolCtrlXP::GetMixerVol(ULONG* Vol) { return ReadVolume(m_play, m_play.volume, Vol); }
HRESULT CVolCtrlXP::SetMixerVol(ULONG Vol) { return WriteVolume(m_play, m_play.volume, Vol); }
HRESULT CVolCtrlXP::GetMixerVolumeMute(LONG* bMute) { return ReadMute(m_play, m_play.mute, bMute); }
HRESULT CVolCtrlXP::SetMixerVolumeMute(LONG isMute) { return WriteMute(m_play, m_play.mute, isMute); }
HRESULT CVolCtrlXP::GetRecMicVol(ULONG* Vol) { return ReadVolume(m_rec, m_rec.volume, Vol); }
HRESULT CVolCtrlXP::SetRecMicVol(ULONG pValue) { return WriteVolume(m_rec, m_rec.volume, pValue); }
HRESULT CVolCtrlXP::GetRecMicMute(LONG* bMute) { return ReadMute(m_rec, m_rec.mute, bMute); }
HRESULT CVolCtrlXP::SetRecMicMute(LONG isMute) { return WriteMute(m_rec, m_rec.mute, isMute); }
HRESULT CVolCtrlXP::SetPlayMicVol(ULONG Value) { return WriteVolume(m_play, m_play.monitorVolume, Value); }
HRESULT CVolCtrlXP::GetPlayMicVol(ULONG* Vol) { return ReadVolume(m_play, m_play.monitorVolume, Vol); }
HRESULT CVolCtrlXP::SetPlayMicMute(LONG isMute) { return WriteMute(m_play, m_play.monitorMute, isMute); }
HRESULT CVolCtrlXP::GetPlayMicMute(LONG* bMute) { return ReadMute(m_play, m_play.monitorMute, bMute); }

// Both a null pointer and a missing boost answer E_NOTIMPL; in the second case the caller's value
// is 0 as well.
HRESULT CVolCtrlXP::IsSupportPlayMicBoost(LONG* pBSupport) {
    if (!pBSupport) return E_NOTIMPL;
    *pBSupport = 0;
    if (!m_play.boost) return E_NOTIMPL;
    *pBSupport = 1;
    return S_OK;
}

HRESULT CVolCtrlXP::GetPlayMicBoost(LONG* Boost) { return Boost ? ReadBoost(m_play, Boost) : E_POINTER; }
HRESULT CVolCtrlXP::SetPlayMicBoost(LONG isBoost) { return WriteBoost(m_play, isBoost); }

// Same steps as the playback query but with E_FAIL as the negative answer, so callers cannot test
// both for one error code.
HRESULT CVolCtrlXP::IsSupportRecMicBoost(LONG* pBSupport) {
    if (!pBSupport) return E_FAIL;
    *pBSupport = 0;
    if (!m_rec.boost) return E_FAIL;
    *pBSupport = 1;
    return S_OK;
}

// Sets 0 before reading, so a failure leaves "off" behind, where GetPlayMicBoost leaves the
// caller's value unchanged.
HRESULT CVolCtrlXP::GetRecMicBoost(LONG* Boost) {
    if (!Boost) return E_POINTER;
    *Boost = 0;
    return ReadBoost(m_rec, Boost);
}

HRESULT CVolCtrlXP::SetRecMicBoost(LONG isBoost) { return WriteBoost(m_rec, isBoost); }

// The direction is a parameter because a Side does not record whether it is for playback or
// capture; callers have to pass the one that belongs to it.
HRESULT CVolCtrlXP::LineMute(const Side& side, MixerDirection direction, const wchar_t* name, LONG* get, LONG set) {
    if (!name) return E_POINTER;
    std::unique_ptr<AlsaMixer> mixer = side.mixer.empty() ? nullptr : AlsaMixer::Open(side.mixer);
    return mixer ? NamedLineMute(*mixer, name, direction, get, set) : E_FAIL;
}

HRESULT CVolCtrlXP::LineVolume(const Side& side, MixerDirection direction, const wchar_t* name, ULONG* get,
                               ULONG set) {
    if (!name) return E_POINTER;
    std::unique_ptr<AlsaMixer> mixer = side.mixer.empty() ? nullptr : AlsaMixer::Open(side.mixer);
    return mixer ? NamedLineVolume(*mixer, name, direction, false, get, set) : E_FAIL;
}

// A getter without a place for its value fails as a line that is not there does.
HRESULT CVolCtrlXP::SetRecLineMute(const wchar_t* name, LONG isMute) {
    return LineMute(m_rec, MixerDirection::Capture, name, nullptr, isMute);
}
HRESULT CVolCtrlXP::GetRecLineMute(const wchar_t* name, LONG* bMute) {
    // Without this test a null pointer would reach LineMute as a request to write 0, which unmutes
    // the line.
    return bMute ? LineMute(m_rec, MixerDirection::Capture, name, bMute, 0) : E_FAIL;
}
HRESULT CVolCtrlXP::SetPlayLineMute(const wchar_t* name, LONG isMute) {
    return LineMute(m_play, MixerDirection::Playback, name, nullptr, isMute);
}
HRESULT CVolCtrlXP::GetPlayLineMute(const wchar_t* name, LONG* bMute) {
    return bMute ? LineMute(m_play, MixerDirection::Playback, name, bMute, 0) : E_FAIL;
}
HRESULT CVolCtrlXP::SetRecLineVol(const wchar_t* name, ULONG Vol) {
    return LineVolume(m_rec, MixerDirection::Capture, name, nullptr, Vol);
}
HRESULT CVolCtrlXP::GetRecLineVol(const wchar_t* name, ULONG* Vol) {
    // The same guard for volumes: a null pointer passed on would set the line to 0.
    return Vol ? LineVolume(m_rec, MixerDirection::Capture, name, Vol, 0) : E_FAIL;
}
HRESULT CVolCtrlXP::SetPlayLineVol(const wchar_t* name, ULONG Vol) {
    return LineVolume(m_play, MixerDirection::Playback, name, nullptr, Vol);
}
HRESULT CVolCtrlXP::GetPlayLineVol(const wchar_t* name, ULONG* Vol) {
    return Vol ? LineVolume(m_play, MixerDirection::Playback, name, Vol, 0) : E_FAIL;
}
