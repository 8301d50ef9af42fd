// The pitch curve in its three modes offscreen: dashed pens where the melody has no note,
// the voice's 500 floor, the live poll that draws only what arrived, the result view that
// follows the replay, and the engine's records that stay the engine's.
#include "singing/sing_curved_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kvgdi/graphics.h"
#include "kvwin/styles.h"
#include "support/kvwin_test_support.h"
#include "support/singing_window_fixture.h"

namespace {

using singing::test::CountColor;

// The engine's array as the live curve borrows it: records as the engine lays them out.
std::vector<unsigned char> RecordBytes(const std::vector<ScoreRecord>& records) {
    std::vector<unsigned char> bytes(records.size() * kScoreRecordBytes);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::int32_t fields[6] = {records[i].time,       records[i].melodyNote,  records[i].melodyVolume,
                                        records[i].sungNote,   records[i].sampleScore, records[i].sungVolume};
        for (int f = 0; f < 6; ++f)
            for (int b = 0; b < 4; ++b)
                bytes[i * kScoreRecordBytes + std::size_t(4 * f + b)] =
                    static_cast<unsigned char>((static_cast<std::uint32_t>(fields[f]) >> (8 * b)) & 0xFF);
    }
    return bytes;
}

std::vector<ScoreRecord> Samples(int count, int melodyNote, int sungNote, int sungVolume = 100) {
    std::vector<ScoreRecord> records;
    for (int i = 0; i < count; ++i) records.push_back({i * 1000, melodyNote, 50, sungNote, 0, sungVolume});
    return records;
}

// A curve that tells what its last paint covered.
class WatchedCurve : public CSingCurvedLine {
public:
    RECT LastPaint() const { return m_lastPaint; }
};

class PitchCurve : public singing::test::SingingWindowTest {
protected:
    std::unique_ptr<WatchedCurve> Make(const RECT& rect) {
        auto curve = std::make_unique<WatchedCurve>();
        EXPECT_TRUE(curve->Create(L"", CSingCurvedLine::kStyle, rect, m_main.get(), 100));
        return curve;
    }

    // The curve's own drawing (legend and view) into a picture of its size.
    static QImage Drawn(CSingCurvedLine& curve, int width, int height) {
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(0xFF000000);
        kvgdi::Graphics graphics(&image);
        curve.DrawCurve(&graphics);
        return image;
    }
};

TEST_F(PitchCurve, DrawsASampleWithoutAMelodyNoteWithDashedPens) {
    auto curve = Make(RECT{0, 0, 800, 300});
    curve->LoadImages(kCurveResult);
    curve->m_mode = kCurvePanel;
    const CurveLayout& layout = curve->Layout();
    const int y = layout.pitchBaseline;
    // Two samples 480 / 2 pixels apart; the melody line runs along the pitch baseline.
    for (const int melody : {0, -1}) {
        SCOPED_TRACE(melody);
        std::vector<ScoreRecord> records = Samples(2, melody, 3);
        curve->SetScoreRecords(records, {}, 0, 10);
        const QImage image = Drawn(*curve, 800, 300);
        const RECT segment{layout.xStart + 4, y, layout.xStart + layout.xRange / 2 - 4, y + 1};
        const int length = segment.right - segment.left;
        const int melodyPixels = CountColor(&image, segment, kCurveMelodyPitchColor);
        if (melody == 0) {
            EXPECT_EQ(melodyPixels, length) << "solid";
        } else {
            EXPECT_GT(melodyPixels, length / 2) << "dashed";
            EXPECT_LT(melodyPixels, length) << "dashed";
        }
    }
}

TEST_F(PitchCurve, TheVoiceScalesToNoLessThan500) {
    auto curve = Make(RECT{0, 0, 800, 300});
    curve->LoadImages(kCurveResult);
    curve->m_mode = kCurvePanel;
    curve->SetScoreRecords(Samples(3, 60, 60, 100), {}, 48, 72);
    const QImage image = Drawn(*curve, 800, 300);
    const CurveLayout& layout = curve->Layout();
    // 100 of 500 lifts the voice a fifth of the band; 100 as its own top would lift it all.
    const int y = layout.volumeBaseline - 100 * layout.volumeBandHeight / 500;
    const RECT atFifth{layout.xStart + 4, y, layout.xStart + 40, y + 1};
    EXPECT_EQ(CountColor(&image, atFifth, kCurveSungVolumeColor), atFifth.right - atFifth.left);
    const RECT atTop{layout.xStart + 4, layout.volumeBaseline - layout.volumeBandHeight, layout.xStart + 40,
                     layout.volumeBaseline - layout.volumeBandHeight + 1};
    EXPECT_EQ(CountColor(&image, atTop, kCurveSungVolumeColor), 0);
}

