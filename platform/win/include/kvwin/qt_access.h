// The Qt widget behind a window of the calling thread, for tests and screenshots that
// look at what a window shows (QWidget::grab). Null for message-only windows, other
// threads' windows and stale handles.
#pragma once

#include "kvwin/types.h"

class QWidget;

namespace kvwin {

QWidget* WidgetOf(HWND hwnd);

}  // namespace kvwin
