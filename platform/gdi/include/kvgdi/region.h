// A region made of rectangles: what character ranges measure to, and a clip or fill area.
#pragma once

#include <QRectF>
#include <vector>

#include "kvgdi/gdiplus_types.h"

namespace kvgdi {

class Graphics;

class Region {
public:
    Region() = default;   // infinite
    explicit Region(const RectF& rect);
    explicit Region(const Rect& rect);

    Status MakeInfinite();
    Status MakeEmpty();
    Status Union(const RectF& rect);
    Status Intersect(const RectF& rect);

    // The bounds of an empty region are an empty rectangle at 0, 0; an infinite region's
    // are a very large rectangle.
    Status GetBounds(RectF* bounds, const Graphics* graphics) const;
    Status GetBounds(Rect* bounds, const Graphics* graphics) const;
    BOOL IsEmpty(const Graphics* graphics) const;
    BOOL IsInfinite(const Graphics* graphics) const;

    bool Infinite() const { return m_infinite; }
    const std::vector<QRectF>& Rects() const { return m_rects; }

private:
    bool m_infinite = true;
    std::vector<QRectF> m_rects;   // their union, when not infinite; empty rectangles are not kept
};

}  // namespace kvgdi
