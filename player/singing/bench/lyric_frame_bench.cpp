// The lyric window's frame at 1280 x 235 (the main dialog's size at its largest), as its
// drawing thread makes one: the picture painted for the time (black, four beat quarters,
// both rows) and presented to a layered window. Steady: the wipe moves within the lines;
// a line change: both rows get new lines, so both renderers repaint their band caches.
// Runs offscreen.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "kvgdi/graphics.h"
#include "kvwin/layered.h"
#include "kvwin/qt_access.h"
#include "kvwin/styles.h"
#include "kvwin/wnd.h"
#include "singing/lyric_frame_painter.h"
#include "uikit/image_res_manager.h"
#include "uikit/skin_names.h"
#include "uikit/win_bitmap_dc.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 235;
constexpr int kMs = 1024;
constexpr int kLineMs = 10000;

// Two lines a row, one after the other, each sung syllable by syllable over its time.
CLyrics SongPart() {
    const wchar_t* texts[2][2] = {{L"茉莉花开香满枝桠", L"好一朵美丽的茉莉花"}, {L"Sing along with me", L"Every word in time"}};
    CLyrics part;
    part.ColorType = L"Mail";
    part.Channels.resize(2);
    for (int row = 0; row < 2; ++row) {
        for (int index = 0; index < 2; ++index) {
            CLyricTrack line;
            line.TmBegin = index * kLineMs * kMs;
            line.TmEnd = ((index + 1) * kLineMs - 1) * kMs;
            const std::wstring text = texts[row][index];
            const int step = kLineMs / static_cast<int>(text.size());
            for (size_t c = 0; c < text.size(); ++c) {
                const int begin = index * kLineMs + static_cast<int>(c) * step;
                line.ScanTracks.emplace_back(begin * kMs, (begin + step) * kMs, text.substr(c, 1));
            }
            line.Txt = text;
            part.Channels[static_cast<size_t>(row)].Tracks.push_back(line);
        }
    }
    part.PlayCounts = {CPlayCount(0, 0, 4), CPlayCount(0, 2 * kLineMs * kMs, 0)};
    return part;
}

struct LyricFrame {
    kvwin::Wnd window;
    WinBitmapDC image;
    LyricFramePainter painter;
    kvgdi::Font font{L"黑体", 52.5f, kvgdi::FontStyleRegular, kvgdi::UnitPixel};

    LyricFrame() {
        QImage beats(352, 96, QImage::Format_ARGB32_Premultiplied);
        beats.fill(0xFF2EC4D6);
        CImageResManager::GetInstance()->SetImage(uikit::kPictureBigBeatBat, std::make_unique<kvgdi::Bitmap>(beats));
        window.CreateEx(WS_EX_LAYERED | WS_EX_TRANSPARENT, L"BenchLyrics", L"", WS_POPUP, 0, 0, kWidth, kHeight, nullptr);
        window.ShowWindow(SW_SHOWNA);
        QWidget* widget = kvwin::WidgetOf(window);
        QElapsedTimer waited;
        waited.start();
        while (!(widget->windowHandle() && widget->windowHandle()->isExposed()) && waited.elapsed() < 5000)
            QCoreApplication::processEvents();
        image.Create(nullptr, kWidth, kHeight);
        painter.SetBeatImageName(uikit::kPictureBigBeatBat);
        painter.SetRowRect(0, RECT{0, 95, 1250, 165});
        painter.SetRowRect(1, RECT{0, 165, 1250, 235});
        painter.SetFont(&font);
        painter.Document().Parts.push_back(SongPart());
    }

    bool Draw(int time) {
        {
            kvgdi::Graphics graphics(image.GetDC());
            painter.Paint(graphics, time);
        }
        const POINT place{0, 0};
        const SIZE size{kWidth, kHeight};
        const POINT origin{0, 0};
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        return UpdateLayeredWindow(window, nullptr, &place, &size, image.GetDC(), &origin, 0, &blend, ULW_ALPHA) != FALSE;
    }
};

void BM_LyricFrameSteady(benchmark::State& state) {
    LyricFrame frame;
    int ms = 0;
    for (auto _ : state) {
        if (!frame.Draw(ms * kMs)) state.SkipWithError("the present failed");
        ms = (ms + 40) % (kLineMs - 1);   // a frame period further, within the first lines
    }
}
BENCHMARK(BM_LyricFrameSteady)->Unit(benchmark::kMicrosecond);

void BM_LyricFrameLineChange(benchmark::State& state) {
    LyricFrame frame;
    int line = 0;
    for (auto _ : state) {
        if (!frame.Draw((line * kLineMs + kLineMs / 2) * kMs)) state.SkipWithError("the present failed");
        line ^= 1;
    }
}
BENCHMARK(BM_LyricFrameLineChange)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);   // no display needed
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
