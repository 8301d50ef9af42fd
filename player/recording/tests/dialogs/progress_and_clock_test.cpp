// The music video's progress dialog and the recording clock offscreen with the shipped
// skin's definitions: the bar's fill cropped at its share, the dialog ending at 100 or
// when the job ended below it, and the clock's text as it counts.
#include <gtest/gtest.h>

#include <QImage>

#include "karvo/text_codec.h"
#include "kvgdi/graphics.h"
#include "layered/layered_support.h"
#include "make_wav_prog.h"
#include "player/main_dialog_messages.h"
#include "player/karvona_player_app.h"
#include "record_mix_dlg.h"
#include "record_timer.h"
#include "support/kvwin_test_support.h"
#include "support/pixels.h"
#include "support/when_open.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"

namespace {

using kvgdi::test::CountNear;

class ProgressJob : public IMix {
public:
    bool Run() override { return true; }
    double GetProgress() override { return progress; }
    int GetReserved() override { return 0; }
    bool HasEnded() const override { return ended; }
    double progress = 0;
    bool ended = false;
};

class RecordingDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        m_app.ChooseFonts();
        ASSERT_EQ(LoadUIDefinitionFile(karvo::Utf8ToWide(PLAYER_PROGRAM_FOLDER "/Data/UIXML/Chs.xml"), m_app.m_texts), 1);
        uikit::SetUIDefinitionTable(&m_app.m_texts);
    }
    CKarvonaPlayerApp m_app;
};

