/*
 * Gives the layered-window tests their pixel access in one stored form: pictures are written and
 * windows grabbed as 32-bit premultiplied values, so results compare directly.
 */
#include "layered/layered_support.h"

#include <QPixmap>
#include <QWidget>

#include "kvwin/qt_access.h"

namespace kvwin::test {

void FillPicture(kvgdi::MemoryDc& dc, int width, int height, const std::function<uint32_t(int x, int y)>& pixel) {
    // A context that is already valid keeps its size, so width and height must fit inside it.
    if (!dc.IsValid()) dc.Create(nullptr, width, height);
    QImage* image = dc.GetImage();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image->scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = pixel(x, y);
    }
}

QImage Shown(HWND hwnd) {
    QWidget* widget = kvwin::WidgetOf(hwnd);
    if (!widget) return QImage();
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

BLENDFUNCTION PerPixelAlpha() { return BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}; }

PaintCounter::PaintCounter(QWidget* widget) { widget->installEventFilter(this); }

bool PaintCounter::eventFilter(QObject*, QEvent* event) {
    // Returning false lets the event go on, so the widget still paints.
    if (event->type() == QEvent::Paint) ++m_count;
    return false;
}

}  // namespace kvwin::test
