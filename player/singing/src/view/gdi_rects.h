// Rectangles between the window layer's RECT and the drawing layer's RectF.
#pragma once

#include "kvgdi/gdiplus_types.h"
#include "kvwin/types.h"

inline kvgdi::RectF RectFOf(const RECT& rect) {
    return {static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.right - rect.left),
            static_cast<float>(rect.bottom - rect.top)};
}

inline kvgdi::RectF RectFOf(const kvgdi::Rect& rect) {
    return {static_cast<float>(rect.X), static_cast<float>(rect.Y), static_cast<float>(rect.Width),
            static_cast<float>(rect.Height)};
}

// Whether the point lies in the rectangle (right and bottom edges outside).
inline bool Inside(const RECT& rect, POINT point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

inline bool Inside(const kvgdi::Rect& rect, POINT point) {
    return point.x >= rect.X && point.x < rect.X + rect.Width && point.y >= rect.Y && point.y < rect.Y + rect.Height;
}
