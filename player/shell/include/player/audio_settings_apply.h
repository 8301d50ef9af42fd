// The audio settings at work: pushed to the singing engine and the sound card's mixer,
// and the mixer values the player changes, read at start and given back at exit.
#pragma once

#include <optional>

#include "kvwin/types.h"

class AudioConfig;
struct IVolControl;

// The mixer values read at start; a value that could not be read is not written back.
struct MixerState {
    std::optional<ULONG> masterVolume;
    std::optional<ULONG> monitorVolume;    // the microphone heard in the playback mix
    std::optional<ULONG> recordVolume;
    std::optional<LONG> recordBoost;
    std::optional<LONG> recordMute;
    std::optional<LONG> monitorMute;
};

// Nothing without a volume object.
MixerState SaveMixerState(IVolControl* volume);
// The mixer while the player runs: what it was is kept, then the monitor is muted (the
// member hears the engine's monitor instead) and the master and recording are unmuted.
MixerState TakeMixerForSinging(IVolControl* volume);
// Writes back monitor volume, recording volume, boost, recording mute and monitor mute,
// in this order; the master volume stays as it is.
void RestoreMixerState(IVolControl* volume, const MixerState& state);

// The settings to the engine and the mixer: accompaniment, monitor and recording levels,
// melody, tempo and key, and the echo of the current preset; the boost is set again as it
// is. Without settings or a volume object only the voice delay (ms) goes to the engine.
void ApplyAudioSettings(AudioConfig* config, IVolControl* volume, int micDelayMs);

// The engine's microphone level (0..128) for a recording volume of the settings (0..65535).
int EngineMicLevel(int recordVolume);
