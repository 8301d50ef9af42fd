// What the lobby's windows share: hit tests, dragging a window by any point, the skinned
// prompt box, and opening the member's web pages.
#pragma once

#include <memory>
#include <string>

#include "kvgdi/font.h"
#include "kvwin/types.h"

namespace kvwin {
class Wnd;
}

namespace lobby::detail {

inline bool PointInRect(const RECT& rect, POINT point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

inline RECT GrownRect(const RECT& rect, int by) {
    return RECT{rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
}

// The press at a point of the client area moves the window, as a press on a caption
// would; the keyboard focus is dropped.
void DragWindow(kvwin::Wnd& window, POINT clientPoint);

// A modal skinned box of the window name (a "PromptMessageBox" unless said) with the text;
// the id of the button that closed it.
int ShowPromptBox(kvwin::Wnd* owner, const std::wstring& text, const wchar_t* windowName = L"PromptMessageBox");

// Opens a web address entry in the member's browser, "?secretkey=" and the key appended
// when asked.
void OpenWebPage(int entry, bool withSecretKey);

// The application's font family (the lobby's own before the application chose one), and
// a regular font of it in pixels.
std::wstring ApplicationFamily();
std::unique_ptr<kvgdi::Font> PixelFont(const std::wstring& family, float pixels);

// Destroys a window of this process by its handle, when it is one.
void DestroyWindowOf(HWND& window);

}  // namespace lobby::detail
