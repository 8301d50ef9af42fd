// What the engine benchmarks play: a song that keeps the synth at its voice cap, and a
// demo song; and the CPU clock they are measured by.
#pragma once

#include <string>

namespace karvona {

// The two soundfonts the benchmarks compare: the small one the tests pin, and the one a
// member gets when Debian's full General MIDI set is installed.
inline constexpr const char* kTimGM6mb = "/usr/share/sounds/sf2/TimGM6mb.sf2";
inline constexpr const char* kFluidR3 = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// Sustained string chords on fifteen channels, re-struck every beat: far more notes
// than voices, so the synth runs at its voice cap the whole time.
std::string HeavySong(int seconds);
// A demo song: a band of four and a guide melody.
std::string LightSong();

// On a shared machine a thread's own CPU time is the fair measure.
double ThreadCpuSeconds();
double ProcessCpuSeconds();

}  // namespace karvona