// A fill picture whose left half is red and right half blue over a green bar background:
// cropped at 45 %, the filled part is all red; squeezed, its right part would be blue.
TEST_F(RecordingDialogs, TheMixBarShowsTheFillsLeftPartAtItsShareAndEndsAtAHundred) {
    QImage fill(600, 50, QImage::Format_ARGB32);
    for (int x = 0; x < fill.width(); ++x)
        for (int y = 0; y < 50; ++y) fill.setPixel(x, y, x < fill.width() / 2 ? 0xFFFF0000 : 0xFF0000FF);
    QImage back(10, 10, QImage::Format_ARGB32);
    back.fill(0xFF00FF00);
    CImageResManager::GetInstance()->SetImage(recording::kProgressFillPicture, std::make_unique<kvgdi::Bitmap>(fill));
    CImageResManager::GetInstance()->SetImage(recording::kProgressBackPicture, std::make_unique<kvgdi::Bitmap>(back));

    ProgressJob job;
    job.progress = 45.7;   // the integer part counts
    CRecordMixDlg dialog(nullptr);
    dialog.SetJob(&job);
    QImage drawn;
    recording_test::WhenOpen(dialog, [&] {
        kvwin::test::PumpFor(700);
        EXPECT_EQ(dialog.Position(), 450);
        // The definition's RectPross (707 x 50 at 32, 269), scaled as the kit scales definitions.
        const RECT bar = dialog.BarRect();
        EXPECT_NEAR(static_cast<double>(bar.right - bar.left) / (bar.bottom - bar.top), 707.0 / 50.0, 0.5);
        kvgdi::Bitmap canvas(800, 400, kvgdi::PixelFormat32bppARGB);
        {
            kvgdi::Graphics graphics(&canvas);
            dialog.DrawContent(&graphics);
        }
        drawn = canvas.GetQImage().convertToFormat(QImage::Format_ARGB32);
        job.progress = 99.6;
        kvwin::test::PumpFor(700);
        EXPECT_EQ(dialog.Position(), 990) << "99.6 shows as 99 and the dialog stays";
        job.progress = 100;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_FALSE(drawn.isNull());
    const RECT bar = dialog.BarRect();
    const int barWidth = bar.right - bar.left;
    const int filled = barWidth * 450 / 1000;
    // The top rows of the bar, above the centred percent text.
    const QRect filledBand(bar.left, bar.top + 1, filled - 1, 6);
    const QRect emptyBand(bar.left + filled + 1, bar.top + 1, barWidth - filled - 2, 6);
    EXPECT_EQ(CountNear(drawn, filledBand, 0xFFFF0000, 16), filledBand.width() * filledBand.height()) << "fill not cropped";
    EXPECT_EQ(CountNear(drawn, emptyBand, 0xFF00FF00, 16), emptyBand.width() * emptyBand.height());
    // The percent text in white with a black outline in the middle of the bar.
    const QRect text(bar.left + barWidth / 2 - 40, bar.top, 80, bar.bottom - bar.top);
    EXPECT_GT(CountNear(drawn, text, 0xFFFFFFFF, 24), 20);
    EXPECT_GT(CountNear(drawn, text, 0xFF000000, 48), 5);
}

TEST_F(RecordingDialogs, TheMixBarClosesWhenTheJobEndedBelowAHundred) {
    ProgressJob job;
    job.progress = 37;
    CRecordMixDlg dialog(nullptr);
    dialog.SetJob(&job);
    recording_test::WhenOpen(dialog, [&] { job.ended = true; });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(RecordingDialogs, TheWavProgressKeepsItsPositionOutsideItsRange) {
    CMakeWavProg progress;
    progress.SetRange(0, 30);
    ASSERT_TRUE(progress.Create(CMakeWavProg::IDD, nullptr));
    EXPECT_EQ(progress.SetPos(12), 12);
    EXPECT_EQ(progress.SetPos(31), 12);
    EXPECT_EQ(progress.SetPos(-1), 12);
    EXPECT_EQ(progress.SetPos(30), 30);
    progress.DestroyWindow();
}

TEST(RecordClockText, MinutesAndSecondsWithMinutesUnbounded) {
    const std::pair<int, const wchar_t*> cases[] = {{0, L"00:00"},    {59, L"00:59"},    {60, L"01:00"},
                                                    {3599, L"59:59"}, {3600, L"60:00"}, {6000, L"100:00"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(CRecordTimer::TimeText(seconds), text) << seconds;
}

TEST_F(RecordingDialogs, TheClockCountsPausesResumesAndStartsAgainAtZero) {
    kvwin::test::RecordingWnd main;
    ASSERT_TRUE(main.CreateEx(0, L"#32770", L"main", WS_POPUP, 100, 100, 800, 600, nullptr));
    CRecordTimer clock(&main);
    ASSERT_TRUE(clock.Create(CRecordTimer::IDD, &main));
    RECT at{};
    clock.GetWindowRect(&at);
    RECT client{};
    main.GetClientRect(&client);
    RECT mainAt{};
    main.GetWindowRect(&mainAt);
    EXPECT_EQ(at.left, mainAt.left + client.right - 72);
    EXPECT_EQ(at.top, mainAt.top + client.bottom - 257);

    clock.Start();
    clock.ShowWindow(SW_SHOWNA);
    kvwin::test::PumpFor(50);
    const QImage zero = kvwin::test::Shown(clock.GetSafeHwnd());
    for (int i = 0; i < 61; ++i) clock.SendMessage(WM_TIMER, TIMER_RECORD_CLOCK);
    EXPECT_EQ(clock.Seconds(), 61);
    kvwin::test::PumpFor(50);
    const QImage minute = kvwin::test::Shown(clock.GetSafeHwnd());
    ASSERT_EQ(zero.size(), minute.size());
    EXPECT_NE(zero, minute) << "the clock's text did not change";
    // The text in the definition's colour within its element.
    EXPECT_GT(CountNear(minute, QRect(6, 6, 154, 51), qRgb(46, 196, 214), 40), 30);

    clock.StopCounting();
    kvwin::test::PumpFor(1300);
    EXPECT_EQ(clock.Seconds(), 61) << "paused";
    clock.Resume();
    EXPECT_TRUE(kvwin::test::PumpUntil([&] { return clock.Seconds() == 62; }, 3000));
    clock.StopCounting();
    clock.ResetCount();
    clock.Start();
    EXPECT_EQ(clock.Seconds(), 0);
    kvwin::test::PumpFor(50);
    EXPECT_EQ(kvwin::test::Shown(clock.GetSafeHwnd()), zero);
    clock.DestroyWindow();
}

}  // namespace
