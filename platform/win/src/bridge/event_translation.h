// Qt events of a host widget turned into the window's messages.
#pragma once

#include <QPoint>

class QEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
class QInputMethodEvent;

namespace kvwin::detail {

class HostWidget;

bool TranslateMouse(HostWidget& host, QMouseEvent* event);
bool TranslateWheel(HostWidget& host, QWheelEvent* event);
void NotePointerEntered(HostWidget& host, QPoint global);
void NotePointerLeft(HostWidget& host);
bool TranslateKey(HostWidget& host, QKeyEvent* event);
bool TranslateInputMethod(HostWidget& host, QInputMethodEvent* event);
// The widget moved or changed size (the window manager, or our own placement echoed):
// WM_MOVE and WM_SIZE when the window's reported place changed.
void SyncGeometryFromWidget(HostWidget& host);

}  // namespace kvwin::detail
