// The score panel: the score window's rows read as written, the value one font size per
// label character to the right, nothing of a grade row without a grade, and a rank list's
// count of records that were never read.
#include "singing/wnd_score_static.h"

#include <gtest/gtest.h>

#include "singing/sing_curved_line.h"
#include "support/singing_window_fixture.h"

namespace {

using singing::test::CountColor;

constexpr unsigned kLabelColor = 0xFF00FF00;
constexpr unsigned kValueColor = 0xFFFFFF00;

class ScorePanel : public singing::test::SingingWindowTest {
protected:
    std::unique_ptr<CWndScoreStatic> Open(const std::vector<ScoreRecord>& records = {}) {
        auto panel = std::make_unique<CWndScoreStatic>(m_main.get(), L"CScoreDetailWnd");
        panel->SetScoreRecords(records, {}, 48, 72);
        EXPECT_TRUE(panel->Create(CWndScoreStatic::IDD, m_main.get()));
        uikit::test::Settle(40);
        return panel;
    }
};

TEST_F(ScorePanel, PutsTheValueOneFontSizePerLabelCharacterRightOfTheLabel) {
    // Three characters at 20 pixels: the value from x 10 + 60.
    Define(R"(<CScoreWnd>
        <STRINGEX id="1" CONTENT="情感分" LEFT="10" TOP="10" WIDTH="300" HEIGHT="30" FONT_SIZE="20" COLOR="255,0,255,0"/>
      </CScoreWnd>
      <CScoreDetailWnd><BACKGROUND WIDTH="640" HEIGHT="480"/></CScoreDetailWnd>)");
    auto panel = Open();
    ASSERT_EQ(panel->ScoreRows().size(), 1u);
    EXPECT_EQ(panel->ScoreRows()[0].left, 10) << "taken as written";
    const QImage* image = panel->MemoryImage().GetImage();
    EXPECT_GT(CountColor(image, RECT{10, 10, 70, 40}, kLabelColor), 0);
    EXPECT_EQ(CountColor(image, RECT{70, 10, 200, 40}, kLabelColor), 0);
    EXPECT_EQ(CountColor(image, RECT{0, 0, 70, 40}, kValueColor), 0);
    // " 0": a blank, then the digit close behind it (the score window would start at 85).
    EXPECT_GT(CountColor(image, RECT{70, 10, 88, 40}, kValueColor), 0);
}

TEST_F(ScorePanel, DrawsNothingOfAGradeRowWithoutAGrade) {
    Define(R"(<CScoreWnd>
        <STRINGEX id="5" CONTENT="评级" LEFT="10" TOP="10" WIDTH="300" HEIGHT="30" FONT_SIZE="20" COLOR="255,0,255,0"/>
        <STRINGEX id="9" CONTENT="评级" LEFT="10" TOP="60" WIDTH="300" HEIGHT="30" FONT_SIZE="20" COLOR="255,0,255,0"/>
      </CScoreWnd>
      <CScoreDetailWnd><BACKGROUND WIDTH="640" HEIGHT="480"/></CScoreDetailWnd>)");
    auto panel = Open();
    ASSERT_EQ(panel->Scores().total, 0) << "the engine has scored nothing";
    const QImage* image = panel->MemoryImage().GetImage();
    EXPECT_EQ(CountColor(image, RECT{0, 0, 400, 50}, kLabelColor), 0);
    EXPECT_GT(CountColor(image, RECT{0, 50, 400, 100}, kLabelColor), 0) << "another row's label shows";
}

TEST_F(ScorePanel, ARankListsCountOfUnreadRecordsGivesAnEmptyCurve) {
    Define(R"(<CScoreDetailWnd><BACKGROUND WIDTH="640" HEIGHT="480"/>
        <STRING RESID="RectCurvedLine" LEFT="0" TOP="200" WIDTH="640" HEIGHT="200" BISSHOW="0"/>
      </CScoreDetailWnd>)");
    auto panel = std::make_unique<CWndScoreStatic>(m_main.get(), L"CScoreDetailWnd");
    // A file whose count was 10000 read no records: the array stays null.
    panel->SetScoreRecords(10000, nullptr, nullptr, 48, 72);
    ASSERT_TRUE(panel->Create(CWndScoreStatic::IDD, m_main.get()));
    uikit::test::Settle(40);
    ASSERT_NE(panel->Curve(), nullptr);
    EXPECT_EQ(panel->Curve()->RecordCount(), 0);
    EXPECT_EQ(panel->Curve()->m_mode, kCurvePanel);
    RECT curve{};
    panel->Curve()->GetWindowRect(&curve);
    EXPECT_EQ(curve.bottom - curve.top, 125) << "RectCurvedLine as the kit scales it";
}

}  // namespace
