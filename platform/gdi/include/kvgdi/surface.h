// What every drawing object paints on: a 32-bit premultiplied image (or, for a window's
// paint event, a painter someone else began) with one shared QPainter. Qt allows one
// painter per image, while the page protocol keeps a page's and a control's Graphics alive
// on the same memory image at once; so every user shares this painter and re-applies its
// own clip and transform when it was not the last to use it.
#pragma once

#include <QImage>
#include <QPainter>

namespace kvgdi {

class Surface {
public:
    Surface() = default;
    explicit Surface(QImage image);
    // Paints on the caller's image itself (which must outlive the surface).
    explicit Surface(QImage* target);
    // Borrows a painter that is already active on a device of the given size; the painter's
    // state is saved on first use and restored when the last user ends. Its transform and
    // clip at that moment are the base every user draws within.
    Surface(QPainter& external, QSize size);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // The image; null for a surface over a borrowed painter.
    QImage& Image() { return *m_target; }
    const QImage& Image() const { return *m_target; }
    QSize Size() const { return m_external != nullptr ? m_size : m_target->size(); }
    bool IsDrawable() const { return m_external != nullptr || !m_target->isNull(); }

    // One painter for every user. Begin returns null when nothing can be painted.
    QPainter* BeginUse();
    void EndUse();
    bool InUse() const { return m_users > 0; }

    // The last user whose clip and transform are on the painter; null after anyone changed
    // the painter's state for a moment, so the next user applies its own again.
    const void* StateOwner() const { return m_stateOwner; }
    void SetStateOwner(const void* owner) { m_stateOwner = owner; }

    // Puts the painter back to the base: no transform and no clip on an image, the lender's
    // transform and clip on a borrowed painter. Users add their own on top.
    void ApplyBase(QPainter& painter) const;
    const QTransform& BaseTransform() const { return m_baseTransform; }
    bool HasBaseClip() const { return m_baseClipped; }

private:
    QImage m_image;
    QImage* m_target = &m_image;
    QSize m_size;
    QPainter m_painter;
    QPainter* m_external = nullptr;
    int m_users = 0;
    const void* m_stateOwner = nullptr;
    QTransform m_baseTransform;
    bool m_baseClipped = false;
    QRegion m_baseClip;   // in the base transform's coordinates
};

// Every image we draw on or decode is 96 dpi, the resolution font sizes are converted at.
constexpr int kDotsPerMeter96Dpi = 3780;

// A transparent 32-bit premultiplied image at 96 dpi; null when it cannot be allocated.
QImage MakeArgbImage(int width, int height);

// The same image in 32-bit premultiplied form at 96 dpi (shared when it already is).
QImage ToArgbImage(const QImage& image);

}  // namespace kvgdi
