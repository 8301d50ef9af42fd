/*
 * Sets and reads a window's pointer shape through its Qt widget: the hand is an explicit cursor
 * and any other shape clears it, so a hand inherited from a parent reads as the arrow.
 */
#include <QWidget>

#include "kvwin/cursor.h"
#include "kvwin/qt_access.h"

namespace kvwin {

BOOL SetWindowCursor(HWND hwnd, CursorShape shape) {
    QWidget* widget = WidgetOf(hwnd);
    if (widget == nullptr) return FALSE;
    if (shape == CursorShape::Hand) widget->setCursor(Qt::PointingHandCursor);
    else widget->unsetCursor();
    return TRUE;
}

CursorShape GetWindowCursor(HWND hwnd) {
    QWidget* widget = WidgetOf(hwnd);
    if (widget == nullptr || !widget->testAttribute(Qt::WA_SetCursor)) return CursorShape::Arrow;
    return widget->cursor().shape() == Qt::PointingHandCursor ? CursorShape::Hand : CursorShape::Arrow;
}

}  // namespace kvwin
