// The picture a layered window shows. A present copies the source device context's pixels
// (premultiplied alpha) into the frame, applying the colour key and constant alpha; the
// window takes the newest frame when it paints. Presents may come from any thread, and
// when several arrive before the window paints, only the newest is shown.
#pragma once

#include <QImage>
#include <QPainter>
#include <functional>
#include <mutex>

#include "kvgdi/gdi_types.h"

namespace kvgdi {

struct LayeredBlend {
    DWORD flags = ULW_ALPHA;
    COLORREF colorKey = 0;            // with ULW_COLORKEY: pixels of this colour vanish
    BYTE constantAlpha = 255;         // with ULW_ALPHA: scales the whole picture
    bool perPixelAlpha = true;        // AC_SRC_ALPHA: the source's own alpha counts

    static LayeredBlend From(DWORD flags, COLORREF colorKey, const BLENDFUNCTION* blend);
};

class LayeredFrame {
public:
    // Called (on the presenting thread, outside the frame's lock) when a frame arrives and
    // the previous one was already taken: the window should paint once.
    using NewFrameNotice = std::function<void()>;

    LayeredFrame() = default;
    LayeredFrame(const LayeredFrame&) = delete;
    LayeredFrame& operator=(const LayeredFrame&) = delete;

    void SetNewFrameNotice(NewFrameNotice notice);

    // Copies size pixels of source from sourceOrigin. False when the source does not hold
    // that part or the size is empty; the frame is then unchanged.
    bool Present(const QImage& source, QPoint sourceOrigin, QSize size, const LayeredBlend& blend);

    // On the window's thread: makes the newest frame the one shown and returns it (null
    // before the first present). Valid until the next call; no allocation once sizes settle.
    const QImage* TakeNewest();
    // The frame taken last, for repaints without a new frame.
    const QImage* Shown() const { return m_shown.isNull() ? nullptr : &m_shown; }

private:
    std::mutex m_lock;
    QImage m_pending;            // guarded by m_lock; written by presents
    bool m_hasPending = false;   // guarded by m_lock
    bool m_noticeSent = false;   // guarded by m_lock; cleared when the window takes the frame
    NewFrameNotice m_notice;     // guarded by m_lock (copied out before it is called)
    QImage m_shown;              // the window's thread only
};

// A layered window's paint: the newest frame replaces every pixel it covers, alpha
// included; the rest of the window (and all of it before the first frame) is transparent.
void PaintNewestFrame(QPainter& painter, LayeredFrame& frame, QSize windowSize);

// Makes every pixel of the key colour (its red, green and blue; alpha ignored) transparent.
void KeyOutColor(QImage& image, COLORREF key);

}  // namespace kvgdi
