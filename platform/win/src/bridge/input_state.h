// Input state of one thread's windows: focus, activation, capture, the window under the
// pointer and its leave and hover tracking, double-click detection, the caption drag
// that stands in for the window manager's, key states and characters waiting to follow
// their key-down. Touched only by the owning thread.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <bitset>
#include <utility>
#include <vector>

#include "kvwin/types.h"

namespace kvwin::detail {

struct InputState {
    HWND focus = nullptr;            // the window that last got WM_SETFOCUS
    HWND active = nullptr;           // the top-level window that last got WM_ACTIVATE (active)

    HWND capture = nullptr;
    bool captureGrabbed = false;     // the capture window holds Qt's mouse grab

    HWND underPointer = nullptr;     // the window that got the last mouse message
    HWND leaveTracked = nullptr;     // TME_LEAVE asked by this window
    HWND hoverTracked = nullptr;     // TME_HOVER asked by this window
    DWORD hoverTimeMs = 0;
    QRect hoverRect;                 // screen pixels the pointer may move in while hovering
    int hoverTimer = 0;              // internal timer of the dispatcher, 0 when none

    HWND lastClickWindow = nullptr;  // double-click detection
    UINT lastClickMessage = 0;
    unsigned long lastClickTimeMs = 0;
    QPoint lastClickPoint;

    HWND dragWindow = nullptr;       // a top-level window moved by its caption
    Qt::MouseButtons buttons;        // held at the last mouse event
    QPoint dragOffset;               // pointer minus the window's origin

    std::bitset<256> keysDown;       // virtual keys held, for GetKeyState
    Qt::KeyboardModifiers modifiers; // of the last input event
    std::vector<MSG> pendingChars;   // WM_CHARs made by TranslateMessage, delivered next
    // Tool tips that see the mouse messages of their tools (TTF_SUBCLASS): tool, tip.
    std::vector<std::pair<HWND, HWND>> tipSubscriptions;

    MSG typedKey{};                  // the key-down being delivered from a Qt key event
    QString typedText;               // and the text Qt says it types
};

}  // namespace kvwin::detail
