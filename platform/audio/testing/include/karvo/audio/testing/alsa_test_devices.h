// ALSA devices for tests: fake sound cards (an ALSA control plug-in with the mixers of
// typical cards, since the test machines have none) and PulseAudio plug-in devices on
// the private daemon's standard sinks and sources.
#pragma once

#include <optional>
#include <string>

namespace karvo::audio::testing {

// A card with the usual on-board controls: master, a microphone and a line in the
// playback mix (decibel scales), a 0..30 dB microphone boost in 10 dB steps, capture.
inline constexpr const char* kFakeHdaCard = "karvo_fake_hda";
inline constexpr const char* kFakeHdaName = "Karvo Fake HDA";
// A headset: speaker, a microphone capture line, an automatic gain control switch ahead
// of a 0..30 dB boost, no microphone in the playback mix.
inline constexpr const char* kFakeUsbCard = "karvo_fake_usb";
inline constexpr const char* kFakeUsbName = "Karvo Fake USB Headset";
// Two microphone lines in the playback mix, an upper-case boost switch, a 0..36 dB
// boost, and controls without decibel scales.
inline constexpr const char* kFakeTwinCard = "karvo_fake_twin";
inline constexpr const char* kFakeTwinName = "Karvo Fake Twin Mic";
// The PulseAudio plug-in on the speakers sink and the microphone source.
inline constexpr const char* kPulseSpeakersMixer = "karvo_pulse_speakers";
// The PulseAudio plug-in on the headset sink and the line source.
inline constexpr const char* kPulseHeadsetMixer = "karvo_pulse_headset";

// Points ALSA at the test devices; call before the process's first ALSA call. With
// fakeCards, every sound card number ("hw:N") opens the fake on-board card too.
void UseTestAlsaDevices(bool fakeCards = false);

// Gives every fake card its configured values again.
void ResetFakeCards();

// A control of a device read and written through ALSA's control interface ("Mic
// Playback Volume", "Mic Boost Volume"); reads give one channel, writes set all.
std::optional<long> ReadCardControl(const std::string& device, const std::string& control, unsigned channel = 0);
bool WriteCardControl(const std::string& device, const std::string& control, long value);

}  // namespace karvo::audio::testing
