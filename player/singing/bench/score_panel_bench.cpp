// The score panel's whole repaint with a rank list's largest detail file, 9999 records:
// its background and score rows, the pitch curve of the whole song drawn into the panel's
// image, and the image presented. Runs offscreen.
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <vector>

#include "kvwin/styles.h"
#include "singing/wnd_score_static.h"
#include "uikit/kit_context.h"
#include "uikit/ui_definition.h"

namespace {

const char* const kPanelDefinition = R"(<root><WND>
  <CScoreWnd>
    <STRINGEX id="4" CONTENT="总分:" LEFT="320" TOP="150" WIDTH="300" HEIGHT="52" FONT_SIZE="30" COLOR="255,147,255,255"/>
    <STRINGEX id="2" CONTENT="音准:" LEFT="320" TOP="200" WIDTH="300" HEIGHT="40" FONT_SIZE="22" COLOR="255,233,249,251"/>
    <STRINGEX id="3" CONTENT="节奏:" LEFT="320" TOP="240" WIDTH="300" HEIGHT="40" FONT_SIZE="22" COLOR="255,233,249,251"/>
  </CScoreWnd>
  <CScoreDetailWnd>
    <BACKGROUND LEFT="0" TOP="0" WIDTH="1280" HEIGHT="800"/>
    <STRING RESID="RectCurvedLine" LEFT="64" TOP="480" WIDTH="1152" HEIGHT="256" BISSHOW="0"/>
  </CScoreDetailWnd>
</WND></root>)";

void BM_ScorePanelRepaint9999Records(benchmark::State& state) {
    UIDefinitionTable definitions;
    LoadUIDefinitionText(kPanelDefinition, definitions);
    uikit::SetUIDefinitionTable(&definitions);
    uikit::SetApplicationFontName(L"微软雅黑");
    std::vector<ScoreRecord> records;
    for (int i = 0; i < 9999; ++i)
        records.push_back({i * 1024, 48 + (i / 4) % 24, 60 + i % 40, i % 7 == 0 ? 0 : 50 + (i / 3) % 30, 0,
                           400 + (i * 37) % 3000});
    CWndScoreStatic panel(nullptr, L"CScoreDetailWnd");
    panel.SetScoreRecords(records, {}, 48, 72);
    panel.Create(CWndScoreStatic::IDD, nullptr);
    panel.ShowWindow(SW_SHOWNA);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        panel.RedrawRect(nullptr);
        QCoreApplication::processEvents();
    }
    panel.DestroyWindow();
    uikit::SetUIDefinitionTable(nullptr);
}
BENCHMARK(BM_ScorePanelRepaint9999Records)->Unit(benchmark::kMillisecond);

}  // namespace
