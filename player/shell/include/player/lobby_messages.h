// Sending to the lobby's main window: every message of the player to the lobby goes
// through here, so each finds the window afresh and nothing is sent while it is gone.
#pragma once

#include <string_view>

#include "kvwin/types.h"

// Finds the lobby's window and sends it WM_COPYDATA with the record; 1 after the send,
// 0 when the window does not exist (nothing is sent). The send waits for the lobby's
// answer, serving sends to this thread meanwhile.
int SendCopyDataToLobby(WPARAM wParam, const COPYDATASTRUCT* data);

namespace player {

// A copy-data code without data (9219, 9221, 6).
int SendCodeToLobby(ULONG_PTR code);
// A copy-data code with a protocol text (UTF-16 and its terminating zero).
int SendTextToLobby(ULONG_PTR code, std::wstring_view text);

}  // namespace player
