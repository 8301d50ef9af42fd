// The score window offscreen, its timers posted as WM_TIMER: the reveal, the score movie,
// then the replay and the face movie; the movies' names; the play button during the
// reveal; the grade pictures; the voice delay from the keyboard.
#include "singing/score_window.h"

#include <gtest/gtest.h>

#include <string>

#include "karvo/text_codec.h"
#include "kvwin/keys.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "singing/sing_curved_line.h"
#include "singing/wnd_lyrics.h"
#include "support/kvwin_test_support.h"
#include "support/singing_window_fixture.h"
#include "uikit/flash_window.h"

namespace {

using singing::test::CountColor;
using singing::test::kMoonColor;
using singing::test::kSunColor;

// Rows inside the text band (y 98 to 255 of a 600-high client), a lyric window, the slider.
const char* const kScoreWindow = R"(<CScoreWnd>
    <STRINGEX id="5" CONTENT="G" LEFT="320" TOP="200" WIDTH="300" HEIGHT="40" FONT_SIZE="16" COLOR="255,0,255,0"/>
    <STRINGEX id="4" CONTENT="T" LEFT="320" TOP="260" WIDTH="300" HEIGHT="40" FONT_SIZE="16" COLOR="255,0,255,0"/>
    <STRINGEX id="2" CONTENT="P" LEFT="320" TOP="300" WIDTH="300" HEIGHT="40" FONT_SIZE="16" COLOR="255,0,255,0"/>
    <LYRICWND LEFT="700" TOP="688" WIDTH="520" HEIGHT="112"/>
    <STRING RESID="RectSilder" LEFT="18" TOP="742" WIDTH="265" HEIGHT="51" BISSHOW="0"/>
    <BUTTON RESID="110" LEFT="24" TOP="820" WIDTH="64" HEIGHT="48"/>
    <BUTTON RESID="111" LEFT="112" TOP="820" WIDTH="64" HEIGHT="48"/>
    <BUTTON RESID="113" LEFT="200" TOP="820" WIDTH="64" HEIGHT="48"/>
  </CScoreWnd>)";

// Each test opens a window through Open with a total of its choice, then steps it with Tick
// instead of waiting for the window's own timers to run the sequence.
class ScoreWindow : public singing::test::SingingWindowTest {
protected:
    // The definition has to be in place before Open, because the window is built under the same
    // name, CScoreWnd.
    void SetUp() override {
        SingingWindowTest::SetUp();
        Define(kScoreWindow);
    }

    // The total is stored before Create, so whatever the window works out from it, during creation
    // or later, starts from the test's value. The caller owns the window, and it goes away at the
    // end of the test's scope or loop round.
    std::unique_ptr<CScoreWnd> Open(int total) {
        auto window = std::make_unique<CScoreWnd>(L"CScoreWnd", m_main.get());
        window->m_nWeightedScore = total;
        EXPECT_TRUE(window->Create(CScoreWnd::IDD, m_main.get()));
        uikit::test::Settle(30);
        return window;
    }

    // SendMessage returns only after the window has handled the timer, so an expectation on the
    // next line already sees the result.
    static void Tick(CScoreWnd& window, UINT_PTR timer) { window.SendMessage(WM_TIMER, timer, 0); }

    static std::string Movie(HWND window) { return karvo::WideToUtf8(FlashWindowMovie(window)); }
};

// The length test must come first: the sizes are unsigned, so for a text shorter than the ending
// the subtraction would wrap round and compare would throw.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(ScoreWindow, RevealsTheRowsThenPlaysTheScoreMovieThenTheReplayAndTheFaceMovie) {
    auto window = Open(95);
    RECT client{};
    window->GetClientRect(&client);
    EXPECT_EQ(client.right, singing::test::kMainWidth) << "the window covers the main dialog's client area";
    EXPECT_TRUE(EndsWith(Movie(window->BackgroundMovieWindow()), "/expressionFlash/FlashBk.swf"));
    EXPECT_EQ(window->ScoreMovieWindow(), nullptr);

    // The definition holds three rows, and each tick reveals one. The last row alone does not
    // start the movie; it takes a fourth tick, which finds no row left.
    for (std::size_t row = 1; row <= 3; ++row) {
        Tick(*window, CScoreWnd::TIMER_SCORE_TEXT);
        EXPECT_EQ(window->RevealedRows(), row);
        EXPECT_EQ(window->ScoreMovieWindow(), nullptr) << "the movie waits for the last row";
    }
    Tick(*window, CScoreWnd::TIMER_SCORE_TEXT);
    EXPECT_TRUE(EndsWith(Movie(window->ScoreMovieWindow()), "/expressionFlash/ScoreF0.swf"));
    EXPECT_EQ(window->ReplayState(), CScoreWnd::kReplayStopped);
    EXPECT_EQ(window->FaceMovieWindow(), nullptr);

    // The handle is kept before the tick, so that IsWindow can ask about the very window that
    // played the movie, whatever ScoreMovieWindow returns afterwards.
    const HWND scoreMovie = window->ScoreMovieWindow();
    Tick(*window, CScoreWnd::TIMER_SCORE_FLASH);
    EXPECT_FALSE(::IsWindow(scoreMovie)) << "the score movie ends";
    EXPECT_EQ(window->ReplayState(), CScoreWnd::kReplayPlaying);
    EXPECT_TRUE(EndsWith(Movie(window->FaceMovieWindow()), "/expressionFlash/face/ExpressionGif0.swf"));
    ASSERT_NE(window->LyricWindow(), nullptr);
    EXPECT_TRUE(window->LyricWindow()->IsWindowVisible()) << "the replay shows its lyrics";
}

