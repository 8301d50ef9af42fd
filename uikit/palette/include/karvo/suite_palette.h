// The suite's one palette, as the kits' skin pictures draw it (uikit/skin/pictures and
// lobby/kit/skin/pictures, whose SVG files use these same values): whatever paints in code
// takes its colours from here, so the kits, the lobby, the player and the updater look
// alike. Opaque ARGB.
#pragma once

#include <cstdint>

namespace karvo::palette {

inline constexpr uint32_t kGround = 0xFF161A21;         // the deepest ground of windows and panels
inline constexpr uint32_t kPanel = 0xFF222833;          // the upper part of a panel
inline constexpr uint32_t kHeader = 0xFF2C3340;         // header bands
inline constexpr uint32_t kTrack = 0xFF2A303B;          // empty channels and bars
inline constexpr uint32_t kOutline = 0xFF475160;        // outlines of controls at rest
inline constexpr uint32_t kDisabledFace = 0xFF1E222A;   // the face of a control that is off
inline constexpr uint32_t kText = 0xFFE9F9FB;
inline constexpr uint32_t kQuietText = 0xFF8A93A3;
inline constexpr uint32_t kAccent = 0xFF2EC4D6;         // the one accent colour
inline constexpr uint32_t kAccentLight = 0xFF5CCFDC;    // the accent under the mouse
inline constexpr uint32_t kAccentDeep = 0xFF1FA3B3;     // the accent pressed
inline constexpr uint32_t kTextOnAccent = 0xFF0F1218;   // text standing on the accent

}  // namespace karvo::palette
