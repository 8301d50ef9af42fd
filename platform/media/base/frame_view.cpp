/*
 * Gives access to a block of RGB pixels by picture row, whichever way up the rows lie in memory,
 * and blends images into it or hashes it. FrameView::Of checks the layout against the buffer
 * length, and Row then turns a picture row into the address that BlendPremultiplied and
 * FrameChecksum work from. The view holds a bare pointer, so the buffer must outlive it.
 */
#include "karvo/media/frame_view.h"

#include <algorithm>

namespace karvo::media {

std::optional<FrameView> FrameView::Of(uint8_t* bits, size_t length, const RgbLayout& layout) {
    if (!bits || layout.width <= 0 || layout.height <= 0) return std::nullopt;
    if (layout.bytesPerPixel != 3 && layout.bytesPerPixel != 4) return std::nullopt;
    if (layout.stride < layout.width * layout.bytesPerPixel) return std::nullopt;
    if (length < static_cast<size_t>(layout.stride) * static_cast<size_t>(layout.height)) return std::nullopt;
    FrameView view;
    view.m_bits = bits;
    view.m_width = layout.width;
    view.m_height = layout.height;
    view.m_stride = layout.stride;
    view.m_bytesPerPixel = layout.bytesPerPixel;
    view.m_bottomUp = layout.bottomUp;
    return view;
}

// The caller keeps pictureY within 0 to height - 1. In a bottom-up frame of height 480, picture
// row 0 is memory row 479.
uint8_t* FrameView::Row(int pictureY) const {
    int memoryRow = m_bottomUp ? m_height - 1 - pictureY : pictureY;
    return m_bits + static_cast<ptrdiff_t>(memoryRow) * m_stride;
}

QRect FrameView::MirrorY(const QRect& rect) const {
    if (!m_bottomUp) return rect;
    return QRect(rect.x(), m_height - rect.y() - rect.height(), rect.width(), rect.height());
}

// Wraps the pixels without copying them, in memory order. A bottom-up frame therefore appears
// upside down, and MirrorY maps a picture rectangle onto it: in a frame of height 100, y 10 with
// height 20 becomes y 70.
QImage FrameView::MemoryImage() const {
    return QImage(m_bits, m_width, m_height, m_stride, m_bytesPerPixel == 3 ? QImage::Format_BGR888 : QImage::Format_RGB32);
}

namespace {
// x / 255 rounded, for x up to 255 * 255.
inline uint32_t Div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}
}  // namespace

void BlendPremultiplied(const FrameView& frame, QPoint pos, const QImage& source, QRect srcRect) {
    if (source.isNull()) return;
    if (source.format() != QImage::Format_ARGB32_Premultiplied) {
        BlendPremultiplied(frame, pos, source.convertToFormat(QImage::Format_ARGB32_Premultiplied), srcRect);
        return;
    }
    srcRect = srcRect.intersected(source.rect());
    if (srcRect.isEmpty()) return;
    QRect target(pos, srcRect.size());
    QRect clipped = target.intersected(QRect(0, 0, frame.Width(), frame.Height()));
    if (clipped.isEmpty()) return;
    // Clipping at the left or top skips as many source pixels: at pos x = -5 the target is cut to
    // x = 0 and reading starts 5 pixels in.
    const int srcX = srcRect.x() + (clipped.x() - target.x());
    const int srcY = srcRect.y() + (clipped.y() - target.y());
    const int bpp = frame.BytesPerPixel();
    for (int row = 0; row < clipped.height(); ++row) {
        const auto* in = reinterpret_cast<const uint32_t*>(source.constScanLine(srcY + row)) + srcX;
        uint8_t* out = frame.Row(clipped.y() + row) + static_cast<ptrdiff_t>(clipped.x()) * bpp;
        for (int x = 0; x < clipped.width(); ++x, out += bpp) {
            const uint32_t pixel = in[x];
            const uint32_t alpha = pixel >> 24;
            if (alpha == 0) continue;
            const uint32_t b = pixel & 0xFF;
            const uint32_t g = (pixel >> 8) & 0xFF;
            const uint32_t r = (pixel >> 16) & 0xFF;
            if (alpha == 255) {
                out[0] = static_cast<uint8_t>(b);
                out[1] = static_cast<uint8_t>(g);
                out[2] = static_cast<uint8_t>(r);
                continue;
            }
            const uint32_t keep = 255 - alpha;
            // The source colours are already multiplied by alpha, so just the frame's share is
            // scaled. With alpha 128, source 100 and frame 200 the result is 100 + 100 = 200, and
            // min keeps a larger sum from wrapping past 255.
            out[0] = static_cast<uint8_t>(std::min<uint32_t>(255, b + Div255(out[0] * keep)));
            out[1] = static_cast<uint8_t>(std::min<uint32_t>(255, g + Div255(out[1] * keep)));
            out[2] = static_cast<uint8_t>(std::min<uint32_t>(255, r + Div255(out[2] * keep)));
        }
    }
}

uint64_t Fnv1a64(const uint8_t* bytes, size_t length, uint64_t hash) {
    for (size_t i = 0; i < length; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

uint64_t FrameChecksum(const FrameView& frame) {
    uint64_t hash = 0xcbf29ce484222325ull;
    // Row padding is left out and rows are taken in picture order, so the same picture hashes
    // alike whatever its stride or direction.
    const size_t rowBytes = static_cast<size_t>(frame.Width()) * static_cast<size_t>(frame.BytesPerPixel());
    for (int y = 0; y < frame.Height(); ++y) hash = Fnv1a64(frame.Row(y), rowBytes, hash);
    return hash;
}

}  // namespace karvo::media
