/*
 * Holds the newest picture in two buffers, so that copying a frame in and painting it hardly wait
 * for each other. Configure sizes both buffers, Present fills the back one without the lock and
 * swaps it to the front under the lock, and Paint draws the front one with the lock held
 * throughout. Configure has to come before the first Present, which ignores frames of another size
 * or depth.
 */
#include <cstring>

#include "karvo/media/video_surface.h"

namespace karvo::media {

void VideoPicture::Configure(int width, int height, int bytesPerPixel) {
    const int stride = static_cast<int>(DibStride(width, bytesPerPixel * 8));
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
    std::lock_guard<std::mutex> lock(m_lock);
    // An unchanged format keeps the buffers, the last picture and the source rectangle.
    if (width == m_width && height == m_height && bytesPerPixel == m_bytesPerPixel) return;
    m_width = width;
    m_height = height;
    m_bytesPerPixel = bytesPerPixel;
    m_stride = stride;
    m_front.assign(bytes, 0);
    m_back.assign(bytes, 0);
    m_painted = bytesPerPixel == 3 ? QImage(width, height, QImage::Format_RGB32) : QImage();
    m_paintedCurrent = false;
    m_hasPicture = false;
    // A source rectangle is in pixels of the old picture and could lie outside the new one; the
    // destination is in window pixels, so it stays.
    m_source.reset();
}

void VideoPicture::Present(const FrameView& frame) {
    int height, stride;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (frame.Width() != m_width || frame.Height() != m_height || frame.BytesPerPixel() != m_bytesPerPixel) return;
        height = m_height;
        stride = m_stride;
    }
    // The back buffer is ours until the swap: rows are copied in picture order, so a
    // bottom-up frame comes out upright at the price of a plain copy.
    const size_t rowBytes = static_cast<size_t>(frame.Width()) * static_cast<size_t>(frame.BytesPerPixel());
    uint8_t* out = m_back.data();
    for (int y = 0; y < height; ++y) std::memcpy(out + static_cast<size_t>(y) * static_cast<size_t>(stride), frame.Row(y), rowBytes);
    // The swap exchanges the vectors' storage without copying pixels, so a paint waiting for the
    // lock is held up only briefly.
    std::lock_guard<std::mutex> lock(m_lock);
    m_front.swap(m_back);
    m_hasPicture = true;
    m_paintedCurrent = false;
}

void VideoPicture::Paint(QPainter& painter, const QRect& window) const {
    std::lock_guard<std::mutex> lock(m_lock);
    painter.fillRect(window, Qt::black);
    if (!m_hasPicture) return;
    if (m_bytesPerPixel == 3 && !m_paintedCurrent && !m_painted.isNull()) {
        for (int y = 0; y < m_height; ++y) {
            const uint8_t* in = m_front.data() + static_cast<size_t>(y) * static_cast<size_t>(m_stride);
            auto* out = reinterpret_cast<QRgb*>(m_painted.scanLine(y));
            // The 24-bit bytes lie in the order blue, green, red, and qRgb takes red first.
            for (int x = 0; x < m_width; ++x, in += 3) out[x] = qRgb(in[2], in[1], in[0]);
        }
        m_paintedCurrent = true;
    }
    // The 32-bit image wraps m_front without copying it, so the lock must last until drawImage is
    // done.
    const QImage image = m_bytesPerPixel == 3 ? m_painted : QImage(m_front.data(), m_width, m_height, m_stride, QImage::Format_RGB32);
    const QRect source = m_source.value_or(QRect(0, 0, m_width, m_height));
    // The destination counts from the window's corner: one at (5, 5) in a window at (10, 20) is
    // drawn at (15, 25).
    const QRect target = m_destination ? m_destination->translated(window.topLeft()) : window;
    painter.save();
    painter.setClipRect(window);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(target), image, QRectF(source));
    painter.restore();
}

QSize VideoPicture::VideoSize() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return QSize(m_width, m_height);
}

bool VideoPicture::HasPicture() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_hasPicture;
}

void VideoPicture::SetSource(std::optional<QRect> source) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_source = source;
}

QRect VideoPicture::Source() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_source.value_or(QRect(0, 0, m_width, m_height));
}

void VideoPicture::SetDestination(std::optional<QRect> destination) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_destination = destination;
}

QRect VideoPicture::Destination(const QRect& window) const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_destination.value_or(QRect(QPoint(0, 0), window.size()));
}

}  // namespace karvo::media
