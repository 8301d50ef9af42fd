// The player's accelerator table (resource 213): keys that become commands of the main
// dialog and the pages, registered once at start and put in force.
#pragma once

#include "kvwin/types.h"

inline constexpr UINT kAcceleratorTableId = 213;

// Commands of the table the kit itself answers.
inline constexpr UINT kCommandBack = 32785;           // Backspace: a page cancels
inline constexpr UINT kCommandPressFocused = 32798;   // P: a page presses its focused control
inline constexpr UINT kCommandEscape = 32776;         // Esc

// Registers the table under its id, makes it the main table and puts it in force.
HACCEL RegisterKitAccelerators();
