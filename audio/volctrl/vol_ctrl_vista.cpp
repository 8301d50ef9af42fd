/*
 * Routes volume calls to two places: master and recording volume and mute go to a PulseAudio
 * client under the chosen sink's or source's name, while microphone monitor, boost and named lines
 * go to the ALSA mixer of the card behind that device. The constructor and SelectDevice fill
 * m_render and m_capture, then search the card's mixer again for the controls of that side. Later
 * calls use those stored controls, so an endpoint must not change without its Find method running
 * after it. The mixer itself is opened anew for each call and closed on return.
 */
#include "vol_ctrl_vista.h"

#include <cstdlib>
#include <cwchar>

#include "karvo/text_codec.h"

using karvo::audio::AlsaMixer;
using karvo::audio::MixerDirection;
using karvo::audio::MixerRange;
using karvo::audio::PulseClient;
using karvo::audio::PulseDevice;
using karvo::audio::PulseServerState;
using namespace karvo::volctrl;

namespace {

// Microphone connectors of the render card, tried in this order: the names Windows
// drivers give, then the ALSA names of microphone inputs in the playback mix.
constexpr std::string_view kMicrophoneConnectors[] = {
    "麦克风", "麦克风音量", "Microphone", "Rear Blue In", "Mic", "Front Mic", "Rear Mic",
};

// The boost level is a gain of exactly 0..30 dB in 10 dB steps (hundredths of a dB).
constexpr long kBoostTopDb = 3000;
// Used as a check on step size: the decibel range must equal this times the number of steps, so
// 3000 passes only with three steps above the lowest.
constexpr long kBoostStepDb = 1000;
// Written when the boost is turned on, two steps up from 0; turning it off writes 0.
constexpr long kBoostOnDb = 2000;

// The result points into the caller's vector and is valid only as long as that vector lives. Null
// means no device has the name, or only a monitor has it.
const PulseDevice* FindByName(const std::vector<PulseDevice>& devices, const std::string& name) {
    for (const PulseDevice& device : devices)
        if (device.name == name && !device.isMonitor) return &device;
    return nullptr;
}

}  // namespace

// Accepts card numbers only: "1" gives "hw:1", while an empty text or one with a letter in it
// gives an empty name, which OpenAdapter takes as having no mixer.
std::string CardMixerOfPulseDevice(const PulseDevice& device) {
    if (device.alsaCard.empty() || device.alsaCard.find_first_not_of("0123456789") != std::string::npos) return {};
    return "hw:" + device.alsaCard;
}

// A null client is replaced by a default one, so m_pulse can be used without a check elsewhere.
// The finder may be empty too and is tested before each call, as calling an empty std::function
// throws.
CVolCtrlVista::CVolCtrlVista(std::unique_ptr<PulseClient> client, AdapterMixerFinder findAdapter)
    : m_pulse(client ? std::move(client) : std::make_unique<PulseClient>()), m_findAdapter(std::move(findAdapter)) {
    // Without a snapshot both endpoints stay unset, and the volume and mute calls then answer
    // E_FAIL until a device is selected.
    if (std::optional<PulseServerState> state = m_pulse->Snapshot()) {
        const PulseDevice* capture = FindByName(state->sources, state->defaultSource);
        // Runs only when the default source was not found or is a monitor, and stops at the first
        // source that is a real input.
        for (size_t i = 0; !capture && i < state->sources.size(); ++i)
            if (!state->sources[i].isMonitor) capture = &state->sources[i];
        // The endpoint keeps its own strings, because the snapshot that capture points into ends
        // with this block.
        if (capture) m_capture = Endpoint{capture->name, m_findAdapter ? m_findAdapter(*capture) : ""};
        // The render side has no fallback like the one for sources: a default sink that is not in
        // the list leaves m_render unset.
        if (const PulseDevice* render = FindByName(state->sinks, state->defaultSink))
            m_render = Endpoint{render->name, m_findAdapter ? m_findAdapter(*render) : ""};
    }
    // Both searches open their mixer through the endpoints, so they come after these are set.
    FindBoostParts();
    FindMonitorParts();
}

