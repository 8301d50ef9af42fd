// Cost of a layered page's frame on the window's own thread: an 800 x 600 present from a
// memory device context, and the present with the window's repaint that shows it.
// Runs offscreen; the window's thread is the benchmark's thread.
#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "kvgdi/graphics.h"
#include "kvgdi/memory_dc.h"
#include "kvwin/layered.h"
#include "kvwin/qt_access.h"
#include "kvwin/styles.h"
#include "kvwin/wnd.h"

namespace {

constexpr int kPageWidth = 800;
constexpr int kPageHeight = 600;

struct LayeredPage {
    kvwin::Wnd window;
    kvgdi::MemoryDc image;

    LayeredPage() {
        window.CreateEx(WS_EX_LAYERED, L"BenchPage", L"", WS_POPUP, 0, 0, kPageWidth, kPageHeight, nullptr);
        window.ShowWindow(SW_SHOWNA);
        // Until the window is exposed, a repaint paints nothing.
        QWidget* widget = kvwin::WidgetOf(window);
        QElapsedTimer waited;
        waited.start();
        while (!(widget->windowHandle() && widget->windowHandle()->isExposed()) && waited.elapsed() < 5000)
            QCoreApplication::processEvents();
        image.Create(nullptr, kPageWidth, kPageHeight);
        kvgdi::Graphics g(image.GetDC());
        g.Clear(kvgdi::Color(0x80204060));
        kvgdi::SolidBrush band{kvgdi::Color(0xFFFF8000)};
        g.FillRectangle(&band, 0, 500, kPageWidth, 100);
    }

    bool Present() {
        const POINT place{0, 0};
        const SIZE size{kPageWidth, kPageHeight};
        const POINT origin{0, 0};
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        return UpdateLayeredWindow(window, nullptr, &place, &size, image.GetDC(), &origin, 0, &blend, ULW_ALPHA) != FALSE;
    }
};

void BM_LayeredPresent800x600(benchmark::State& state) {
    LayeredPage page;
    for (auto _ : state) {
        if (!page.Present()) state.SkipWithError("the present failed");
    }
}
BENCHMARK(BM_LayeredPresent800x600)->Unit(benchmark::kMicrosecond);

void BM_LayeredPresentAndRepaint800x600(benchmark::State& state) {
    LayeredPage page;
    QWidget* widget = kvwin::WidgetOf(page.window);
    if (!widget->windowHandle() || !widget->windowHandle()->isExposed()) state.SkipWithError("the window is not shown");
    for (auto _ : state) {
        if (!page.Present()) state.SkipWithError("the present failed");
        widget->repaint();
    }
}
BENCHMARK(BM_LayeredPresentAndRepaint800x600)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);   // no display needed
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
