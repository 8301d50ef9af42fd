/*
 * Moves audio settings between the program and the sound hardware. One half records the mixer's
 * state, switches the mutes for singing and later writes the recorded state back; the other half
 * sends an AudioConfig's values to the engine and the volume object. A recorded field is optional,
 * so a value that could not be read is not written back.
 */
#include "player/audio_settings_apply.h"

#include "karvo/components/vol_control.h"
#include "karvona/karvona.h"
#include "player/audio_config.h"
#include "player/queried_interface.h"

namespace {

// Calls a getter that fills its argument and returns an HRESULT; a failure becomes an empty
// optional.
template <class Value, class Object, class Getter>
std::optional<Value> Read(Object* object, Getter getter) {
    Value value{};
    if (FAILED((object->*getter)(&value))) return std::nullopt;
    return value;
}

}  // namespace

// Scales 0 to 65535 down to 0 to 128, dropping the fraction: 10000 gives 1280000 / 65535 = 19. The
// product is formed in 64 bits because a settings file may hold a much larger value.
int EngineMicLevel(int recordVolume) { return static_cast<int>(static_cast<long long>(recordVolume) * 128 / 65535); }

MixerState SaveMixerState(IVolControl* volume) {
    MixerState state;
    if (volume == nullptr) return state;
    state.masterVolume = Read<ULONG>(volume, &IVolControl::GetMixerVol);
    state.monitorVolume = Read<ULONG>(volume, &IVolControl::GetPlayMicVol);
    state.recordVolume = Read<ULONG>(volume, &IVolControl::GetRecMicVol);
    if (QueriedInterface<IMicBoostCtrl> boost{volume, IID_IMicBoostCtrl})
        state.recordBoost = Read<LONG>(boost.Get(), &IMicBoostCtrl::GetRecMicBoost);
    state.recordMute = Read<LONG>(volume, &IVolControl::GetRecMicMute);
    state.monitorMute = Read<LONG>(volume, &IVolControl::GetPlayMicMute);
    return state;
}

MixerState TakeMixerForSinging(IVolControl* volume) {
    // Read before the mutes below change, or RestoreMixerState would bring back the singing state
    // instead of the user's.
    MixerState state = SaveMixerState(volume);
    if (volume == nullptr) return state;
    volume->SetPlayMicMute(1);
    volume->SetMixerVolumeMute(0);
    volume->SetRecMicMute(0);
    return state;
}

void RestoreMixerState(IVolControl* volume, const MixerState& state) {
    if (volume == nullptr) return;
    if (state.monitorVolume) volume->SetPlayMicVol(*state.monitorVolume);
    if (state.recordVolume) volume->SetRecMicVol(*state.recordVolume);
    if (state.recordBoost) {
        if (QueriedInterface<IMicBoostCtrl> boost{volume, IID_IMicBoostCtrl}) boost->SetRecMicBoost(*state.recordBoost);
    }
    if (state.recordMute) volume->SetRecMicMute(*state.recordMute);
    if (state.monitorMute) volume->SetPlayMicMute(*state.monitorMute);
}

// Without a config or a volume object just the microphone delay is set.
void ApplyAudioSettings(AudioConfig* config, IVolControl* volume, int micDelayMs) {
    if (config != nullptr && volume != nullptr) {
        // A missing item counts as 0 here. Recording volume and tempo are looked up separately, so
        // that their absence leaves the present setting alone.
        auto value = [config](const wchar_t* name) {
            const Item* item = config->FindItem(name);
            return item ? item->Cur : 0;
        };
        KarvoSetVolume(value(kItemAccompany));
        volume->SetPlayMicVol(static_cast<ULONG>(value(kItemMicMonitor)));
        if (const Item* record = config->FindItem(kItemMicRecord)) {
            volume->SetRecMicVol(static_cast<ULONG>(record->Cur));
            // The same item drives two controls: the mixer takes it unscaled, the engine in its 0
            // to 128 scale.
            MicSetVolume(EngineMicLevel(record->Cur));
        }
        MidiSetMelodyVolume(value(kItemMelody));
        if (const Item* tempo = config->FindItem(kItemTempo)) KarvoSetTempo(tempo->Cur);
        KarvoSetKey(value(kItemKey));
        if (const EffectPreset* preset = config->CurrentPreset()) {
            MicSetRoomMode(preset->EffectID);
            // Other presets may carry -1 for both values, which must not reach the engine.
            if (preset->bUser) {
                MicSetEchoDeep(preset->Depth);
                MicSetEchoLevel(preset->ECHO);
            }
        }
        // The boost is set again as it reads: a device selected since may not have it on.
        if (QueriedInterface<IMicBoostCtrl> boost{volume, IID_IMicBoostCtrl}) {
            LONG on = 0;
            if (SUCCEEDED(boost->GetRecMicBoost(&on))) boost->SetRecMicBoost(on);
        }
    }
    SetMixMicDelay(micDelayMs);
}
