// What both volume implementations share on top of the sound layer: the 0..65535 scale
// of the interfaces against PulseAudio volumes, raw mixer steps and decibel levels, and
// how microphone lines, boosts and gain controls are known by their names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kvcom/types.h"
#include "karvo/audio/alsa_mixer.h"

namespace karvo::volctrl {

using audio::AlsaMixer;
using audio::MixerDirection;
using audio::MixerElementId;
using audio::MixerRange;

inline constexpr ULONG kFullVolume = 65535;

// PulseAudio units for an interface volume (above full counts as full); VolumeOfPulse
// gives the same volume back, and caps what lies above 100 %.
uint32_t PulseVolumeOf(ULONG volume);
ULONG VolumeOfPulse(uint32_t pulseVolume);

// An interface volume spread evenly over a mixer control's steps, and back.
long RawOf(ULONG volume, const MixerRange& range);
ULONG VolumeOfRaw(long raw, const MixerRange& range);

// One control of a mixer element, as a search found it.
struct MixerControl {
    MixerElementId id;
    MixerDirection direction = MixerDirection::Playback;
    bool isSwitch = false;
};

// Levels on a decibel scale: 0..65535 moves evenly in amplitude between the ends of the
// control's range (0 the lowest step, 65535 the highest), set at the step at or below.
// A control that says nothing of decibels is spread over its raw steps.
bool SetLevel(AlsaMixer& mixer, const MixerControl& control, ULONG volume);
std::optional<ULONG> ReadLevel(const AlsaMixer& mixer, const MixerControl& control);

// Plain volumes (raw steps) and mutes (a switch that is off).
bool SetRawVolume(AlsaMixer& mixer, const MixerControl& control, ULONG volume);
std::optional<ULONG> ReadRawVolume(const AlsaMixer& mixer, const MixerControl& control);
bool SetMute(AlsaMixer& mixer, const MixerControl& control, bool mute);
std::optional<bool> ReadMute(const AlsaMixer& mixer, const MixerControl& control);

// A boost is on when its switch is on or its gain above the lowest step; switching a
// gain on sets +20 dB (its top when it has no decibel scale).
bool SetBoost(AlsaMixer& mixer, const MixerControl& control, bool on);
std::optional<bool> ReadBoost(const AlsaMixer& mixer, const MixerControl& control);

// The boost names drivers give, compared without letter case, and "<microphone line> Boost".
bool IsBoostName(std::string_view name);
// "Mic", "Front Mic", "Internal Mic", "Microphone"...
bool IsMicrophoneLineName(std::string_view name);
// An automatic gain control ("Auto Gain Control", "AGC").
bool IsGainControlName(std::string_view name);

// A control of an element found by its name: a switch or a volume of the direction.
std::optional<MixerControl> FindControl(const AlsaMixer& mixer, std::string_view name, MixerDirection direction,
                                        bool wantSwitch);
// The control a boost element offers: a switch before a volume, capture before playback.
std::optional<MixerControl> BoostControlOf(const audio::MixerElementInfo& element);

// A named line's mute or volume on an open mixer: the first element of that exact name
// with such a control on the side. Read into get, or set when get is null; E_FAIL when
// there is no such control or the mixer refuses. Volumes on a decibel scale or in raw steps.
HRESULT NamedLineMute(AlsaMixer& mixer, const wchar_t* name, MixerDirection direction, LONG* get, LONG set);
HRESULT NamedLineVolume(AlsaMixer& mixer, const wchar_t* name, MixerDirection direction, bool decibelScale,
                        ULONG* get, ULONG set);

// A wide name as the mixer writes names.
std::string NameText(const wchar_t* name);

}  // namespace karvo::volctrl