CVolCtrlVista::~CVolCtrlVista() = default;

// Hands the caller a mixer of its own, or null when the side has no device, its card has no mixer
// name or opening fails. Callers test for null before use.
std::unique_ptr<AlsaMixer> CVolCtrlVista::OpenAdapter(Kind kind) const {
    const std::optional<Endpoint>& endpoint = EndpointOf(kind);
    if (!endpoint || endpoint->adapterMixer.empty()) return nullptr;
    return AlsaMixer::Open(endpoint->adapterMixer);
}

// Sets at most one of the two boost members, since the search ends at the first match. Both are
// cleared first, so that a device without a mixer does not keep controls that belong to the card
// chosen before.
void CVolCtrlVista::FindBoostParts() {
    m_boostSwitch.reset();
    m_boostLevel.reset();
    std::unique_ptr<AlsaMixer> mixer = OpenAdapter(Kind::Source);
    if (!mixer) return;
    // Whichever comes first in the card's order: a gain control, or the boost gain.
    for (const karvo::audio::MixerElementInfo& element : mixer->Elements()) {
        // The name alone is not enough, as the control is used as a switch; an element with
        // switches on both sides is used on its capture side.
        if (IsGainControlName(element.id.name) && (element.captureSwitch || element.playbackSwitch)) {
            MixerDirection direction = element.captureSwitch ? MixerDirection::Capture : MixerDirection::Playback;
            m_boostSwitch = MixerControl{element.id, direction, true};
            return;
        }
        if (!element.captureVolume && !element.playbackVolume) continue;
        MixerDirection direction = element.captureVolume ? MixerDirection::Capture : MixerDirection::Playback;
        // The range is asked for twice, in hundredths of a dB and in the control's own steps,
        // because only the two together give the size of one step.
        std::optional<MixerRange> db = mixer->DbRange(element.id, direction);
        std::optional<MixerRange> steps = mixer->VolumeRange(element.id, direction);
        // With 0..3000 over steps 0..3, 3000 equals 1000 * 3 and the control is taken. The same
        // range over steps 0..30 would need 30000 and is passed over, as is a gain that starts
        // below 0 dB.
        if (db && steps && db->min == 0 && db->max == kBoostTopDb &&
            (db->max - db->min) == kBoostStepDb * (steps->max - steps->min)) {
            m_boostLevel = MixerControl{element.id, direction, false};
            return;
        }
    }
}

// The volume decides which connector is used: one that has only a mute is passed over. The mute is
// then looked up under the same name, so level and mute belong together, and it may stay empty, in
// which case only the monitor mute calls fail.
void CVolCtrlVista::FindMonitorParts() {
    m_monitorLevel.reset();
    m_monitorMute.reset();
    std::unique_ptr<AlsaMixer> mixer = OpenAdapter(Kind::Sink);
    if (!mixer) return;
    for (std::string_view name : kMicrophoneConnectors) {
        m_monitorLevel = FindControl(*mixer, name, MixerDirection::Playback, false);
        if (!m_monitorLevel) continue;
        m_monitorMute = FindControl(*mixer, name, MixerDirection::Playback, true);
        return;
    }
}

// A null pointer or a side without a device leaves the caller's value alone; from then on a
// failure leaves 0. The device is looked up by name on each call, so no level is kept here that
// could grow old.
HRESULT CVolCtrlVista::GetVolume(Kind kind, ULONG* volume) {
    if (!volume) return E_POINTER;
    const std::optional<Endpoint>& endpoint = EndpointOf(kind);
    if (!endpoint) return E_FAIL;
    *volume = 0;   // what a failed read leaves
    std::optional<PulseDevice> device = m_pulse->FindDevice(kind, endpoint->pulseName);
    if (!device) return E_FAIL;
    *volume = VolumeOfPulse(device->volume);
    return S_OK;
}

