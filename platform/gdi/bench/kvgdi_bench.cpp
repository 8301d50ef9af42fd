// Drawing benchmarks: a skinned page background, one karaoke line as the lyric window and
// the lyric filter draw it (a repaint of its two-band cache on a new line, and a frame: two
// band copies and one character-range measurement), and a layered page's present.
// Qt spreads large fills and blends over a thread pool of its own, so CPU times are the
// whole process's: the work done, whatever thread did it.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "kvgdi/graphics.h"
#include "kvgdi/layered_frame.h"
#include "kvgdi/memory_dc.h"

using namespace kvgdi;

namespace {

const wchar_t kLine[] = L"我的歌声里 全是你 karaoke";
constexpr int kLineWidth = 1250, kLineHeight = 70;

void NinePatch(Graphics& g, Bitmap& picture, int c, int x, int y, int w, int h) {
    const int iw = int(picture.GetWidth()), ih = int(picture.GetHeight());
    const int sw = iw - 2 * c - 1, sh = ih - 2 * c - 1;
    g.DrawImage(&picture, Rect(x, y, c, c), 0, 0, c, c, UnitPixel);
    g.DrawImage(&picture, Rect(x + w - c, y, c, c), iw - c, 0, c, c, UnitPixel);
    g.DrawImage(&picture, Rect(x, y + h - c, c, c), 0, ih - c, c, c, UnitPixel);
    g.DrawImage(&picture, Rect(x + w - c, y + h - c, c, c), iw - c, ih - c, c, c, UnitPixel);
    g.DrawImage(&picture, Rect(x + c, y, w - 2 * c, c), c, 0, sw, c, UnitPixel);
    g.DrawImage(&picture, Rect(x + c, y + h - c, w - 2 * c, c), c, ih - c, sw, c, UnitPixel);
    g.DrawImage(&picture, Rect(x, y + c, c, h - 2 * c), 0, c, c, sh, UnitPixel);
    g.DrawImage(&picture, Rect(x + w - c, y + c, c, h - 2 * c), iw - c, c, c, sh, UnitPixel);
    g.DrawImage(&picture, Rect(x + c, y + c, w - 2 * c, h - 2 * c), c, c, sw, sh, UnitPixel);
}

void BM_NinePatchBackground640x480(benchmark::State& state) {
    Bitmap picture(64, 64);
    Graphics(&picture).Clear(Color(0xC0203040));
    MemoryDc page;
    page.Create(nullptr, 640, 480);
    for (auto _ : state) {
        Graphics g(page.GetDC());
        g.Clear(Color(0xFF000000));
        NinePatch(g, picture, 12, 0, 0, 640, 480);
        benchmark::DoNotOptimize(page.GetImage()->constBits());
    }
}
BENCHMARK(BM_NinePatchBackground640x480)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// One band of the line: the text 25 times around its place in a translucent outline
// colour, then once in its fill colour.
void DrawOutlined(Graphics& g, const Font& font, const StringFormat& format, const RectF& rect, ARGB fill, ARGB outline) {
    SolidBrush outlineBrush{Color((outline & 0x00FFFFFF) | 0xC8000000)};
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            g.DrawString(kLine, -1, &font, RectF(rect.X + dx, rect.Y + dy, rect.Width, rect.Height), &format, &outlineBrush);
    SolidBrush fillBrush{Color(fill)};
    g.DrawString(kLine, -1, &font, rect, &format, &fillBrush);
}

struct KaraokeLine {
    Font font{L"微软雅黑", 52.5f, FontStyleRegular, UnitPixel};
    StringFormat format;
    Bitmap bands{kLineWidth, 2 * kLineHeight};
    KaraokeLine() { format.SetLineAlignment(StringAlignmentCenter); }
    void Repaint() {
        Graphics g(&bands);
        g.Clear(Color(0x00000000));
        g.SetTextRenderingHint(TextRenderingHintAntiAliasGridFit);
        DrawOutlined(g, font, format, RectF(0, 0, kLineWidth, kLineHeight), 0xFFFF0000, 0xFF00FFFF);
        DrawOutlined(g, font, format, RectF(0, kLineHeight, kLineWidth, kLineHeight), 0xFF00FF7B, 0xFF000000);
    }
};

void BM_KaraokeLineRepaint(benchmark::State& state) {
    KaraokeLine line;
    for (auto _ : state) {
        line.Repaint();
        benchmark::DoNotOptimize(line.bands.GetQImage().constBits());
    }
}
BENCHMARK(BM_KaraokeLineRepaint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_KaraokeLineFrame(benchmark::State& state) {
    KaraokeLine line;
    line.Repaint();
    MemoryDc window;
    window.Create(nullptr, kLineWidth, 2 * kLineHeight);
    Region region;
    int sung = 0;
    for (auto _ : state) {
        Graphics g(window.GetDC());
        g.DrawImage(&line.bands, Rect(0, 0, kLineWidth, kLineHeight), 0, 0, kLineWidth, kLineHeight, UnitPixel);
        const CharacterRange range(sung, 2);
        line.format.SetMeasurableCharacterRanges(1, &range);
        g.MeasureCharacterRanges(kLine, -1, &line.font, RectF(0, 0, kLineWidth, kLineHeight), &line.format, 1, &region);
        RectF bounds;
        region.GetBounds(&bounds, &g);
        const int wipe = int(bounds.X + bounds.Width * 0.5f);
        if (wipe > 0)
            g.DrawImage(&line.bands, Rect(0, 0, wipe, kLineHeight), 0, kLineHeight, wipe, kLineHeight, UnitPixel);
        sung = (sung + 1) % 14;
        benchmark::DoNotOptimize(window.GetImage()->constBits());
    }
}
BENCHMARK(BM_KaraokeLineFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_MeasureCharacterRange(benchmark::State& state) {
    const Font font(L"微软雅黑", 52.5f, FontStyleRegular, UnitPixel);
    StringFormat format;
    Bitmap scratch(1, 1);
    Graphics g(&scratch);
    Region region;
    int sung = 0;
    for (auto _ : state) {
        const CharacterRange range(sung, 2);
        format.SetMeasurableCharacterRanges(1, &range);
        g.MeasureCharacterRanges(kLine, -1, &font, RectF(0, 0, kLineWidth, kLineHeight), &format, 1, &region);
        benchmark::DoNotOptimize(region.Rects().data());
        sung = (sung + 1) % 14;
    }
}
BENCHMARK(BM_MeasureCharacterRange)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// A layered page's update without the window system: the memory image is presented into the
// window's frame, the window takes it and repaints its backing image from it.
void BM_LayeredPresentAndRepaint800x600(benchmark::State& state) {
    MemoryDc page;
    page.Create(nullptr, 800, 600);
    Graphics(page.GetDC()).Clear(Color(0xC0203040));
    LayeredFrame frame;
    QImage backing(800, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        frame.Present(*page.GetImage(), QPoint(0, 0), QSize(800, 600), LayeredBlend());
        const QImage* shown = frame.TakeNewest();
        QPainter painter(&backing);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, *shown);
    }
}
BENCHMARK(BM_LayeredPresentAndRepaint800x600)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
