// A drawing context on a device context, a bitmap or a Qt image. Every Graphics on one
// surface shares that surface's painter and keeps its own clip, transform and modes, which
// it puts back on the painter whenever another Graphics drew in between.
#pragma once

#include <QTransform>
#include <QPainterPath>
#include <memory>

#include "kvgdi/brush.h"
#include "kvgdi/font.h"
#include "kvgdi/gdiplus_types.h"
#include "kvgdi/image.h"
#include "kvgdi/region.h"
#include "kvgdi/string_format.h"
#include "kvgdi/surface.h"

namespace kvgdi {

class Graphics {
public:
    explicit Graphics(HDC dc);
    explicit Graphics(Image* image);
    // On an image of the caller's, in place (any format Qt paints on).
    explicit Graphics(QImage* image);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    static std::unique_ptr<Graphics> FromHDC(HDC dc) { return std::make_unique<Graphics>(dc); }
    static std::unique_ptr<Graphics> FromImage(Image* image) { return std::make_unique<Graphics>(image); }

    // WrongState when there is nothing to draw on; reading resets it.
    Status GetLastStatus() const;

    // Modes.
    Status SetSmoothingMode(SmoothingMode mode);
    SmoothingMode GetSmoothingMode() const { return m_smoothing; }
    Status SetTextRenderingHint(TextRenderingHint hint);
    TextRenderingHint GetTextRenderingHint() const { return m_textHint; }
    Status SetInterpolationMode(InterpolationMode mode);
    InterpolationMode GetInterpolationMode() const { return m_interpolation; }
    Status SetCompositingMode(CompositingMode mode);
    CompositingMode GetCompositingMode() const { return m_compositing; }
    Status SetPageUnit(Unit unit);   // only pixels

    // Transform (world to device).
    Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
    Status ResetTransform();

    // Clip, given in world coordinates and kept where it lands on the device.
    Status SetClip(const Rect& rect, CombineMode mode = CombineModeReplace);
    Status SetClip(const RectF& rect, CombineMode mode = CombineModeReplace);
    Status SetClip(const Region* region, CombineMode mode = CombineModeReplace);
    Status IntersectClip(const Rect& rect) { return SetClip(rect, CombineModeIntersect); }
    Status IntersectClip(const RectF& rect) { return SetClip(rect, CombineModeIntersect); }
    Status ResetClip();
    Status GetClipBounds(RectF* rect) const;
    Status GetClipBounds(Rect* rect) const;

    // Fills.
    Status Clear(const Color& color);   // the whole surface inside the clip, alpha included
    Status FillRectangle(const Brush* brush, const Rect& rect);
    Status FillRectangle(const Brush* brush, const RectF& rect);
    Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height);
    Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillEllipse(const Brush* brush, const RectF& rect);
    Status FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillPolygon(const Brush* brush, const PointF* points, INT count);
    Status FillRegion(const Brush* brush, const Region* region);

    // Lines.
    Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2);
    Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
    Status DrawLines(const Pen* pen, const PointF* points, INT count);
    Status DrawRectangle(const Pen* pen, const Rect& rect);
    Status DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height);
    Status DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
    Status DrawEllipse(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
    Status DrawPolygon(const Pen* pen, const PointF* points, INT count);
    // A cardinal spline through the points (tension 0.5 by default).
    Status DrawCurve(const Pen* pen, const PointF* points, INT count, REAL tension = 0.5f);
    Status DrawCurve(const Pen* pen, const Point* points, INT count, REAL tension = 0.5f);

    // Images. At a point: the image's pixel size. Stretched: bilinear by default; a part
    // drawn stretched is sampled from that part only, so a one-column strip fills its target
    // with exactly its own colours and nothing bleeds in from beside it.
    Status DrawImage(Image* image, INT x, INT y);
    Status DrawImage(Image* image, REAL x, REAL y);
    Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
    Status DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height);
    Status DrawImage(Image* image, const Rect& dest);
    Status DrawImage(Image* image, const RectF& dest);
    // The part (srcX, srcY, srcWidth, srcHeight) at its own size at (x, y).
    Status DrawImage(Image* image, INT x, INT y, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit srcUnit);
    // The part stretched into dest.
    Status DrawImage(Image* image, const Rect& dest, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit srcUnit,
                     const void* imageAttributes = nullptr);
    Status DrawImage(Image* image, const RectF& dest, REAL srcX, REAL srcY, REAL srcWidth, REAL srcHeight,
                     Unit srcUnit, const void* imageAttributes = nullptr);
    // For the layers on Qt: the same sampling rules for a Qt image.
    Status DrawQImage(const QImage& image, const QRectF& dest, const QRectF& source);

    // Text.
    Status DrawString(const wchar_t* text, INT length, const Font* font, const RectF& layoutRect,
                      const StringFormat* format, const Brush* brush);
    Status DrawString(const wchar_t* text, INT length, const Font* font, const PointF& origin,
                      const StringFormat* format, const Brush* brush);
    Status DrawString(const wchar_t* text, INT length, const Font* font, const PointF& origin, const Brush* brush);
    Status MeasureString(const wchar_t* text, INT length, const Font* font, const RectF& layoutRect,
                         const StringFormat* format, RectF* boundingBox, INT* codepointsFitted = nullptr,
                         INT* linesFilled = nullptr) const;
    Status MeasureString(const wchar_t* text, INT length, const Font* font, const RectF& layoutRect,
                         RectF* boundingBox) const;
    Status MeasureString(const wchar_t* text, INT length, const Font* font, const PointF& origin,
                         const StringFormat* format, RectF* boundingBox) const;
    Status MeasureString(const wchar_t* text, INT length, const Font* font, const PointF& origin,
                         RectF* boundingBox) const;
    Status MeasureString(const wchar_t* text, INT length, const Font* font, const SizeF& layoutArea,
                         const StringFormat* format, SizeF* size, INT* codepointsFitted = nullptr,
                         INT* linesFilled = nullptr) const;
    // One region per measurable range of the format, where that range's characters lie.
    Status MeasureCharacterRanges(const wchar_t* text, INT length, const Font* font, const RectF& layoutRect,
                                  const StringFormat* format, INT regionCount, Region* regions) const;

    Status Flush() { return Ok; }

private:
    QPainter* Prepare();   // the painter with this Graphics' state, or null
    void SetStateChanged();   // the painter no longer holds this Graphics' state
    Status Fail(Status status) const { return m_lastStatus = status; }
    Status FillPath(const Brush* brush, const QPainterPath& path);
    Status StrokePath(const Pen* pen, const QPainterPath& path);
    Status SetClipDevice(const QPainterPath& deviceArea, CombineMode mode);
    Status SetClipDeviceRect(const QRectF& deviceRect, CombineMode mode);
    Status DrawStringAt(const wchar_t* text, INT length, const Font* font, const RectF& layoutRect, bool atPoint,
                        const StringFormat* format, const Brush* brush);

    std::shared_ptr<Surface> m_surface;
    QPainter* m_painter = nullptr;
    QTransform m_transform;
    enum class ClipKind { None, Rect, Path } m_clipKind = ClipKind::None;
    QRectF m_clipRect;     // device coordinates
    QPainterPath m_clipPath;   // device coordinates
    SmoothingMode m_smoothing = SmoothingModeNone;
    TextRenderingHint m_textHint = TextRenderingHintSystemDefault;
    InterpolationMode m_interpolation = InterpolationModeBilinear;
    CompositingMode m_compositing = CompositingModeSourceOver;
    mutable Status m_lastStatus = Ok;
};

}  // namespace kvgdi
