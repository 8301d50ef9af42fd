// The private window messages of the lobby's login and main windows, and their timers.
// Network handlers post these from KarvoNet's threads; every block a message carries is
// freed by its receiver.
#pragma once

#include "kvwin/types.h"

namespace lobby {

// To the main window.
inline constexpr UINT UM_LOBBY_TONE_UPLOAD = 5123;       // a voice key result to upload
inline constexpr UINT UM_LOBBY_KICKED_OFF = 5124;        // signed in elsewhere
inline constexpr UINT UM_LOBBY_GOLD_MIC = 5125;          // a gold microphone was opened for the member
inline constexpr UINT UM_LOBBY_TRAY_ICON = 5129;         // show the signed-in tray icon
inline constexpr UINT UM_LOBBY_SHUTDOWN = 5135;          // quit or log off, as the log-off flag says
inline constexpr UINT UM_LOBBY_USER_DATA = 5140;         // the account changed: repaint, tell the player
inline constexpr UINT UM_LOBBY_TONE_STATE = 5141;        // wParam 1: the tone is known
inline constexpr UINT UM_LOBBY_NET_POOR = 5142;          // wParam 1: the head picture did not come
inline constexpr UINT UM_LOBBY_SIGNATURE = 5143;         // wParam: a token of PostedTexts
inline constexpr UINT UM_LOBBY_HEAD_ICON_RESULT = 5144;  // wParam: the result of a head picture change
inline constexpr UINT UM_LOBBY_CHARGE_ORDER = 5145;      // sent; wParam: const std::wstring* order number, or null

// To the login window.
inline constexpr UINT UM_LOBBY_LOGIN_RESULT = 5126;      // wParam below, lParam the result code for a failure
inline constexpr UINT UM_LOBBY_LOGIN_CANCELLED = 5130;

// UM_LOBBY_LOGIN_RESULT's wParam.
inline constexpr WPARAM kLoginSucceeded = 1;
inline constexpr WPARAM kLoginFailed = 2;
inline constexpr WPARAM kPauseAnswered = 3;
inline constexpr WPARAM kPressLogin = 4;

inline constexpr UINT_PTR TIMER_LOGIN_TIMEOUT = 700;
inline constexpr UINT kLoginTimeoutMs = 60000;
inline constexpr UINT_PTR TIMER_AUTO_LOGIN = 1500;
inline constexpr UINT kAutoLoginDelayMs = 500;
inline constexpr UINT_PTR TIMER_DEVICE_RECHECK = 65543;
inline constexpr UINT kDeviceRecheckDelayMs = 1000;

}  // namespace lobby
