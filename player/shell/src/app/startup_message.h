// The boxes of the player's start: titled with the program's name, since the main dialog
// does not exist yet, and written to standard output too, for whoever started the player
// without a desktop.
#pragma once

#include <string>

#include "kvwin/types.h"

namespace player {

inline constexpr const wchar_t* kStartupBoxTitle = L"KarvonaPlayer";

void ShowStartupMessage(const std::wstring& text, UINT icon = 0);

}  // namespace player
