// Graphics: the shared painter, state (modes, transform, clip), fills and lines.
#include "kvgdi/graphics.h"

#include "kvgdi/gdi_objects.h"

namespace kvgdi {
namespace {

// Draws fills, lines and clips through a painter that several Graphics on one surface may share.
// Each object keeps its own transform, clip and modes, and the surface remembers whose state the
// painter carries. Drawing methods check their arguments, call Prepare to get the painter with
// this object's state on it, then draw. Setters only store a value and call SetStateChanged, so
// the painter is touched at the next draw. Clips are mapped through the transform when they are
// set and kept in device space, so later transform changes do not move them.
const SolidBrush* AsSolid(const Brush* brush) { return dynamic_cast<const SolidBrush*>(brush); }

// Qt orders transform types by complexity, so identity, translation and scaling pass. A quarter
// turn counts as TxRotate and fails, though its rectangles stay upright; such clips take the path
// route instead.
bool IsAxisAligned(const QTransform& t) { return t.type() <= QTransform::TxScale; }

// Everything but SourceCopy maps to SourceOver; SetCompositingMode lets only these two through.
QPainter::CompositionMode PainterMode(CompositingMode mode) {
    return mode == CompositingModeSourceCopy ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver;
}

// The path through the points as a cardinal spline: each segment a cubic whose control
// points follow the neighbours' direction, scaled by the tension.
QPainterPath CardinalSpline(const PointF* points, INT count, REAL tension) {
    // The path starts at points[0], so count must be at least 1; DrawCurve asks for 2.
    QPainterPath path(QPointF(points[0].X, points[0].Y));
    // A tension of 0.5 gives k = 1/6. For the points (0,0), (6,0), (12,6) the first segment then
    // gets c1 = (1,0) and c2 = (6,0) - (12,6)/6 = (4,-1). A tension of 0 puts the control points
    // on the end points, which gives straight lines.
    const qreal k = qreal(tension) / 3.0;
    // The first and last segments ask for neighbours at -1 and count; clamping repeats the end
    // point there instead of reading outside the array.
    auto at = [&](INT i) { return QPointF(points[std::clamp(i, 0, count - 1)].X, points[std::clamp(i, 0, count - 1)].Y); };
    for (INT i = 0; i + 1 < count; ++i) {
        const QPointF c1 = at(i) + (at(i + 1) - at(i - 1)) * k;
        const QPointF c2 = at(i + 1) - (at(i + 2) - at(i)) * k;
        path.cubicTo(c1, c2, at(i + 1));
    }
    return path;
}

}  // namespace

// A null dc, a dc without a surface and a surface that gives no painter all end in WrongState. The
// object still exists, and its drawing calls fail in Prepare.
Graphics::Graphics(HDC dc) {
    if (dc != nullptr) m_surface = dc->GetSurface();
    if (m_surface != nullptr) m_painter = m_surface->BeginUse();
    if (m_painter == nullptr) m_lastStatus = WrongState;
}

// A null image is reported as InvalidParameter, but only until the status is read; later drawing
// calls report WrongState, because Prepare sets that for a missing painter.
Graphics::Graphics(Image* image) {
    if (image != nullptr) m_surface = image->GetSurface();
    if (m_surface != nullptr) m_painter = m_surface->BeginUse();
    if (m_painter == nullptr) m_lastStatus = image == nullptr ? InvalidParameter : WrongState;
}

Graphics::Graphics(QImage* image) {
    if (image != nullptr) m_surface = std::make_shared<Surface>(image);
    if (m_surface != nullptr) m_painter = m_surface->BeginUse();
    if (m_painter == nullptr) m_lastStatus = WrongState;
}

// EndUse pairs with a BeginUse that gave a painter, so nothing is released without one. Ownership
// is dropped first: a later Graphics created at the same address would otherwise pass for the
// owner, and Prepare would skip applying its state.
Graphics::~Graphics() {
    if (m_painter == nullptr) return;
    if (m_surface->StateOwner() == this) m_surface->SetStateOwner(nullptr);
    m_surface->EndUse();
}

// Reading clears the stored status, so a second read in a row gives Ok. Callers that need the
// value twice must keep it.
Status Graphics::GetLastStatus() const {
    const Status status = m_lastStatus;
    m_lastStatus = Ok;
    return status;
}

// Returns the painter carrying this object's state, or null with WrongState stored, which callers
// pass on through m_lastStatus. When this object already owns the state, nothing is applied again,
// so code that changes the painter's transform, clip or modes must restore them or give up
// ownership.
QPainter* Graphics::Prepare() {
    if (m_painter == nullptr) {
        m_lastStatus = WrongState;
        return nullptr;
    }
    if (m_surface->StateOwner() != this) {
        QPainter& p = *m_painter;
        // The surface's base state goes on first, which replaces whatever another Graphics left
        // behind; the steps below build on it.
        m_surface->ApplyBase(p);
        // With a base clip in place the object's own clip may only narrow it. Replacing it would
        // let drawing reach outside the base clip.
        const Qt::ClipOperation combine = m_surface->HasBaseClip() ? Qt::IntersectClip : Qt::ReplaceClip;
        // The clip has already been through m_transform, so it must be set before that transform
        // goes on the painter; set afterwards, it would be mapped a second time.
        switch (m_clipKind) {
            case ClipKind::None: break;
            case ClipKind::Rect: p.setClipRect(m_clipRect, combine); break;
            case ClipKind::Path: p.setClipPath(m_clipPath, combine); break;
        }
        // In Qt the left factor acts first: world points go through m_transform, then through the
        // surface's base transform.
        p.setTransform(m_transform * m_surface->BaseTransform());
        p.setRenderHint(QPainter::Antialiasing,
                        m_smoothing == SmoothingModeAntiAlias || m_smoothing == SmoothingModeHighQuality);
        // Only nearest neighbour turns smoothing off; the default mode samples smoothly too.
        p.setRenderHint(QPainter::SmoothPixmapTransform, m_interpolation != InterpolationModeNearestNeighbor);
        p.setCompositionMode(PainterMode(m_compositing));
        p.setOpacity(1.0);
        m_surface->SetStateOwner(this);
    }
    return m_painter;
}

// Giving up ownership makes the next Prepare apply the whole state, so several setters in a row
// cost one application. If another Graphics is the owner there is nothing to do, since Prepare
// will apply this state anyway.
void Graphics::SetStateChanged() {
    if (m_surface != nullptr && m_surface->StateOwner() == this) m_surface->SetStateOwner(nullptr);
}


// --- Modes ---

Status Graphics::SetSmoothingMode(SmoothingMode mode) {
    // The range check relies on the order of the enum's values; a rejected mode leaves the old one
    // in force.
    if (mode < SmoothingModeDefault || mode > SmoothingModeAntiAlias) return Fail(InvalidParameter);
    m_smoothing = mode;
    SetStateChanged();
    return Ok;
}

Status Graphics::SetTextRenderingHint(TextRenderingHint hint) {
    if (hint < TextRenderingHintSystemDefault || hint > TextRenderingHintClearTypeGridFit) return Fail(InvalidParameter);
    // No SetStateChanged here: the hint is not part of what Prepare applies, and DrawStringAt
    // reads it at each call.
    m_textHint = hint;
    return Ok;
}

Status Graphics::SetInterpolationMode(InterpolationMode mode) {
    if (mode < InterpolationModeDefault || mode > InterpolationModeHighQualityBicubic) return Fail(InvalidParameter);
    m_interpolation = mode;
    SetStateChanged();
    return Ok;
}

Status Graphics::SetCompositingMode(CompositingMode mode) {
    if (mode != CompositingModeSourceOver && mode != CompositingModeSourceCopy) return Fail(InvalidParameter);
    m_compositing = mode;
    SetStateChanged();
    return Ok;
}

// Nothing is stored: both accepted units mean that one unit is one pixel, which is how coordinates
// are used here.
Status Graphics::SetPageUnit(Unit unit) {
    return unit == UnitPixel || unit == UnitDisplay ? Ok : Fail(NotImplemented);
}

// --- Transform ---

Status Graphics::TranslateTransform(REAL dx, REAL dy, MatrixOrder order) {
    // Prepending acts on points before the existing transform. After a scale by 2, a prepended
    // move by 10 shifts the drawing by 20 device pixels, an appended one by 10.
    m_transform = order == MatrixOrderPrepend ? QTransform::fromTranslate(dx, dy) * m_transform
                                              : m_transform * QTransform::fromTranslate(dx, dy);
    SetStateChanged();
    return Ok;
}

Status Graphics::ScaleTransform(REAL sx, REAL sy, MatrixOrder order) {
    // After a move by 10, a prepended scale by 2 takes x = 5 to 5 * 2 + 10 = 20, an appended one
    // to (5 + 10) * 2 = 30.
    m_transform = order == MatrixOrderPrepend ? QTransform::fromScale(sx, sy) * m_transform
                                              : m_transform * QTransform::fromScale(sx, sy);
    SetStateChanged();
    return Ok;
}

Status Graphics::ResetTransform() {
    if (m_transform.isIdentity()) return Ok;   // the painter keeps its state, clip and all
    m_transform.reset();
    SetStateChanged();
    return Ok;
}

// --- Clip ---

Status Graphics::SetClipDevice(const QPainterPath& deviceArea, CombineMode mode) {
    // The area must already be in device space. With no clip set, intersecting gives the new area
    // itself, so that case shares the replace branch.
    if (mode == CombineModeReplace || m_clipKind == ClipKind::None) {
        m_clipKind = ClipKind::Path;
        m_clipPath = deviceArea;
    } else if (mode == CombineModeIntersect) {
        QPainterPath current;
        // A rectangular clip is turned into a path first, so that both kinds can be intersected
        // the same way; the result stays a path.
        if (m_clipKind == ClipKind::Rect) current.addRect(m_clipRect);
        else current = m_clipPath;
        m_clipPath = current.intersected(deviceArea);
        m_clipKind = ClipKind::Path;
    } else {
        return Fail(NotImplemented);
    }
    SetStateChanged();
    return Ok;
}

// Keeps a rectangular clip as a rectangle for as long as possible, so that Prepare can use
// setClipRect instead of a path.
Status Graphics::SetClipDeviceRect(const QRectF& deviceRect, CombineMode mode) {
    if (mode == CombineModeReplace || m_clipKind == ClipKind::None) {
        // The same rectangle again leaves the painter as it is: a page redrawing one area
        // frame after frame sets no clip on the painter, which costs an allocation each time.
        if (m_clipKind == ClipKind::Rect && m_clipRect == deviceRect) return Ok;
        m_clipKind = ClipKind::Rect;
        m_clipRect = deviceRect;
        m_clipPath = QPainterPath();
    } else if (mode == CombineModeIntersect) {
        // The current clip is a path, so the result may not be a rectangle; the path version does
        // the work and marks the state as changed.
        if (m_clipKind == ClipKind::Path) {
            QPainterPath area;
            area.addRect(deviceRect);
            return SetClipDevice(area, mode);
        }
        m_clipRect = m_clipRect.intersected(deviceRect);
        // The kind stays Rect when nothing is left, so the empty clip is still handed to the
        // painter and is not mistaken for no clip.
        if (m_clipRect.isEmpty()) m_clipRect = QRectF();
    } else {
        return Fail(NotImplemented);
    }
    SetStateChanged();
    return Ok;
}

Status Graphics::SetClip(const Rect& rect, CombineMode mode) { return SetClip(RectF(rect), mode); }

// Negative sizes become 0, giving an empty clip. Under a plain scale by 2 the rectangle
// (5,5,10,10) becomes the device rectangle (10,10,20,20); under rotation or shear its outline is
// mapped as a path.
Status Graphics::SetClip(const RectF& rect, CombineMode mode) {
    const QRectF world(rect.X, rect.Y, std::max<REAL>(rect.Width, 0), std::max<REAL>(rect.Height, 0));
    if (IsAxisAligned(m_transform)) return SetClipDeviceRect(m_transform.mapRect(world), mode);
    QPainterPath path;
    path.addRect(world);
    return SetClipDevice(m_transform.map(path), mode);
}

Status Graphics::SetClip(const Region* region, CombineMode mode) {
    if (region == nullptr) return Fail(InvalidParameter);
    // An infinite region limits nothing: replacing with it removes the clip, and intersecting with
    // it leaves the clip as it is.
    if (region->Infinite()) return mode == CombineModeReplace ? ResetClip() : Ok;
    // A single rectangle goes through the rectangle version and so can avoid a path.
    if (region->Rects().size() == 1) {
        const QRectF& r = region->Rects().front();
        return SetClip(RectF(REAL(r.x()), REAL(r.y()), REAL(r.width()), REAL(r.height())), mode);
    }
    QPainterPath path;
    // With winding fill, overlapping rectangles count as inside; the default odd-even rule would
    // cut holes where two of them overlap.
    path.setFillRule(Qt::WindingFill);
    for (const QRectF& r : region->Rects()) path.addRect(r);
    return SetClipDevice(m_transform.map(path.simplified()), mode);
}

// m_clipRect keeps its old value, which does no harm because it is read only while the kind is
// Rect.
Status Graphics::ResetClip() {
    m_clipKind = ClipKind::None;
    m_clipPath = QPainterPath();
    SetStateChanged();
    return Ok;
}

// Returns the clip in world coordinates by mapping it back through the inverse transform. Without
// a clip it starts from the surface's size, or an empty size without a surface. Under rotation the
// result is the bounding box, which can be larger than the clip.
Status Graphics::GetClipBounds(RectF* rect) const {
    if (rect == nullptr) return Fail(InvalidParameter);
    QRectF device;
    switch (m_clipKind) {
        case ClipKind::None: device = QRectF(QPointF(0, 0), m_surface != nullptr ? QSizeF(m_surface->Size()) : QSizeF()); break;
        case ClipKind::Rect: device = m_clipRect; break;
        case ClipKind::Path: device = m_clipPath.boundingRect(); break;
    }
    const QRectF world = m_transform.inverted().mapRect(device);
    *rect = RectF(REAL(world.x()), REAL(world.y()), REAL(world.width()), REAL(world.height()));
    return Ok;
}

Status Graphics::GetClipBounds(Rect* rect) const {
    if (rect == nullptr) return Fail(InvalidParameter);
    RectF exact;
    GetClipBounds(&exact);
    // Rounds outwards so the whole rectangle covers the exact one: x = 0.5 with width 9.7 ends at
    // 10.2 and becomes x = 0, width 11.
    const QRect whole = QRectF(exact.X, exact.Y, exact.Width, exact.Height).toAlignedRect();
    *rect = Rect(whole.x(), whole.y(), whole.width(), whole.height());
    return Ok;
}

// --- Fills ---

Status Graphics::Clear(const Color& color) {
    QPainter* p = Prepare();
    if (p == nullptr) return m_lastStatus;
    // The whole surface in device space; the clip, kept in device space, still holds.
    p->setTransform(m_surface->BaseTransform());
    // Source mode overwrites alpha as well, so clearing to a transparent colour erases; blending
    // such a colour would leave the old pixels.
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->fillRect(QRect(QPoint(0, 0), m_surface->Size()), QColor::fromRgba(color.GetValue()));
    // Put back this Graphics' own transform and mode rather than apply its whole state
    // again at the next call, whose clip would cost an allocation.
    p->setTransform(m_transform * m_surface->BaseTransform());
    p->setCompositionMode(PainterMode(m_compositing));
    return Ok;
}

Status Graphics::FillRectangle(const Brush* brush, const RectF& rect) {
    const SolidBrush* solid = AsSolid(brush);
    // AsSolid gives null both for a null brush and for another kind of brush, so the brush itself
    // decides which status is returned.
    if (solid == nullptr) return Fail(brush == nullptr ? InvalidParameter : NotImplemented);
    QPainter* p = Prepare();
    if (p == nullptr) return m_lastStatus;
    // Checked after Prepare, so a Graphics without a painter reports WrongState even for an empty
    // rectangle.
    if (rect.IsEmptyArea()) return Ok;
    p->fillRect(QRectF(rect.X, rect.Y, rect.Width, rect.Height), QColor::fromRgba(solid->GetColorValue().GetValue()));
    return Ok;
}

Status Graphics::FillRectangle(const Brush* brush, const Rect& rect) { return FillRectangle(brush, RectF(rect)); }

Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height) {
    return FillRectangle(brush, RectF(Rect(x, y, width, height)));
}

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height) {
    return FillRectangle(brush, RectF(x, y, width, height));
}

