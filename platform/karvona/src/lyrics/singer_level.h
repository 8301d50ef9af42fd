// Voice keys and singer levels. A key is a MIDI note - 42, so key 25 is G4 (392 Hz).
#pragma once

namespace karvona {

inline constexpr int kKeyToMidi = 42;

// Sex: 1 male, anything else female.
int SingerLevelOfKey(int key, int sex);       // 1..5
int SingerLevelTopKey(int level, int sex);    // the highest key of the level's band
int KeyFrequencyHz(int key);                  // round(440 x 2^((key - 27) / 12))

}  // namespace karvona
