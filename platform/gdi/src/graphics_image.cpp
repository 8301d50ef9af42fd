// Graphics: drawing images, at their size or stretched, whole or in part.
#include "kvgdi/graphics.h"

#include <cmath>

namespace kvgdi {
namespace {

constexpr qreal kSameSize = 1e-4;

bool IsHighQuality(InterpolationMode mode) {
    return mode == InterpolationModeHighQuality || mode == InterpolationModeHighQualityBilinear ||
           mode == InterpolationModeHighQualityBicubic;
}

// The part of the image as an image of its own, over the same pixels (no copy), so that
// sampling at its edges stays inside it.
QImage PartView(const QImage& image, const QRect& part) {
    const uchar* first = image.constBits() + qsizetype(part.y()) * image.bytesPerLine() +
                         qsizetype(part.x()) * (image.depth() / 8);
    return QImage(first, part.width(), part.height(), image.bytesPerLine(), image.format());
}

// Whether pixels drawn at their own size land exactly on the device's pixels: a
// whole-pixel source moved by whole pixels, so no sampling between pixels happens.
bool LandsOnWholePixels(const QTransform& device, const QPointF& at, const QRectF& source) {
    auto whole = [](qreal v) { return v == std::floor(v); };
    return device.type() <= QTransform::TxTranslate && whole(device.dx() + at.x()) && whole(device.dy() + at.y()) &&
           whole(source.x()) && whole(source.y()) && whole(source.width()) && whole(source.height());
}

}  // namespace

Status Graphics::DrawQImage(const QImage& image, const QRectF& dest, const QRectF& source) {
    QPainter* p = Prepare();
    if (p == nullptr) return m_lastStatus;
    if (image.isNull() || !(source.width() > 0) || !(source.height() > 0)) return Fail(InvalidParameter);
    if (image.depth() < 8) return DrawQImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), dest, source);
    // Drawing an image onto itself reads what it is overwriting: draw from a copy.
    if (!m_surface->Image().isNull() && image.constBits() == m_surface->Image().constBits())
        return DrawQImage(image.copy(source.toAlignedRect()), dest, QRectF(QPointF(0, 0), source.size()));
    if (!(dest.width() > 0) || !(dest.height() > 0)) return Ok;

    // A part reaching outside the image draws what lies inside, where it would have gone.
    QRectF src = source.intersected(QRectF(image.rect()));
    if (src.isEmpty()) return Ok;
    const qreal scaleX = dest.width() / source.width();
    const qreal scaleY = dest.height() / source.height();
    const QRectF target(dest.x() + (src.x() - source.x()) * scaleX, dest.y() + (src.y() - source.y()) * scaleY,
                        src.width() * scaleX, src.height() * scaleY);

    if (std::abs(target.width() - src.width()) < kSameSize && std::abs(target.height() - src.height()) < kSameSize) {
        if (p->testRenderHint(QPainter::SmoothPixmapTransform) && LandsOnWholePixels(p->transform(), target.topLeft(), src)) {
            // Smooth sampling there gives the same pixels through Qt's slower path, which hands
            // each large draw to its thread pool and allocates: the per-frame copy of a slide.
            p->setRenderHint(QPainter::SmoothPixmapTransform, false);
            p->drawImage(target.topLeft(), image, src);
            p->setRenderHint(QPainter::SmoothPixmapTransform, true);
        } else {
            p->drawImage(target.topLeft(), image, src);
        }
        return Ok;
    }

    const QRect whole = src.toAlignedRect().intersected(image.rect());
    QImage part;
    if (whole != image.rect()) part = PartView(image, whole);
    const QImage& view = whole != image.rect() ? part : image;
    const QRectF inView = src.translated(-QPointF(whole.topLeft()));

    const bool shrinking = target.width() < src.width() || target.height() < src.height();
    if (IsHighQuality(m_interpolation) && shrinking && m_transform.type() <= QTransform::TxTranslate) {
        // Area-averaged scaling for photos shrunk far: bilinear alone would alias.
        const QSize size = target.size().toSize();
        if (!size.isEmpty()) {
            const QImage part = inView == QRectF(view.rect()) ? view : view.copy(inView.toAlignedRect());
            const QImage scaled = part.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            p->drawImage(QRectF(target.topLeft(), QSizeF(size)), scaled);
            return Ok;
        }
    }
    p->drawImage(target, view, inView);
    return Ok;
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y) {
    if (image == nullptr) return Fail(InvalidParameter);
    const QImage& pixels = image->GetQImage();
    return DrawQImage(pixels, QRectF(QPointF(x, y), QSizeF(pixels.size())), QRectF(pixels.rect()));
}

Status Graphics::DrawImage(Image* image, INT x, INT y) { return DrawImage(image, REAL(x), REAL(y)); }

Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height) {
    if (image == nullptr) return Fail(InvalidParameter);
    const QImage& pixels = image->GetQImage();
    return DrawQImage(pixels, QRectF(x, y, width, height), QRectF(pixels.rect()));
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height) {
    return DrawImage(image, REAL(x), REAL(y), REAL(width), REAL(height));
}

Status Graphics::DrawImage(Image* image, const Rect& dest) { return DrawImage(image, dest.X, dest.Y, dest.Width, dest.Height); }

Status Graphics::DrawImage(Image* image, const RectF& dest) { return DrawImage(image, dest.X, dest.Y, dest.Width, dest.Height); }

Status Graphics::DrawImage(Image* image, INT x, INT y, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit srcUnit) {
    return DrawImage(image, Rect(x, y, srcWidth, srcHeight), srcX, srcY, srcWidth, srcHeight, srcUnit);
}

Status Graphics::DrawImage(Image* image, const Rect& dest, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit srcUnit,
                           const void* imageAttributes) {
    return DrawImage(image, RectF(dest), REAL(srcX), REAL(srcY), REAL(srcWidth), REAL(srcHeight), srcUnit, imageAttributes);
}

Status Graphics::DrawImage(Image* image, const RectF& dest, REAL srcX, REAL srcY, REAL srcWidth, REAL srcHeight,
                           Unit srcUnit, const void* imageAttributes) {
    if (image == nullptr) return Fail(InvalidParameter);
    if (srcUnit != UnitPixel || imageAttributes != nullptr) return Fail(NotImplemented);
    return DrawQImage(image->GetQImage(), QRectF(dest.X, dest.Y, dest.Width, dest.Height),
                      QRectF(srcX, srcY, srcWidth, srcHeight));
}

}  // namespace kvgdi