Status Graphics::FillPath(const Brush* brush, const QPainterPath& path) {
    const SolidBrush* solid = AsSolid(brush);
    if (solid == nullptr) return Fail(brush == nullptr ? InvalidParameter : NotImplemented);
    QPainter* p = Prepare();
    if (p == nullptr) return m_lastStatus;
    p->fillPath(path, QColor::fromRgba(solid->GetColorValue().GetValue()));
    return Ok;
}

Status Graphics::FillEllipse(const Brush* brush, const RectF& rect) {
    QPainterPath path;
    path.addEllipse(QRectF(rect.X, rect.Y, rect.Width, rect.Height));
    return FillPath(brush, path);
}

Status Graphics::FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height) {
    return FillEllipse(brush, RectF(x, y, width, height));
}

Status Graphics::FillPolygon(const Brush* brush, const PointF* points, INT count) {
    if (points == nullptr || count < 3) return Fail(InvalidParameter);
    QPolygonF polygon;
    polygon.reserve(count);
    for (INT i = 0; i < count; ++i) polygon << QPointF(points[i].X, points[i].Y);
    // The path keeps Qt's default odd-even rule, so the centre of a five-pointed star drawn in one
    // stroke stays unfilled.
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return FillPath(brush, path);
}

Status Graphics::FillRegion(const Brush* brush, const Region* region) {
    const SolidBrush* solid = AsSolid(brush);
    if (solid == nullptr || region == nullptr) return Fail(brush == nullptr || region == nullptr ? InvalidParameter : NotImplemented);
    QPainter* p = Prepare();
    if (p == nullptr) return m_lastStatus;
    const QColor color = QColor::fromRgba(solid->GetColorValue().GetValue());
    if (region->Infinite()) {
        p->setTransform(m_surface->BaseTransform());
        p->fillRect(QRect(QPoint(0, 0), m_surface->Size()), color);
        // The painter now holds only the base transform. Giving up ownership makes the next
        // Prepare put this object's transform back.
        SetStateChanged();
        return Ok;
    }
    // These rectangles are in world coordinates and pass through the current transform, unlike the
    // infinite case above.
    for (const QRectF& r : region->Rects()) p->fillRect(r, color);
    return Ok;
}

