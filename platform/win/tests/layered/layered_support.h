// Helpers for the layered-window tests: pictures in memory device contexts, what a window
// shows (grabbed with its alpha), and counting a widget's paints.
#pragma once

#include <QEvent>
#include <QImage>
#include <QObject>

#include <functional>

#include "kvgdi/memory_dc.h"
#include "kvwin/types.h"

class QWidget;

namespace kvwin::test {

// A memory device context of the size whose pixels (stored premultiplied) come from pixel(x, y).
void FillPicture(kvgdi::MemoryDc& dc, int width, int height, const std::function<uint32_t(int x, int y)>& pixel);

// What the window shows now, alpha included, as stored premultiplied pixels.
QImage Shown(HWND hwnd);

// Blending with the picture's own alpha, as the programs present.
BLENDFUNCTION PerPixelAlpha();

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget);
    int Count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_count = 0;
};

}  // namespace kvwin::test
