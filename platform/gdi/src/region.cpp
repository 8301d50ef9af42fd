// Regions as lists of rectangles.
#include "kvgdi/region.h"

namespace kvgdi {
namespace {

// Keeps an area as a list of rectangles plus a flag for the unbounded case. Union appends without
// merging, so entries may overlap; Intersect clips each entry and drops the empty ones. Setting
// the flag clears the list, and empty rectangles are not stored, so IsEmpty needs no geometry.
constexpr REAL kInfiniteExtent = 4194304.0f;   // a region without bounds reports this size

}  // namespace

Region::Region(const RectF& rect) : m_infinite(false) { Union(rect); }

Region::Region(const Rect& rect) : Region(RectF(rect)) {}

Status Region::MakeInfinite() {
    m_infinite = true;
    m_rects.clear();
    return Ok;
}

Status Region::MakeEmpty() {
    m_infinite = false;
    m_rects.clear();
    return Ok;
}

Status Region::Union(const RectF& rect) {
    if (m_infinite || rect.IsEmptyArea()) return Ok;
    m_rects.emplace_back(rect.X, rect.Y, rect.Width, rect.Height);
    return Ok;
}

Status Region::Intersect(const RectF& rect) {
    const QRectF with(rect.X, rect.Y, rect.Width, rect.Height);
    // Everything cut by a rectangle is that rectangle, or nothing when it is empty.
    if (m_infinite) {
        m_infinite = false;
        m_rects.clear();
        if (!rect.IsEmptyArea()) m_rects.push_back(with);
        return Ok;
    }
    std::size_t kept = 0;
    for (const QRectF& r : m_rects) {
        const QRectF part = r.intersected(with);
        // Compacts in place: kept never runs ahead of the entry being read.
        if (!part.isEmpty()) m_rects[kept++] = part;
    }
    m_rects.resize(kept);
    return Ok;
}

Status Region::GetBounds(RectF* bounds, const Graphics*) const {
    if (bounds == nullptr) return InvalidParameter;
    // Centred on the origin, from -2097152 to 2097152 on both axes.
    if (m_infinite) {
        *bounds = RectF(-kInfiniteExtent / 2, -kInfiniteExtent / 2, kInfiniteExtent, kInfiniteExtent);
        return Ok;
    }
    QRectF united;
    for (const QRectF& r : m_rects) united = united.isNull() ? r : united.united(r);
    *bounds = RectF(REAL(united.x()), REAL(united.y()), REAL(united.width()), REAL(united.height()));
    return Ok;
}

Status Region::GetBounds(Rect* bounds, const Graphics* graphics) const {
    if (bounds == nullptr) return InvalidParameter;
    RectF exact;
    GetBounds(&exact, graphics);
    // Rounds outwards so no part is lost: x = 0.5 with width 1 becomes x = 0 with width 2.
    const QRect whole = QRectF(exact.X, exact.Y, exact.Width, exact.Height).toAlignedRect();
    *bounds = m_rects.empty() && !m_infinite ? Rect() : Rect(whole.x(), whole.y(), whole.width(), whole.height());
    return Ok;
}

BOOL Region::IsEmpty(const Graphics*) const { return !m_infinite && m_rects.empty(); }

BOOL Region::IsInfinite(const Graphics*) const { return m_infinite; }

}  // namespace kvgdi