// The live curve's engine: a count the test sets over an array it owns.
std::vector<unsigned char> g_engineRecords;
int g_engineCount = 0;
int FakeScoreRecords(const void** records, void* summary) {
    if (records) *records = g_engineRecords.data();
    if (summary) std::memset(summary, 0, kScoreSummaryBytes);
    return g_engineCount;
}
int FakeTopNote(int direction) { return direction > 0 ? 72 : 48; }

TEST_F(PitchCurve, APollDrawsOnlyTheSamplesThatArrivedAndJoinsTheLastOne) {
    std::vector<ScoreRecord> records = Samples(13, 60, 62);
    g_engineRecords = RecordBytes(records);
    auto curve = Make(RECT{0, 0, 800, 600});
    curve->SetEngineCalls({&FakeScoreRecords, &FakeTopNote});
    curve->LoadImages(kCurveLive);
    curve->Start();
    uikit::test::Settle(50);
    const int start = curve->Layout().xStart;
    const int column = curve->Layout().columnWidth;

    g_engineCount = 10;
    curve->SendMessage(WM_TIMER, CSingCurvedLine::TIMER_CURVE_POLL, 0);
    EXPECT_EQ(curve->PenX(), start + 9 * column) << "the pen waits on the last sample drawn";
    uikit::test::Settle(50);

    // A change to an old sample shows only when the whole curve is drawn again.
    const CurveLayout layout = curve->Layout();
    const int oldSungY = static_cast<int>(NoteY(layout, 62, 48, PitchScale(layout.pitchBandHeight, 72, 48)));
    records[0].sungNote = 70;
    g_engineRecords = RecordBytes(records);
    g_engineCount = 13;
    curve->SendMessage(WM_TIMER, CSingCurvedLine::TIMER_CURVE_POLL, 0);
    EXPECT_EQ(curve->PenX(), start + 12 * column);
    EXPECT_EQ(curve->LastPollCount(), 13);
    uikit::test::Settle(50);
    const RECT painted = curve->LastPaint();
    EXPECT_GE(painted.left, start + 9 * column - 3) << "from sample 9, drawn again to join it";
    EXPECT_LE(painted.right, start + 13 * column + 3);
    const RECT sampleZero{start - 1, oldSungY - 1, start + 2, oldSungY + 2};
    EXPECT_GT(CountColor(curve->MemoryImage().GetImage(), sampleZero, kCurveSungPitchColor), 0);

    // The same count again draws nothing.
    curve->SendMessage(WM_TIMER, CSingCurvedLine::TIMER_CURVE_POLL, 0);
    EXPECT_EQ(curve->PenX(), start + 12 * column);

    // The live owner lets go of the engine's records before the curve goes.
    curve->StopLive();
    EXPECT_EQ(curve->RecordCount(), 0);
    curve.reset();
    EXPECT_EQ(g_engineRecords.size(), 13 * kScoreRecordBytes) << "the engine's array is untouched";
}

TEST_F(PitchCurve, TheResultViewFollowsTheReplayWithinItsRecords) {
    for (const int count : {120, 40}) {
        SCOPED_TRACE(count);
        auto curve = Make(RECT{80, 330, 560, 480});
        curve->LoadImages(kCurveResult);
        curve->SetScoreRecords(Samples(count, 60, 60), {}, 48, 72);
        curve->m_mode = kCurveResult;
        curve->SetColumnsPerView(50);
        curve->m_viewStart = 0;
        curve->m_viewEnd = std::min(count, 50);
        for (int tick = 0; tick < 200; ++tick) curve->FollowReplay(count * 1000);
        EXPECT_EQ(curve->m_viewStart, count == 120 ? 70 : 0);
        EXPECT_EQ(curve->m_viewEnd, count == 120 ? 120 : 40);
        // Not yet at the view's first sample: the view waits.
        curve->FollowReplay(0);
        EXPECT_EQ(curve->m_viewStart, count == 120 ? 1 : 0) << "time 0 has passed sample 0 at time 0";
        curve->ResetView();
        curve->FollowReplay(500);
        EXPECT_EQ(curve->m_viewStart, count == 120 ? 1 : 0);
        curve->FollowReplay(700);
        EXPECT_EQ(curve->m_viewStart, count == 120 ? 1 : 0) << "sample 1 is at 1000";
        curve->FollowReplay(0);
        EXPECT_EQ(curve->m_viewEnd, std::min(count, 50) + (count == 120 ? 1 : 0));
    }
}

}  // namespace
