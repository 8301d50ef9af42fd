// Layered frames: presents from any thread, the newest shown.
#include "kvgdi/layered_frame.h"

#include <QRegion>
#include <cstring>

namespace kvgdi {
namespace {

// The key as a 24-bit RGB value in the image's channel order.
QRgb KeyRgb(COLORREF key) { return qRgb(GetRValue(key), GetGValue(key), GetBValue(key)) & 0x00FFFFFF; }

}  // namespace

// A null blend keeps the struct's own defaults for both alpha fields; flags and key are stored as
// given, and Present decides which of them count.
LayeredBlend LayeredBlend::From(DWORD flags, COLORREF colorKey, const BLENDFUNCTION* blend) {
    LayeredBlend result;
    result.flags = flags;
    result.colorKey = colorKey;
    if (blend != nullptr) {
        result.constantAlpha = blend->SourceConstantAlpha;
        result.perPixelAlpha = (blend->AlphaFormat & AC_SRC_ALPHA) != 0;
    }
    return result;
}

// Swapped under the lock because Present copies m_notice under the same one. A notice set while
// m_noticeSent is up is first called by a Present that follows the next TakeNewest.
void LayeredFrame::SetNewFrameNotice(NewFrameNotice notice) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_notice = std::move(notice);
}

// Copies the wanted part of the source into m_pending with the blend already worked in, then tells
// the taker. A frame not taken yet is overwritten, so the newest wins.
bool LayeredFrame::Present(const QImage& source, QPoint sourceOrigin, QSize size, const LayeredBlend& blend) {
    // Subtracting the origin from the source size cannot overflow as origin plus size could. With
    // a source 100 wide and x = 30, a width of 70 passes and 71 is refused.
    if (size.isEmpty() || source.isNull() || sourceOrigin.x() < 0 || sourceOrigin.y() < 0 ||
        size.width() > source.width() - sourceOrigin.x() || size.height() > source.height() - sourceOrigin.y())
        return false;
    const QImage* pixels = &source;
    QImage converted;
    if (source.format() != QImage::Format_ARGB32_Premultiplied) {
        converted = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        pixels = &converted;
    }

    // Copied under the lock but called after it is released, so a notice that calls TakeNewest
    // does not deadlock on m_lock.
    NewFrameNotice notice;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // After a swap m_pending is the frame shown before, reused when the size still matches. It
        // needs no clearing because the loop writes every pixel.
        if (m_pending.size() != size || m_pending.format() != QImage::Format_ARGB32_Premultiplied)
            m_pending = QImage(size, QImage::Format_ARGB32_Premultiplied);
        if (m_pending.isNull()) return false;
        // The source's alpha counts only when alpha blending with per-pixel alpha was asked for.
        const bool opaque = (blend.flags & ULW_OPAQUE) != 0 || (blend.flags & ULW_ALPHA) == 0 || !blend.perPixelAlpha;
        const bool keyed = (blend.flags & ULW_COLORKEY) != 0;
        const int constant = (blend.flags & ULW_ALPHA) != 0 ? blend.constantAlpha : 255;
        const QRgb key = KeyRgb(blend.colorKey);
        for (int y = 0; y < size.height(); ++y) {
            const QRgb* from = reinterpret_cast<const QRgb*>(pixels->constScanLine(sourceOrigin.y() + y)) + sourceOrigin.x();
            QRgb* to = reinterpret_cast<QRgb*>(m_pending.scanLine(y));
            // Nothing changes the pixels in this case, so whole rows are copied.
            if (!opaque && !keyed && constant == 255) {
                std::memcpy(to, from, std::size_t(size.width()) * sizeof(QRgb));
                continue;
            }
            for (int x = 0; x < size.width(); ++x) {
                QRgb pixel = opaque ? (from[x] | 0xFF000000u) : from[x];
                // The key is compared with the straight colour and before the constant alpha is
                // applied, since scaling would change the colour: with constant 128 a channel of
                // 200 becomes 200 * 128 / 255 = 100.
                if (keyed && (qUnpremultiply(pixel) & 0x00FFFFFF) == key) pixel = 0;
                if (constant != 255) {
                    // Every premultiplied channel scales with the constant alpha.
                    pixel = qRgba(qRed(pixel) * constant / 255, qGreen(pixel) * constant / 255,
                                  qBlue(pixel) * constant / 255, qAlpha(pixel) * constant / 255);
                }
                to[x] = pixel;
            }
        }
        m_hasPending = true;
        // One notice covers all frames presented until the next TakeNewest.
        if (!m_noticeSent) {
            m_noticeSent = true;
            notice = m_notice;
        }
    }
    if (notice) notice();
    return true;
}

// The pointer is read after the lock is gone. That works because Present writes to m_pending
// alone, so the frame stays unchanged until the next TakeNewest; take and paint from one thread.
const QImage* LayeredFrame::TakeNewest() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_hasPending) {
        std::swap(m_pending, m_shown);
        m_hasPending = false;
    }
    // Cleared even when nothing was pending, so the next Present gives notice again.
    m_noticeSent = false;
    return m_shown.isNull() ? nullptr : &m_shown;
}

void PaintNewestFrame(QPainter& painter, LayeredFrame& frame, QSize windowSize) {
    painter.save();
    // Source mode replaces what is there, alpha included; blending would let the old content show
    // through transparent pixels.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QImage* shown = frame.TakeNewest();
    QRegion uncovered(QRect(QPoint(0, 0), windowSize));
    if (shown != nullptr) {
        painter.drawImage(0, 0, *shown);
        uncovered -= QRect(QPoint(0, 0), shown->size());
    }
    for (const QRect& part : uncovered) painter.fillRect(part, Qt::transparent);
    painter.restore();
}

// Works in place, but an image in another format is replaced by a premultiplied one.
void KeyOutColor(QImage& image, COLORREF key) {
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    const QRgb rgb = KeyRgb(key);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb colour = premultiplied ? qUnpremultiply(row[x]) : row[x];
            if ((colour & 0x00FFFFFF) == rgb && qAlpha(row[x]) != 0) row[x] = 0;
        }
    }
}

}  // namespace kvgdi