// PulseVolumeOf converts from the caller's scale, the opposite way to VolumeOfPulse in GetVolume;
// the two must stay a matching pair or a value set would read back differently.
HRESULT CVolCtrlVista::SetVolume(Kind kind, ULONG volume) {
    const std::optional<Endpoint>& endpoint = EndpointOf(kind);
    if (!endpoint) return E_FAIL;
    return m_pulse->SetVolume(kind, endpoint->pulseName, PulseVolumeOf(volume)) ? S_OK : E_FAIL;
}

// Unlike GetVolume, this writes the result only on success, so a failed lookup leaves the caller's
// value as it was.
HRESULT CVolCtrlVista::GetMute(Kind kind, LONG* mute) {
    if (!mute) return E_POINTER;
    const std::optional<Endpoint>& endpoint = EndpointOf(kind);
    if (!endpoint) return E_FAIL;
    std::optional<PulseDevice> device = m_pulse->FindDevice(kind, endpoint->pulseName);
    if (!device) return E_FAIL;
    *mute = device->muted ? 1 : 0;
    return S_OK;
}

// Anything but 0 mutes, while GetMute reports exactly 0 or 1.
HRESULT CVolCtrlVista::SetMute(Kind kind, LONG mute) {
    const std::optional<Endpoint>& endpoint = EndpointOf(kind);
    if (!endpoint) return E_FAIL;
    return m_pulse->SetMute(kind, endpoint->pulseName, mute != 0) ? S_OK : E_FAIL;
}

HRESULT CVolCtrlVista::GetMixerVol(ULONG* Vol) { return GetVolume(Kind::Sink, Vol); }
HRESULT CVolCtrlVista::SetMixerVol(ULONG Vol) { return SetVolume(Kind::Sink, Vol); }
HRESULT CVolCtrlVista::GetMixerVolumeMute(LONG* bMute) { return GetMute(Kind::Sink, bMute); }
HRESULT CVolCtrlVista::SetMixerVolumeMute(LONG isMute) { return SetMute(Kind::Sink, isMute); }
HRESULT CVolCtrlVista::GetRecMicVol(ULONG* Vol) { return GetVolume(Kind::Source, Vol); }
HRESULT CVolCtrlVista::SetRecMicVol(ULONG pValue) { return SetVolume(Kind::Source, pValue); }
HRESULT CVolCtrlVista::GetRecMicMute(LONG* bMute) { return GetMute(Kind::Source, bMute); }
HRESULT CVolCtrlVista::SetRecMicMute(LONG isMute) { return SetMute(Kind::Source, isMute); }

// The stored control names an element of the render card, so it has to be used with the Sink
// mixer. The control is tested first, which spares opening a mixer when there is nothing to set.
HRESULT CVolCtrlVista::SetPlayMicVol(ULONG Value) {
    if (!m_monitorLevel) return E_FAIL;
    std::unique_ptr<AlsaMixer> mixer = OpenAdapter(Kind::Sink);
    return mixer && SetLevel(*mixer, *m_monitorLevel, Value) ? S_OK : E_FAIL;
}

HRESULT CVolCtrlVista::GetPlayMicVol(ULONG* Vol) {
    if (!Vol) return E_POINTER;
    if (!m_monitorLevel) return E_FAIL;
    std::unique_ptr<AlsaMixer> mixer = OpenAdapter(Kind::Sink);
    // A mixer that does not open and a level that cannot be read both end as an empty value, and
    // Vol is written only past that check.
    std::optional<ULONG> level = mixer ? ReadLevel(*mixer, *m_monitorLevel) : std::nullopt;
    if (!level) return E_FAIL;
    *Vol = *level;
    return S_OK;
}

