// What this folder's windows reach of the rest of the player: the main dialog, the
// engine's play state, the application, and the places pages are put.
#pragma once

#include "dialogs/page_placement.h"
#include "kvwin/types.h"

class CKarvonaPlayerApp;
class CKarvonaPlayerDlg;
class CListBase;

namespace player::dialogs {

// The engine's play states this folder looks at.
inline constexpr int kEnginePlaying = 1;
inline constexpr int kEngineStopped = 3;

// The main dialog (null before its window initialised).
CKarvonaPlayerDlg* MainDialog();
// Posts to the main dialog's window when there is one.
void PostToMainDialog(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// The singing engine's play state as the kit's host reports it (1 playing, 2 paused,
// 3 stopped).
int EnginePlayState();
// The application object, or null.
CKarvonaPlayerApp* App();

// A page that goes: the main dialog no longer points at it as its list or album page.
void ForgetPage(const CListBase* page);

}  // namespace player::dialogs
