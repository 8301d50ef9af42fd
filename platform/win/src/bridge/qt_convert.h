// Windows rectangles and points to Qt's and back (a RECT's right and bottom are
// exclusive, as QRect's width and height count them), and wide text to Qt's.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <string>

#include "kvwin/types.h"

namespace kvwin::detail {

inline QRect ToQRect(const RECT& rect) { return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top); }

inline RECT ToRect(const QRect& rect) {
    return RECT{rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()};
}

inline QPoint ToQPoint(const POINT& point) { return QPoint(point.x, point.y); }
inline POINT ToPoint(const QPoint& point) { return POINT{point.x(), point.y()}; }

inline QString ToQString(const std::wstring& text) {
    return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace kvwin::detail