HRESULT CVolCtrlVista::SetPlayMicMute(LONG isMute) {
    if (!m_monitorMute) return E_FAIL;
    std::unique_ptr<AlsaMixer> mixer = OpenAdapter(Kind::Sink);
    // The full name is needed: inside the class, SetMute would find the member function, which
    // mutes the sink or source instead.
    return mixer && karvo::volctrl::SetMute(*mixer, *m_monitorMute, isMute != 0) ? S_OK : E_FAIL;
}

HRESULT CVolCtrlVista::GetPlayMicMute(LONG* bMute) {
    if (!bMute) return E_POINTER;
    if (!m_monitorMute) return E_FAIL;
    std::unique_ptr<AlsaMixer> mixer = OpenAdapter(Kind::Sink);
    std::optional<bool> muted = mixer ? ReadMute(*mixer, *m_monitorMute) : std::nullopt;
    if (!muted) return E_FAIL;
    *bMute = *muted ? 1 : 0;
    return S_OK;
}

// The playback boost calls do not touch the caller's value, not even to report 0, so the result
// alone tells that there is no support.
HRESULT CVolCtrlVista::IsSupportPlayMicBoost(LONG*) { return E_NOTIMPL; }
HRESULT CVolCtrlVista::GetPlayMicBoost(LONG*) { return E_NOTIMPL; }
HRESULT CVolCtrlVista::SetPlayMicBoost(LONG) { return E_NOTIMPL; }

// Having no boost is a successful answer here, S_OK with 0. It reads only what FindBoostParts
// stored and does not open the mixer.
HRESULT CVolCtrlVista::IsSupportRecMicBoost(LONG* pBSupport) {
    if (!pBSupport) return E_POINTER;
    *pBSupport = m_boostSwitch || m_boostLevel ? 1 : 0;
    return S_OK;
}

// The switch's result decides; a boost level alone still reports and moves the level
// but answers E_FAIL, as the card has no switch.
HRESULT CVolCtrlVista::GetRecMicBoost(LONG* Boost) {
    if (!Boost) return E_POINTER;
    HRESULT result = E_FAIL;
    std::unique_ptr<AlsaMixer> mixer = OpenAdapter(Kind::Source);
    if (!mixer) return E_FAIL;
    if (m_boostSwitch) {
        std::optional<bool> on = ReadBoost(*mixer, *m_boostSwitch);
        if (on) {
            *Boost = *on ? 1 : 0;
            result = S_OK;
        }
    }
    if (m_boostLevel) {
        std::optional<long> db = mixer->VolumeDb(m_boostLevel->id, m_boostLevel->direction);
        // Any gain above 0 dB counts as on, so a level of 1000 reads as boosted although
        // SetRecMicBoost writes 2000.
        if (db) *Boost = *db > 0 ? 1 : 0;
    }
    return result;
}

HRESULT CVolCtrlVista::SetRecMicBoost(LONG isBoost) {
    HRESULT result = E_FAIL;
    std::unique_ptr<AlsaMixer> mixer = OpenAdapter(Kind::Source);
    if (!mixer) return E_FAIL;
    if (m_boostSwitch) result = SetBoost(*mixer, *m_boostSwitch, isBoost != 0) ? S_OK : E_FAIL;
    // Both values written, 2000 and 0, are whole steps of the 1000 grid that FindBoostParts
    // requires of this control.
    if (m_boostLevel) mixer->SetVolumeDb(m_boostLevel->id, m_boostLevel->direction, isBoost ? kBoostOnDb : 0, -1);
    return result;
}

