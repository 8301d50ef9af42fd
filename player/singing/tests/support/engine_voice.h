// The engine as the singing view's tests of real takes and voice key tests use it: opened
// once for the process on no sound device at ten times real time, its microphone a WAV
// file of a man singing a scale up to G4 (MIDI 55 to 67, half a second a note) after a
// breath of a second and a half, twenty times over. The file plays on while the
// microphone is on, from one test to the next.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace singing::test {

inline constexpr int kVoiceRate = 44100;
inline constexpr int kVoiceScales = 20;
inline constexpr double kVoiceBreathSeconds = 1.5;

// Writes the voice, points the engine's microphone at it and opens the engine; true once
// it is open. Call before anything else of the process uses the engine.
bool OpenEngineWithSinger();

// The folder the engine works in (its data file, the takes).
const std::filesystem::path& EngineFolder();

// The samples of a 16-bit PCM WAV's first channel; empty when it cannot be read.
std::vector<short> WavSamples(const std::string& path);

}  // namespace singing::test
