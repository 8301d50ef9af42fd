/*
 * Fits a skin picture to a window's size, first across, then down, and lays the result over a
 * translucent ground colour. A direction that has to grow repeats a single split line, so the rest
 * of the picture keeps its proportions; one that does not is scaled smoothly.
 */
#include "uikit/background_stretch.h"

#include <QPainter>
#include <algorithm>

#include "kvgdi/surface.h"
#include "uikit/image_res_manager.h"

namespace {

constexpr QRgb kUnderPicture = 0xC8333333;   // ARGB, not premultiplied

// Stretches one direction: along x when horizontal, else along y. Pixels are copied
// exactly (no filtering), so the split column's colours fill its span unchanged.
QImage StretchAcross(const QImage& source, int target, int split, bool horizontal) {
    const int length = horizontal ? source.width() : source.height();
    if (length >= target) {
        const QSize size = horizontal ? QSize(target, source.height()) : QSize(source.width(), target);
        return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Only -1 means the middle; other values are held to the picture's lines.
    split = split == -1 ? length / 2 : std::clamp(split, 0, length - 1);
    const int grow = target - length;   // the split line covers grow + 1 lines
    QImage out = horizontal ? kvgdi::MakeArgbImage(target, source.height()) : kvgdi::MakeArgbImage(source.width(), target);
    if (out.isNull()) return out;
    auto sourceLine = [&](int line) { return line < split ? line : line <= split + grow ? split : line - grow; };
    if (horizontal) {
        for (int y = 0; y < source.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < target; ++x) row[x] = in[sourceLine(x)];
        }
    } else {
        const auto bytes = std::size_t(source.width()) * sizeof(QRgb);
        for (int y = 0; y < target; ++y) std::copy_n(source.constScanLine(sourceLine(y)), bytes, out.scanLine(y));
    }
    return out;
}

}  // namespace

std::unique_ptr<kvgdi::Bitmap> BuildStretchedBackground(const kvgdi::Bitmap& picture, int width, int height,
                                                        int splitX, int splitY) {
    const QImage source = kvgdi::ToArgbImage(picture.GetQImage());
    if (width <= 0 || height <= 0 || source.isNull()) return nullptr;
    // A window's background is no larger than the skin's largest picture.
    const kvgdi::PictureLimits& limits = CImageResManager::SkinPictureLimits();
    // Checked before anything of the target size is allocated; the product is taken in 64 bits
    // because two ints could overflow.
    if (width > limits.maxSide || height > limits.maxSide || (long long)width * height > limits.maxPixels) return nullptr;
    const QImage across = StretchAcross(source, width, splitX, true);
    // A null image has length 0, which leaves the second pass no valid split line.
    if (across.isNull()) return nullptr;
    const QImage fitted = StretchAcross(across, height, splitY, false);
    QImage target = kvgdi::MakeArgbImage(width, height);
    if (fitted.isNull() || target.isNull()) return nullptr;
    target.fill(QColor::fromRgba(kUnderPicture));
    {
        // The painter's scope ends before the bitmap is made from the target, so painting is
        // finished by then.
        QPainter painter(&target);
        painter.drawImage(0, 0, fitted);
    }
    return std::make_unique<kvgdi::Bitmap>(target);
}