// The new endpoint is stored only once a match is found, so a failed selection keeps the earlier
// device and its controls. Only the chosen side changes. An empty text is contained in every
// description and so selects the first device that is not a monitor.
HRESULT CVolCtrlVista::SelectDevice(Kind kind, const wchar_t* name) {
    if (!name) return E_POINTER;
    std::optional<PulseServerState> state = m_pulse->Snapshot();
    if (!state) return E_FAIL;
    // The first device whose description holds the text (letter case counts): callers
    // pass names cut to the wave device length.
    const std::vector<PulseDevice>& devices = kind == Kind::Sink ? state->sinks : state->sources;
    for (const PulseDevice& device : devices) {
        if (device.isMonitor) continue;
        if (karvo::Utf8ToWide(device.description).find(name) == std::wstring::npos) continue;
        Endpoint endpoint{device.name, m_findAdapter ? m_findAdapter(device) : ""};
        if (kind == Kind::Sink) {
            m_render = endpoint;
            // Has to follow the assignment, since the search opens the mixer of the endpoint just
            // stored.
            FindMonitorParts();
        } else {
            m_capture = endpoint;
            FindBoostParts();
        }
        return S_OK;
    }
    // No match has a result of its own, apart from E_FAIL for a server that gave no snapshot.
    return E_NOTIMPL;
}

HRESULT CVolCtrlVista::SelectPlayDevice(const wchar_t* name) { return SelectDevice(Kind::Sink, name); }
HRESULT CVolCtrlVista::SelectRecDevice(const wchar_t* name) { return SelectDevice(Kind::Source, name); }

// One path for both directions of the call: a null get means write set, otherwise the mute is read
// into get. The side also fixes the direction, playback for the sink and capture for the source.
HRESULT CVolCtrlVista::LineMute(Kind kind, const wchar_t* name, LONG* get, LONG set) {
    if (!name) return E_POINTER;
    if (!EndpointOf(kind)) return E_FAIL;
    std::unique_ptr<AlsaMixer> mixer = OpenAdapter(kind);
    if (!mixer) return E_FAIL;
    return NamedLineMute(*mixer, name, kind == Kind::Sink ? MixerDirection::Playback : MixerDirection::Capture, get, set);
}

HRESULT CVolCtrlVista::LineLevel(Kind kind, const wchar_t* name, ULONG* get, ULONG set) {
    if (!name) return E_POINTER;
    if (!EndpointOf(kind)) return E_FAIL;
    std::unique_ptr<AlsaMixer> mixer = OpenAdapter(kind);
    if (!mixer) return E_FAIL;
    MixerDirection direction = kind == Kind::Sink ? MixerDirection::Playback : MixerDirection::Capture;
    return NamedLineVolume(*mixer, name, direction, true, get, set);
}

HRESULT CVolCtrlVista::SetRecLineMute(const wchar_t* name, LONG isMute) {
    return LineMute(Kind::Source, name, nullptr, isMute);
}
HRESULT CVolCtrlVista::GetRecLineMute(const wchar_t* name, LONG* bMute) {
    // The pointer is tested here because a null one would turn the read into a write of 0 and
    // unmute the line.
    return bMute ? LineMute(Kind::Source, name, bMute, 0) : E_POINTER;
}
HRESULT CVolCtrlVista::SetPlayLineMute(const wchar_t* name, LONG isMute) {
    return LineMute(Kind::Sink, name, nullptr, isMute);
}
HRESULT CVolCtrlVista::GetPlayLineMute(const wchar_t* name, LONG* bMute) {
    return bMute ? LineMute(Kind::Sink, name, bMute, 0) : E_POINTER;
}
HRESULT CVolCtrlVista::SetRecLineVol(const wchar_t* name, ULONG Vol) { return LineLevel(Kind::Source, name, nullptr, Vol); }
HRESULT CVolCtrlVista::GetRecLineVol(const wchar_t* name, ULONG* Vol) {
    // As with the mutes, a null pointer passed on would become a write, setting the line's volume
    // to 0.
    return Vol ? LineLevel(Kind::Source, name, Vol, 0) : E_POINTER;
}
HRESULT CVolCtrlVista::SetPlayLineVol(const wchar_t* name, ULONG Vol) { return LineLevel(Kind::Sink, name, nullptr, Vol); }
HRESULT CVolCtrlVista::GetPlayLineVol(const wchar_t* name, ULONG* Vol) {
    return Vol ? LineLevel(Kind::Sink, name, Vol, 0) : E_POINTER;
}
