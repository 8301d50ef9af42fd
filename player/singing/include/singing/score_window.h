// CScoreWnd: the score window a scored song ends in, over the main dialog's client area.
// It reveals the score rows one by one, plays the score movie chosen by the total and then
// the face movie, shows the whole song's pitch curve following a replay of the fresh
// recording mixed with the accompaniment (with its own lyric window on the replay clock),
// and lets the member set the voice delay of the mix.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "singing/score_records.h"
#include "singing/score_texts.h"
#include "uikit/bitmap_slider.h"
#include "uikit/list_base.h"

class CSingCurvedLine;
class CWndLyrics;
namespace kvgdi {
class Font;
}

// The movies a weighted total plays: the score movie and the face movie.
struct ScoreAnimation {
    const wchar_t* scoreMovie;
    const wchar_t* faceMovie;
};
ScoreAnimation ChooseAnimation(int weightedTotal);

class CScoreWnd : public CListBase {
public:
    static constexpr UINT IDD = 216;
    static constexpr int kDelaySliderId = 1108;
    static constexpr int kCurveId = 100;
    // Buttons of the definition: play and pause, replay from the start, a place in the
    // focus grid, close.
    static constexpr int kPlayPauseButton = 110;
    static constexpr int kReplayButton = 111;
    static constexpr int kSpareButton = 112;
    static constexpr int kCloseButton = 113;
    static constexpr UINT_PTR TIMER_SCORE_FLASH = 65553;
    static constexpr UINT_PTR TIMER_SCORE_TEXT = 65554;
    static constexpr UINT_PTR TIMER_REPLAY = 65555;
    static constexpr UINT kScoreTextPeriodMs = 1100;
    static constexpr UINT kScoreFlashPeriodMs = 5000;
    static constexpr UINT kReplayPeriodMs = 200;

    enum ReplayState { kReplayPlaying = 1, kReplayPaused = 2, kReplayStopped = 3 };

    // Registers dialog 216 (also the score panel's) once; its id.
    static UINT RegisterTemplate();

    // parent: the main dialog, whose client area the window covers.
    CScoreWnd(const std::wstring& windowName, kvwin::Wnd* parent);
    ~CScoreWnd() override;

    // A copy of the engine's records (null or a count below 1: none), the note range and
    // the summary (28 bytes; null: zeros).
    void SetScoreRecords(int count, const void* records, int lowestNote, int highestNote, const void* summary);

    // Set by the creator before the window runs.
    int m_nEmotionScore = 0;
    int m_nBeatScore = 0;
    int m_nPitchScore = 0;
    int m_nWeightedScore = 0;

    int ReplayState() const { return m_replayState; }
    std::size_t RevealedRows() const { return m_revealed; }
    const std::vector<ScoreTextDef>& ScoreRows() const { return m_scoreTexts; }
    HWND ScoreMovieWindow() const { return m_scoreFlash; }
    HWND BackgroundMovieWindow() const { return m_backgroundFlash; }
    HWND FaceMovieWindow() const { return m_faceFlash; }
    CSingCurvedLine* Curve() const { return m_pCurve.get(); }
    CWndLyrics* LyricWindow() const { return m_pLyrics.get(); }
    CBitmapSlider& DelaySlider() { return m_slider; }
    int ReplayTime() const { return m_replayTime; }

    BOOL PreTranslateMessage(MSG* message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int DrawBackground(kvgdi::Graphics* graphics) override;
    void OnButtonClick(int id) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(kvwin::DataExchange* exchange) override;
    void OnTimer(UINT_PTR id) override;
    void OnSize(UINT type, int width, int height) override;
    void OnDestroy() override;
    void PostNcDestroy() override;

private:
    void ReadWindowElements(const RECT& mainClient);
    void PlaceButtons();
    void SetUpSlider();
    void SetUpFocusGrid();
    void CreateCurve();
    void ShowResult();
    void ChooseMovies();
    void ShowBackgroundFlash();
    void ShowScoreFlash();
    void ShowFaceFlash();
    RECT MainWindowRect() const;

    void StartReplay();
    void TogglePause();
    void StopReplay();
    // Button 110 shows the pause (true) or the play pictures.
    void ShowPlayButton(bool pausePictures);

    void CreateLyricWindow();
    void LayoutLyricRows();
    // The lyric window goes, its thread first; one owner, one delete.
    void DeleteLyricWindow();

    LRESULT OnSliderMoving(WPARAM wParam, LPARAM lParam);
    LRESULT OnSliderMoved(WPARAM wParam, LPARAM lParam);

    GradePictures m_grades;
    std::shared_ptr<const kvgdi::Font> m_lyricFont;
    CBitmapSlider m_slider;
    HWND m_scoreFlash = nullptr;
    HWND m_backgroundFlash = nullptr;
    HWND m_faceFlash = nullptr;
    std::wstring m_scoreMoviePath;
    std::wstring m_backgroundMoviePath;
    std::wstring m_faceMoviePath;
    std::unique_ptr<CSingCurvedLine> m_pCurve;
    std::vector<ScoreTextDef> m_scoreTexts;
    std::size_t m_revealed = 0;
    RECT m_textArea{};
    int m_replayTime = 0;      // lyric units
    int m_replayLength = 0;    // seconds
    int m_replayState = kReplayStopped;
    std::unique_ptr<CWndLyrics> m_pLyrics;
    bool m_lyricThreadRunning = false;
    RECT m_lyricRect{};        // screen coordinates
    RECT m_beatRect{0, 0, 100, 25};
    RECT m_rowRects[2]{};
    std::wstring m_pauseImages[4];   // normal, down, over, disabled
    std::wstring m_playImages[4];
    std::vector<ScoreRecord> m_scoreRecords;
    ScoreSummary m_summary;
    int m_lowestNote = 0;
    int m_highestNote = 0;
    int m_mainWidth = 0;       // W and H: the main dialog's client size at OnInitDialog
    int m_mainHeight = 0;
};
