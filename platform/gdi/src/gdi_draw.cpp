// GDI copies and fills, and the fixed system palette.
#include <array>
#include <initializer_list>

#include "gdi_painting.h"
#include "kvgdi/gdi.h"

using namespace kvgdi;

namespace {

struct SysColor {
    int index;
    COLORREF color;
};

// A light, neutral palette (documented default values); controls drawn by the programs
// themselves use their own skin colours.
constexpr SysColor kSysColors[] = {
    {COLOR_WINDOW, RGB(255, 255, 255)},    {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
    {COLOR_HIGHLIGHT, RGB(51, 153, 255)},  {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
    {COLOR_BTNFACE, RGB(240, 240, 240)},   {COLOR_BTNSHADOW, RGB(160, 160, 160)},
    {COLOR_GRAYTEXT, RGB(109, 109, 109)},  {COLOR_BTNTEXT, RGB(0, 0, 0)},
    {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)}, {COLOR_INFOTEXT, RGB(0, 0, 0)},
    {COLOR_INFOBK, RGB(255, 255, 225)},
};


// The source pixels of a copy, clipped to the source image, and where they land.
struct CopyPlan {
    QRect source;
    QRectF target;
};

bool PlanCopy(const QImage& image, const QRect& wanted, const QRectF& target, CopyPlan& plan) {
    plan.source = wanted.intersected(image.rect());
    if (plan.source.isEmpty()) return false;
    const qreal sx = target.width() / wanted.width();
    const qreal sy = target.height() / wanted.height();
    plan.target = QRectF(target.x() + (plan.source.x() - wanted.x()) * sx, target.y() + (plan.source.y() - wanted.y()) * sy,
                         plan.source.width() * sx, plan.source.height() * sy);
    return true;
}

// Coordinates beyond this are refused rather than risk overflowing rectangle arithmetic.
constexpr int kCoordinateLimit = 1 << 24;

bool Reasonable(std::initializer_list<int> values) {
    for (int v : values)
        if (v < -kCoordinateLimit || v > kCoordinateLimit) return false;
    return true;
}

BOOL Copy(HDC dest, const QRectF& target, HDC source, const QRect& wanted, DWORD rop) {
    if (dest == nullptr || source == nullptr || rop != SRCCOPY) return 0;
    const std::shared_ptr<Surface> from = source->GetSurface();
    if (from == nullptr || from->Image().isNull()) return 0;   // a window's device context cannot be read
    if (target.width() <= 0 || target.height() <= 0) return 1;
    CopyPlan plan;
    if (!PlanCopy(from->Image(), wanted, target, plan)) return 1;

    GdiPainting painting(dest);
    if (!painting) return 0;
    // Copying within one image reads the pixels before they are overwritten.
    const bool sameImage = from == dest->GetSurface();
    QImage copied;
    if (sameImage) copied = from->Image().copy(plan.source);
    const QImage& pixels = sameImage ? copied : from->Image();
    const QRect part = sameImage ? copied.rect() : plan.source;
    painting->setCompositionMode(QPainter::CompositionMode_Source);
    painting->setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (plan.target.size() == QSizeF(part.size()))
        painting->drawImage(plan.target.topLeft(), pixels, part);
    else
        painting->drawImage(plan.target, pixels, part);
    return 1;
}

}  // namespace

DWORD GetSysColor(int index) {
    for (const SysColor& c : kSysColors)
        if (c.index == index) return c.color;
    return 0;
}

HBRUSH GetSysColorBrush(int index) {
    // One brush per system colour, kept for the process as stock objects.
    static const std::array<GdiBrush*, 32> brushes = [] {
        std::array<GdiBrush*, 32> made{};
        for (int i = 0; i < 32; ++i) {
            made[std::size_t(i)] = new GdiBrush(GetSysColor(i));
            made[std::size_t(i)]->stock = true;
        }
        return made;
    }();
    return index >= 0 && index < 32 ? brushes[std::size_t(index)] : nullptr;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (dc == nullptr || rect == nullptr || brush == nullptr) return 0;
    // A small number in place of a brush names a system colour plus one.
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    const COLORREF color = value <= 32 ? GetSysColor(int(value) - 1) : brush->color;
    GdiPainting painting(dc);
    if (!painting) return 0;
    if (rect->right <= rect->left || rect->bottom <= rect->top) return 1;
    if (!Reasonable({rect->left, rect->top, rect->right, rect->bottom})) return 0;
    painting->setCompositionMode(QPainter::CompositionMode_Source);
    painting->fillRect(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)), OpaqueColor(color));
    return 1;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
    if (width < 0 || height < 0 || !Reasonable({x, y, width, height, sourceX, sourceY})) return 0;
    return Copy(dest, QRectF(x, y, width, height), source, QRect(sourceX, sourceY, width, height), rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                int sourceHeight, DWORD rop) {
    if (width < 0 || height < 0 || sourceWidth <= 0 || sourceHeight <= 0) return 0;   // no mirroring
    if (!Reasonable({x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight})) return 0;
    return Copy(dest, QRectF(x, y, width, height), source, QRect(sourceX, sourceY, sourceWidth, sourceHeight), rop);
}
