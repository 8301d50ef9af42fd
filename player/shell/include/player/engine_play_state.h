// The singing engine's play states as KarvoGetPlayState gives them.
#pragma once

namespace player {

inline constexpr int kEnginePlaying = 1;
inline constexpr int kEnginePaused = 2;
inline constexpr int kEngineStopped = 3;

}  // namespace player
