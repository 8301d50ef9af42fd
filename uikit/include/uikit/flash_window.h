// Movie windows of the programs (the login wait, the score window, the lobby's intro). No
// movie player runs here: the window exists under its class name, is given its movie and
// shows nothing, so the callers' paths without an animation are the ones that hold.
#pragma once

#include <string>

#include "kvwin/types.h"

inline constexpr const wchar_t* kFlashWindowClass = L"FlashPlayerControl";

// Sent to a movie window with lParam pointing at a FlashMovieRecord (wParam 0).
inline constexpr UINT kFlashLoadMovieMessage = 5438;
struct FlashMovieRecord {
    const wchar_t* moviePath;
};

// Destroys the window the holder names when it is one, then makes a movie window over the
// rectangle (screen coordinates), owned by owner (none when null), stores its handle in the
// holder (null when it cannot be made), keeps it above other windows and gives it the movie.
// The mouse passes through it, as nothing shows there.
// The window deletes itself when it or its owner is destroyed.
void CreateFlashWindow(const RECT& rect, HWND owner, HWND& window, const std::wstring& moviePath);

// The movie a movie window was last given; empty for any other window.
std::wstring FlashWindowMovie(HWND window);
