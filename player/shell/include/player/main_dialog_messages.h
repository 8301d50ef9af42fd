// The main dialog's private messages, timers and accelerator commands, and the numbers of
// the windows that talk to it (the splash, the charge dialogs, the audition). Other
// windows of the player give their own numbers their own meanings; these are the main
// dialog's.
#pragma once

#include "kvwin/types.h"

// Private messages of the main dialog (wParam, lParam as noted).
inline constexpr UINT UM_SONG_DATA_FETCHED = 5128;   // from the download worker: the song data task is done
inline constexpr UINT UM_QUIT_PLAYER = 5133;         // wParam 1: ask first; 0: quit at once
inline constexpr UINT UM_CLOSE_PAGE = 5134;          // the popup page closed (and at start)
inline constexpr UINT UM_RESET_LOGIN = 5135;         // forget the account login and show the login page
inline constexpr UINT UM_NEXT_SONG = 5140;           // make the next entry of the play queue current
inline constexpr UINT UM_PAUSE_RESUME = 5141;        // toggles by the engine's play state
inline constexpr UINT UM_RESERVED_5142 = 5142;       // answered with 0, nothing else
inline constexpr UINT UM_STOP_SONG = 5143;
inline constexpr UINT UM_SONG_ENDED = 5144;          // from the engine's thread
inline constexpr UINT UM_RESERVED_5145 = 5145;       // answered with 0, nothing else
inline constexpr UINT UM_SHOW_LOGIN = 5147;          // run the account login page modally
inline constexpr UINT UM_GRAPH_EVENT = 5148;         // events of the background video's graph
inline constexpr UINT UM_MAIN_BACKGROUND = 5150;     // the main background picture changed
inline constexpr UINT UM_NET_ERROR = 5151;           // wParam: tip code; lParam: code 5: a number; code 6: a
                                                     // std::wstring made with new, freed by the dialog
inline constexpr UINT UM_SHOW_MENU_BUTTONS = 5161;   // wParam: show command of the menu button panel
inline constexpr UINT UM_START_SONG = 5162;          // wParam: the cached task; lParam 1 when it holds data
inline constexpr UINT UM_UPLOAD_QUEUE = 5163;        // the next upload may start

// Messages the main dialog sends or posts to other windows of the player.
inline constexpr UINT UM_LIST_DATA = 5152;               // to the list page: lParam 0 stored, 1 failed
inline constexpr UINT UM_RECHARGE_STATE = 5158;          // to the recharge dialog: wParam 1 when VODCOINS
inline constexpr UINT UM_RECORD_BALANCE_STATE = 5159;    // to the audition: wParam 1 when a recording may be charged
inline constexpr UINT UM_RECORD_BALANCE_STATE2 = 5160;
inline constexpr UINT UM_CHARGE_NOTICE = 5165;           // to the deduction dialog, sent: wParam the lobby's code,
                                                         // lParam its order as a zero-terminated const wchar_t*
                                                         // (or null), valid during the send
inline constexpr UINT UM_SPLASH_PROGRESS = 5136;         // to the splash: wParam the start step
inline constexpr UINT UM_SPLASH_CLOSE = 1279;            // to the splash: end

// Timers of the main dialog.
inline constexpr UINT_PTR TIMER_SCENE_CHECK = 65542;     // 20 minutes, repeating: ask for the scene version
inline constexpr UINT_PTR TIMER_BALANCE_CHECK = 65564;   // one minute after a song started, once
inline constexpr UINT_PTR TIMER_SONG_FILE_POLL = 65565;  // 200 ms while a song's data is awaited
inline constexpr UINT_PTR TIMER_LOBBY_WATCH = 65566;     // 100 ms: the player quits when the lobby's window goes

inline constexpr UINT kSceneCheckPeriodMs = 20 * 60 * 1000;
inline constexpr UINT kBalanceCheckDelayMs = 60 * 1000;
inline constexpr UINT kSongFilePollPeriodMs = 200;
inline constexpr UINT kLobbyWatchPeriodMs = 100;

// Timers of the windows the main dialog drives.
inline constexpr UINT_PTR TIMER_NOTICE_HIDE = 65552;     // a notice hides itself after its display time
inline constexpr UINT_PTR TIMER_NOTICE_FADE = 65553;
inline constexpr UINT_PTR TIMER_RECORD_CLOCK = 65541;    // the recording clock's second

// Accelerator commands of table 213 that the main dialog answers.
inline constexpr UINT kCmdF8 = 32773;
inline constexpr UINT kCmdF7 = 32775;
inline constexpr UINT kCmdEscape = 32776;
inline constexpr UINT kCmdF11 = 32777;
inline constexpr UINT kCmdF12 = 32778;
inline constexpr UINT kCmdF3 = 32779;
inline constexpr UINT kCmdF4 = 32780;
inline constexpr UINT kCmdOpenBracket = 32781;
inline constexpr UINT kCmdCloseBracket = 32782;
inline constexpr UINT kCmdZ = 32783;
inline constexpr UINT kCmdW = 32784;
inline constexpr UINT kCmdBackspace = 32785;
inline constexpr UINT kCmdScrollLock = 32786;
inline constexpr UINT kCmdPause = 32787;
inline constexpr UINT kCmdAdvanced = 32788;        // D
inline constexpr UINT kCmdStopSong = 32794;        // T
inline constexpr UINT kCmdHideMenus = 32795;       // J
inline constexpr UINT kCmdS = 32796;
inline constexpr UINT kCmdG = 32797;
inline constexpr UINT kCmdPressFocused = 32798;    // P
inline constexpr UINT kCmdToggleMenus = 32802;     // H
inline constexpr UINT kCmdL = 32804;
