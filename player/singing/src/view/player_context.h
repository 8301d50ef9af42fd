// What the singing view's windows take from the player's application object, with the
// values they use when there is none (a window made by a test or a demo).
#pragma once

#include <string>

#include "kvwin/types.h"

// The application's first and second font family; the kit's font without an application.
std::wstring ApplicationFontFamily();
std::wstring AlternateFontFamily();

// The voice against music delay (ms) last given to the engine: the application's, else
// one of the process's own.
int& SharedMicDelay();

// The main dialog's window (the kit's main dialog), or null.
HWND MainDialogWindow();
