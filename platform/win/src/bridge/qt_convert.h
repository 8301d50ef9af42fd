// Windows rectangles and points to Qt's and back. A RECT's right and bottom are
// exclusive, as QRect's width and height count them.
#pragma once

#include <QPoint>
#include <QRect>

#include "kvwin/types.h"

namespace kvwin::detail {

inline QRect ToQRect(const RECT& rect) { return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top); }

inline RECT ToRect(const QRect& rect) {
    return RECT{rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()};
}

inline QPoint ToQPoint(const POINT& point) { return QPoint(point.x, point.y); }
inline POINT ToPoint(const QPoint& point) { return POINT{point.x(), point.y()}; }

}  // namespace kvwin::detail
