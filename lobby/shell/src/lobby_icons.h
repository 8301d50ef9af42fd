// The lobby's icons by resource id: the window icon (128) and the tray's signed-in (130)
// and signed-out (131) icons, from pictures of the skin package.
#pragma once

#include "kvwin/tray.h"

namespace lobby {

inline constexpr UINT IDR_MAINFRAME = 128;
inline constexpr UINT IDI_TRAY_SIGNED_IN = 130;
inline constexpr UINT IDI_TRAY_SIGNED_OUT = 131;

// The icon of the id (loaded once, kept for the process); null when its picture is missing.
HICON LoadLobbyIcon(UINT id);

}  // namespace lobby
