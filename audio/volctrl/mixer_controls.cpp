/*
 * Translates the 0..65535 volumes into PulseAudio units, raw mixer steps and hundredths of a
 * decibel, and applies them to mixer elements. A caller first gets a MixerControl from FindControl
 * or BoostControlOf and passes it to the set and read functions; NamedLineMute and NamedLineVolume
 * do both steps. Ranges are asked from the mixer again on each call and nothing is remembered in
 * between. Failures travel up as false or an empty optional and become E_FAIL in the named-line
 * functions.
 */
#include "mixer_controls.h"

#include <algorithm>
#include <cmath>

#include "karvo/audio/pulse_client.h"
#include "karvo/text_codec.h"

namespace karvo::volctrl {

namespace {

// Changes only ASCII letters, whatever the locale. The bytes of multi-byte UTF-8 characters lie
// outside A to Z, so Chinese names pass unchanged, and the length stays the same, which
// IsBoostName relies on.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool EndsWith(std::string_view text, std::string_view end) {
    // The size test must come first: with a shorter text the subtraction would wrap and substr
    // would throw.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The names of microphone boost controls, in lower case.
constexpr std::string_view kBoostNames[] = {
    "麦克风加强", "麦克风增强", "麦克风增量", "麦克风音量加强", "麦克风音量增强", "自动增益控制",
    "麦克风自动增益控制", "麦克风音量自动增益控制", "麦克风+20db增益", "麥克風加強", "麥克風增強",
    "麥克風增量", "麥克風音量加強", "麥克風音量增強", "自動增益控制", "麥克風自動增益控制",
    "克風音量自動增益控制", "麥克風+20db增益", "mic boost", "microphone boost", "mic + 20db",
    "microphone + 20db", "agc",
};

struct Amplitudes {
    float minDb;
    float maxDb;
    float minAmplitude;
    float maxAmplitude;
};

// The mixer counts in hundredths of a decibel. A range of -6000..0 becomes -60..0 dB and, through
// 10^(dB/20), amplitudes 0.001..1.
Amplitudes AmplitudesOf(const MixerRange& db) {
    Amplitudes a;
    a.minDb = static_cast<float>(db.min) / 100.0f;
    a.maxDb = static_cast<float>(db.max) / 100.0f;
    a.minAmplitude = std::pow(10.0f, a.minDb / 20.0f);
    a.maxAmplitude = std::pow(10.0f, a.maxDb / 20.0f);
    return a;
}

}  // namespace

uint32_t PulseVolumeOf(ULONG volume) {
    // With PulseAudio's norm of 65536, volume 1 becomes (65536 + 65534) / 65535 = 2, and
    // VolumeOfPulse(2) gives 1 again. Plain truncation would store 1, which reads back as 0.
    uint64_t capped = std::min<ULONG>(volume, kFullVolume);
    // Rounded up so that the truncating read gives the same volume back.
    return static_cast<uint32_t>((capped * audio::kPulseVolumeNorm + kFullVolume - 1) / kFullVolume);
}

ULONG VolumeOfPulse(uint32_t pulseVolume) {
    // The product needs 64 bits, because amplified volumes above the norm would overflow 32. At
    // 150 %, 98304 gives 98302, which is then capped to 65535.
    uint64_t volume = uint64_t{pulseVolume} * kFullVolume / audio::kPulseVolumeNorm;
    return static_cast<ULONG>(std::min<uint64_t>(volume, kFullVolume));
}

// On a range of 0..31, volume 32768 gives 0.50001 * 31 = 15.5002, rounded to step 16. Adding
// range.min keeps ranges that do not start at 0 correct.
long RawOf(ULONG volume, const MixerRange& range) {
    double fraction = static_cast<double>(std::min<ULONG>(volume, kFullVolume)) / kFullVolume;
    return range.min + std::lround(fraction * static_cast<double>(range.max - range.min));
}

ULONG VolumeOfRaw(long raw, const MixerRange& range) {
    // A control with a single step would otherwise divide by zero.
    if (range.max <= range.min) return 0;
    double fraction = static_cast<double>(std::clamp(raw, range.min, range.max) - range.min) /
                      static_cast<double>(range.max - range.min);
    // Coarse controls do not return the exact volume: step 16 of 0..31 reads as 33825, though
    // 32768 had set it.
    return static_cast<ULONG>(std::lround(fraction * kFullVolume));
}

bool SetLevel(AlsaMixer& mixer, const MixerControl& control, ULONG volume) {
    std::optional<MixerRange> db = mixer.DbRange(control.id, control.direction);
    if (!db) return SetRawVolume(mixer, control, volume);
    Amplitudes a = AmplitudesOf(*db);
    float fraction = static_cast<float>(std::min<ULONG>(volume, kFullVolume)) / static_cast<float>(kFullVolume);
    // On -6000..0 the volume 32768 gives amplitude 0.5005, hence -6.01 dB and -601 hundredths.
    // Half the scale is half the amplitude, not half the decibels, which would be -30 dB.
    float level = 20.0f * std::log10(a.minAmplitude + (a.maxAmplitude - a.minAmplitude) * fraction);
    long hundredths = db->min;
    // A very low bottom, such as -1000 dB, underflows to amplitude 0, and volume 0 then gives
    // log10(0), minus infinity. lround has no usable result for that, so the lowest level set
    // above stands.
    if (std::isfinite(level)) hundredths = std::clamp(std::lround(level * 100.0f), db->min, db->max);
    return mixer.SetVolumeDb(control.id, control.direction, hundredths, -1);
}

// Reverses SetLevel from the level the mixer reports: on -6000..0, -600 gives amplitude 0.5012 and
// volume 32812. It must choose between decibels and raw steps by the same DbRange test as
// SetLevel, or a volume set on one scale would be read on the other.
std::optional<ULONG> ReadLevel(const AlsaMixer& mixer, const MixerControl& control) {
    std::optional<MixerRange> db = mixer.DbRange(control.id, control.direction);
    if (!db) return ReadRawVolume(mixer, control);
    std::optional<long> hundredths = mixer.VolumeDb(control.id, control.direction);
    if (!hundredths) return std::nullopt;
    Amplitudes a = AmplitudesOf(*db);
    // Covers a flat range and one whose two ends both underflow to 0; either would divide by zero
    // below.
    if (a.maxAmplitude <= a.minAmplitude) return 0;
    float level = static_cast<float>(*hundredths) / 100.0f;
    float percent = (std::pow(10.0f, level / 20.0f) - a.minAmplitude) / (a.maxAmplitude - a.minAmplitude) * 100.0f;
    float volume = percent * static_cast<float>(kFullVolume) / 100.0f;
    // The clamp comes before the cast because converting a negative float to an unsigned type is
    // undefined.
    return static_cast<ULONG>(std::clamp(volume, 0.0f, static_cast<float>(kFullVolume)));
}

bool SetRawVolume(AlsaMixer& mixer, const MixerControl& control, ULONG volume) {
    std::optional<MixerRange> range = mixer.VolumeRange(control.id, control.direction);
    return range && mixer.SetVolume(control.id, control.direction, RawOf(volume, *range));
}

std::optional<ULONG> ReadRawVolume(const AlsaMixer& mixer, const MixerControl& control) {
    std::optional<MixerRange> range = mixer.VolumeRange(control.id, control.direction);
    if (!range) return std::nullopt;
    std::optional<long> raw = mixer.Volume(control.id, control.direction);
    if (!raw) return std::nullopt;
    return VolumeOfRaw(*raw, *range);
}

// A mixer switch is on when sound passes, so mute is its opposite; ReadMute inverts it back.
bool SetMute(AlsaMixer& mixer, const MixerControl& control, bool mute) {
    return mixer.SetSwitch(control.id, control.direction, !mute);
}

std::optional<bool> ReadMute(const AlsaMixer& mixer, const MixerControl& control) {
    std::optional<bool> on = mixer.Switch(control.id, control.direction);
    // An unreadable switch stays an empty result, so that it is not taken for an unmuted line.
    if (!on) return std::nullopt;
    return !*on;
}

// A boost switch is passed on without the inversion that mutes need. For a gain, off means the
// range's lowest step, which need not be 0.
bool SetBoost(AlsaMixer& mixer, const MixerControl& control, bool on) {
    if (control.isSwitch) return mixer.SetSwitch(control.id, control.direction, on);
    std::optional<MixerRange> range = mixer.VolumeRange(control.id, control.direction);
    if (!range) return false;
    if (!on) return mixer.SetVolume(control.id, control.direction, range->min);
    // 2000 hundredths are +20 dB. A gain of 0..3000 is therefore set to 20 dB, not to its top of
    // 30.
    if (mixer.DbRange(control.id, control.direction)) return mixer.SetVolumeDb(control.id, control.direction, 2000, -1);
    return mixer.SetVolume(control.id, control.direction, range->max);
}

std::optional<bool> ReadBoost(const AlsaMixer& mixer, const MixerControl& control) {
    if (control.isSwitch) return mixer.Switch(control.id, control.direction);
    std::optional<MixerRange> range = mixer.VolumeRange(control.id, control.direction);
    std::optional<long> raw = mixer.Volume(control.id, control.direction);
    if (!range || !raw) return std::nullopt;
    // Any step above the lowest counts as on, including gains that SetBoost would not choose
    // itself: raw 1 on 0..3 reads as on.
    return *raw > range->min;
}

// The space in " mic" keeps words that merely end in those letters, such as "Dynamic", from
// matching. "Microphone" may stand anywhere in the name, so "Microphone Boost" counts as a line
// too, while "Mic Boost" does not.
bool IsMicrophoneLineName(std::string_view name) {
    std::string lower = Lower(name);
    return lower == "mic" || EndsWith(lower, " mic") || lower.find("microphone") != std::string::npos ||
           name == "麦克风" || name == "麥克風";
}

bool IsBoostName(std::string_view name) {
    std::string lower = Lower(name);
    for (std::string_view boost : kBoostNames)
        if (lower == boost) return true;
    // Cutting the 6 bytes of " boost" from "Front Mic Boost" leaves "Front Mic", a microphone
    // line. "Headphone Boost" leaves "Headphone" and is refused.
    return EndsWith(lower, " boost") && IsMicrophoneLineName(name.substr(0, name.size() - 6));
}

// "agc" must stand as a word of its own: "Mic AGC" and "AGC Capture" match, "Magcard" does not.
// Plain "AGC" is also in kBoostNames, so one name can pass both tests, and a caller that tells
// them apart must decide which comes first.
bool IsGainControlName(std::string_view name) {
    std::string lower = Lower(name);
    return lower.find("auto gain control") != std::string::npos || lower == "agc" || lower.rfind("agc ", 0) == 0 ||
           EndsWith(lower, " agc") || lower.find(" agc ") != std::string::npos ||
           lower.find("自动增益控制") != std::string::npos || lower.find("自動增益控制") != std::string::npos;
}

std::optional<MixerControl> FindControl(const AlsaMixer& mixer, std::string_view name, MixerDirection direction,
                                        bool wantSwitch) {
    for (const audio::MixerElementInfo& element : mixer.Elements()) {
        // The comparison is exact, letter case included. An element with the right name but
        // without the wanted control is passed over, so a later one of the same name can still be
        // found.
        if (element.id.name != name) continue;
        bool capture = direction == MixerDirection::Capture;
        bool has = wantSwitch ? (capture ? element.captureSwitch : element.playbackSwitch)
                              : (capture ? element.captureVolume : element.playbackVolume);
        if (has) return MixerControl{element.id, direction, wantSwitch};
    }
    return std::nullopt;
}

// Being a switch outweighs the direction: an element with a capture volume and a playback switch
// yields the playback switch.
std::optional<MixerControl> BoostControlOf(const audio::MixerElementInfo& element) {
    if (element.captureSwitch) return MixerControl{element.id, MixerDirection::Capture, true};
    if (element.playbackSwitch) return MixerControl{element.id, MixerDirection::Playback, true};
    if (element.captureVolume) return MixerControl{element.id, MixerDirection::Capture, false};
    if (element.playbackVolume) return MixerControl{element.id, MixerDirection::Playback, false};
    return std::nullopt;
}

// A null get selects writing, so a getter must reject its caller's null pointer before coming
// here, or the read would become a write of set. With get given, set is ignored, and *get is
// written only on success.
HRESULT NamedLineMute(AlsaMixer& mixer, const wchar_t* name, MixerDirection direction, LONG* get, LONG set) {
    std::optional<MixerControl> control = FindControl(mixer, NameText(name), direction, true);
    if (!control) return E_FAIL;
    if (!get) return SetMute(mixer, *control, set != 0) ? S_OK : E_FAIL;
    std::optional<bool> muted = ReadMute(mixer, *control);
    if (!muted) return E_FAIL;
    *get = *muted ? 1 : 0;
    return S_OK;
}

// Reads and writes of one line must use the same decibelScale. On a control of -6000..0, 32768
// means about -6 dB on the decibel scale but the middle step in raw terms, so mixing them returns
// a different volume.
HRESULT NamedLineVolume(AlsaMixer& mixer, const wchar_t* name, MixerDirection direction, bool decibelScale,
                        ULONG* get, ULONG set) {
    std::optional<MixerControl> control = FindControl(mixer, NameText(name), direction, false);
    if (!control) return E_FAIL;
    if (!get) return (decibelScale ? SetLevel(mixer, *control, set) : SetRawVolume(mixer, *control, set)) ? S_OK : E_FAIL;
    std::optional<ULONG> volume = decibelScale ? ReadLevel(mixer, *control) : ReadRawVolume(mixer, *control);
    if (!volume) return E_FAIL;
    *get = *volume;
    return S_OK;
}

// A null name becomes an empty one and is looked up like any other, so WideToUtf8 never receives
// null from here.
std::string NameText(const wchar_t* name) { return name ? WideToUtf8(name) : std::string(); }

}  // namespace karvo::volctrl