// --- Lines ---

Status Graphics::StrokePath(const Pen* pen, const QPainterPath& path) {
    if (pen == nullptr) return Fail(InvalidParameter);
    QPainter* p = Prepare();
    if (p == nullptr) return m_lastStatus;
    p->strokePath(path, pen->GetQPen());
    return Ok;
}

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
    if (pen == nullptr) return Fail(InvalidParameter);
    QPainter* p = Prepare();
    if (p == nullptr) return m_lastStatus;
    // The pen is not part of the state Prepare applies, so each method that draws with the
    // painter's pen sets it first.
    p->setPen(pen->GetQPen());
    p->drawLine(QLineF(x1, y1, x2, y2));
    return Ok;
}

Status Graphics::DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2) {
    return DrawLine(pen, REAL(x1), REAL(y1), REAL(x2), REAL(y2));
}

Status Graphics::DrawLines(const Pen* pen, const PointF* points, INT count) {
    if (points == nullptr || count < 2) return Fail(InvalidParameter);
    QPainterPath path(QPointF(points[0].X, points[0].Y));
    for (INT i = 1; i < count; ++i) path.lineTo(points[i].X, points[i].Y);
    return StrokePath(pen, path);
}

Status Graphics::DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height) {
    if (pen == nullptr) return Fail(InvalidParameter);
    QPainter* p = Prepare();
    if (p == nullptr) return m_lastStatus;
    p->setPen(pen->GetQPen());
    // drawRect also fills with the painter's brush, so that must be off to get only the outline.
    p->setBrush(Qt::NoBrush);
    p->drawRect(QRectF(x, y, width, height));
    return Ok;
}

