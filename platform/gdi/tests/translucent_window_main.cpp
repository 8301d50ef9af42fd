// A small translucent window for looking at a real display server: an opaque blue backdrop
// window and, partly over it, a frameless window whose per-pixel alpha picture is drawn by
// a drawing thread and presented through a layered frame. Only the tests start it
// (through scripts/screenshot.sh); no program ships it.
//   kvgdi_translucent_window [--seconds N]
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QSurfaceFormat>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <thread>

#include "kvgdi/graphics.h"
#include "kvgdi/layered_frame.h"
#include "kvgdi/memory_dc.h"

using namespace kvgdi;

namespace {

// Where the two windows go; the screenshot test reads the same places.
constexpr QRect kBackdrop(100, 100, 400, 300);
constexpr QRect kTranslucent(300, 200, 400, 300);

class FilledWindow : public QRasterWindow {
public:
    explicit FilledWindow(QColor colour) : m_colour(colour) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), m_colour); }

private:
    QColor m_colour;
};

class LayeredWindow : public QRasterWindow {
public:
    explicit LayeredWindow(LayeredFrame& frame) : m_frame(frame) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        PaintNewestFrame(painter, m_frame, size());
    }

private:
    LayeredFrame& m_frame;
};

// One frame of the translucent picture: half-transparent red, a clear band and an opaque
// band, and a line of text.
void DrawFrame(MemoryDc& dc, int frameNumber) {
    Graphics g(dc.GetDC());
    g.Clear(Color(0x80FF0000));
    g.SetCompositingMode(CompositingModeSourceCopy);
    SolidBrush clear{Color(0x00000000)}, opaque{Color(0xFFFF0000)};
    g.FillRectangle(&clear, 0, 0, 400, 40);
    g.FillRectangle(&opaque, 0, 260, 400, 40);
    g.SetCompositingMode(CompositingModeSourceOver);
    const Font font(L"微软雅黑", 28.0f, FontStyleRegular, UnitPixel);
    SolidBrush white{Color(0xFFFFFFFF)};
    StringFormat centred;
    centred.SetAlignment(StringAlignmentCenter);
    centred.SetLineAlignment(StringAlignmentCenter);
    const std::wstring text = L"卡拉OK 半透明 " + std::to_wstring(frameNumber % 10);
    g.DrawString(text.c_str(), -1, &font, RectF(0, 40, 400, 220), &centred, &white);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    int seconds = 30;
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--seconds") seconds = QByteArray(argv[i + 1]).toInt();

    FilledWindow backdrop(QColor(0, 0, 255));
    backdrop.setFlags(Qt::Window | Qt::FramelessWindowHint);
    backdrop.setGeometry(kBackdrop);
    backdrop.show();

    LayeredFrame frame;
    LayeredWindow window(frame);
    QSurfaceFormat format;
    format.setAlphaBufferSize(8);
    window.setFormat(format);
    window.setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.setGeometry(kTranslucent);
    frame.SetNewFrameNotice([&window] { QMetaObject::invokeMethod(&window, [&window] { window.update(); }); });
    window.show();

    // The drawing thread, as the lyric window's: draw into a memory image, present, repeat.
    std::atomic<bool> stop{false};
    std::thread drawer([&] {
        MemoryDc dc;
        if (dc.Create(nullptr, kTranslucent.width(), kTranslucent.height()) != MemoryDc::CreateResult::Created) return;
        for (int n = 0; !stop.load(); ++n) {
            DrawFrame(dc, n);
            frame.Present(*dc.GetImage(), QPoint(0, 0), kTranslucent.size(), LayeredBlend());
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
    });

    QTimer::singleShot(seconds * 1000, &app, &QGuiApplication::quit);
    std::printf("ready\n");
    std::fflush(stdout);
    const int result = app.exec();
    stop = true;
    drawer.join();
    return result;
}
