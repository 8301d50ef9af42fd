// The window under the pointer, leave and hover tracking, capture and the caption drag.
#pragma once

#include <QPoint>

#include "kvwin/types.h"

namespace kvwin::detail {

class ThreadContext;

// The system's hover time (TrackMouseEvent with HOVER_DEFAULT).
inline constexpr DWORD kHoverTimeMs = 400;

QPoint LastPointerPosition();
void StartHover(ThreadContext& context, QPoint global);
void StopHover(ThreadContext& context);

// The pointer is over hwnd now: a tracked window it left gets WM_MOUSELEAVE, and hover
// tracking restarts when the pointer left its rectangle.
void PointerMovedOver(ThreadContext& context, HWND hwnd, QPoint global);
// The pointer left hwnd's widget for a place that is not one of its children.
void PointerLeft(ThreadContext& context, HWND hwnd);
// Starts moving hwnd's top-level window with the pointer (WM_NCLBUTTONDOWN, HTCAPTION).
void StartCaptionDrag(HWND hwnd);
// The capture window after a button release: Qt's implicit grab ended, so a capture that
// is still held takes an explicit grab.
void KeepCaptureAfterRelease(ThreadContext& context);
// The window is going away: it no longer holds capture, tracking or focus records.
void ForgetInputWindow(ThreadContext& context, HWND hwnd);

}  // namespace kvwin::detail