Status Graphics::DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height) {
    return DrawRectangle(pen, REAL(x), REAL(y), REAL(width), REAL(height));
}

Status Graphics::DrawRectangle(const Pen* pen, const Rect& rect) {
    return DrawRectangle(pen, rect.X, rect.Y, rect.Width, rect.Height);
}

Status Graphics::DrawEllipse(const Pen* pen, REAL x, REAL y, REAL width, REAL height) {
    QPainterPath path;
    path.addEllipse(QRectF(x, y, width, height));
    return StrokePath(pen, path);
}

Status Graphics::DrawPolygon(const Pen* pen, const PointF* points, INT count) {
    if (points == nullptr || count < 2) return Fail(InvalidParameter);
    QPainterPath path(QPointF(points[0].X, points[0].Y));
    for (INT i = 1; i < count; ++i) path.lineTo(points[i].X, points[i].Y);
    // Closing the path joins the last corner to the first like the others, rather than ending both
    // in caps. Two points are accepted here, whereas FillPolygon needs three.
    path.closeSubpath();
    return StrokePath(pen, path);
}

Status Graphics::DrawCurve(const Pen* pen, const PointF* points, INT count, REAL tension) {
    // Written as a negated comparison so that a NaN tension is refused along with negative ones.
    if (points == nullptr || count < 2 || !(tension >= 0)) return Fail(InvalidParameter);
    return StrokePath(pen, CardinalSpline(points, count, tension));
}

Status Graphics::DrawCurve(const Pen* pen, const Point* points, INT count, REAL tension) {
    // The count is checked before it sizes the vector, since a negative one would convert to a
    // huge size. The tension is checked by the PointF version.
    if (points == nullptr || count < 2) return Fail(InvalidParameter);
    std::vector<PointF> exact(static_cast<std::size_t>(count));
    for (INT i = 0; i < count; ++i) exact[std::size_t(i)] = PointF(REAL(points[i].X), REAL(points[i].Y));
    return DrawCurve(pen, exact.data(), count, tension);
}

}  // namespace kvgdi
