// The singing engine in the pages' tests: opened once per test program on its null device,
// with a held loud tone (G4, 392 Hz) for a microphone.
#pragma once

#include <filesystem>

namespace lobby::test {

inline constexpr int kHeldToneHertz = 392;

// Opens the engine the first time; the folder it was opened on.
const std::filesystem::path& OpenTestEngine();

}  // namespace lobby::test