TEST_F(ScoreWindow, NamesTheMoviesOfTheTotal) {
    // The two movies follow the total separately: 70 shares ScoreF0 with the 95 of the test above
    // but has face 2 instead of 0, and 11 and 0 share ScoreF7 with faces 11 and 12.
    const struct {
        int total;
        const char* score;
        const char* face;
    } cases[] = {{70, "ScoreF0.swf", "ExpressionGif2.swf"}, {61, "ScoreF4.swf", "ExpressionGif6.swf"},
                 {11, "ScoreF7.swf", "ExpressionGif11.swf"}, {0, "ScoreF7.swf", "ExpressionGif12.swf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        auto window = Open(c.total);
        // Three ticks for the rows and a fourth that starts the score movie; the flash timer's
        // tick after it ends that movie and brings the face movie.
        for (int tick = 0; tick < 4; ++tick) Tick(*window, CScoreWnd::TIMER_SCORE_TEXT);
        EXPECT_TRUE(EndsWith(Movie(window->ScoreMovieWindow()), std::string("/expressionFlash/") + c.score));
        Tick(*window, CScoreWnd::TIMER_SCORE_FLASH);
        EXPECT_TRUE(EndsWith(Movie(window->FaceMovieWindow()), std::string("/expressionFlash/face/") + c.face));
    }
}

TEST_F(ScoreWindow, PlayPressedDuringTheRevealStartsTheReplayWhichTheMoviesEndDoesNotRestart) {
    auto window = Open(80);
    Tick(*window, CScoreWnd::TIMER_SCORE_TEXT);
    // WM_COMMAND with the button's id and a zero notification code is what a click sends, so no
    // mouse input is needed.
    window->SendMessage(WM_COMMAND, CScoreWnd::kPlayPauseButton, 0);
    EXPECT_EQ(window->ReplayState(), CScoreWnd::kReplayPlaying);
    // The replay has moved the curve on; a second start would bring it back.
    window->Curve()->m_viewStart = 5;
    // One row is already out, so these three ticks reveal rows two and three and then start the
    // score movie. The flash tick that follows would start the replay if it were not already
    // running.
    for (int tick = 0; tick < 3; ++tick) Tick(*window, CScoreWnd::TIMER_SCORE_TEXT);
    Tick(*window, CScoreWnd::TIMER_SCORE_FLASH);
    EXPECT_EQ(window->ReplayState(), CScoreWnd::kReplayPlaying);
    // The state alone could not tell a restart from a replay that went on, as both read as
    // playing; the curve's untouched start of 5 does.
    EXPECT_EQ(window->Curve()->m_viewStart, 5);
    window->SendMessage(WM_COMMAND, CScoreWnd::kPlayPauseButton, 0);
    EXPECT_EQ(window->ReplayState(), CScoreWnd::kReplayPaused);
    window->SendMessage(WM_COMMAND, CScoreWnd::kCloseButton, 0);
    EXPECT_EQ(window->ReplayState(), CScoreWnd::kReplayStopped);
    EXPECT_EQ(window->LyricWindow(), nullptr) << "closing deletes the lyric window once";
}

TEST_F(ScoreWindow, DrawsTheGradePicturesOfTheTotal) {
    // The grade row's label at x 200 (320 of 1280), y 150 (200 of 800): pictures from x 360.
    const struct {
        // A colour of 0 means no picture in that place: 75 expects two suns, 85 a single moon, and
        // 59 nothing at all.
        int total;
        unsigned first;
        unsigned second;
    } cases[] = {{90, kSunColor, 0}, {85, kMoonColor, 0}, {75, kSunColor, kSunColor}, {65, kSunColor, 0}, {59, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        auto window = Open(c.total);
        // One tick is enough, as the grade row is the first of the three to be revealed.
        Tick(*window, CScoreWnd::TIMER_SCORE_TEXT);
        uikit::test::Settle(20);
        const QImage* image = window->MemoryImage().GetImage();
        // Both areas lie 2 pixels inside the pictures' left and top edges, the second 20 pixels
        // right of the first. An expected picture must fill all 256 pixels of its area, so a
        // shifted or scaled one fails.
        const RECT first{362, 152, 378, 168};
        const RECT second{382, 152, 398, 168};
        const int area = 16 * 16;
        // Each area is checked for both colours, so a moon where a sun belongs fails twice: no sun
        // pixels, and moon pixels that should be 0.
        for (unsigned color : {kSunColor, kMoonColor}) {
            EXPECT_EQ(CountColor(image, first, color), c.first == color ? area : 0);
            EXPECT_EQ(CountColor(image, second, color), c.second == color ? area : 0);
        }
    }
}

TEST_F(ScoreWindow, ArrowLeftOnTheFocusedSliderDelaysTheVoiceBy50) {
    // The setting is written before the window opens, so the slider starts from a known 0 and one
    // key press gives exactly -50.
    m_app.MicDelaySetting() = 0;
    auto window = Open(50);
    ASSERT_TRUE(window->DelaySlider().IsWindowVisible());
    EXPECT_EQ(window->DelaySlider().GetPos(), 0);
    window->DelaySlider().PostMessage(WM_KEYDOWN, VK_LEFT, 0);
    // The key was posted, not sent, so nothing happens until the queue is pumped; the wait ends as
    // soon as the setting changes, or fails after 3 seconds.
    EXPECT_TRUE(kvwin::test::PumpUntil([&] { return m_app.MicDelaySetting() == -50; }, 3000));
    EXPECT_EQ(window->DelaySlider().GetPos(), -50);

    m_app.MicDelaySetting() = 900;
    auto outOfRange = Open(50);
    EXPECT_EQ(outOfRange->DelaySlider().GetPos(), 0) << "a delay outside -500..500 puts the slider at 0";
}

}  // namespace
