// CDingDiaoDlg: the voice key test, a wizard of six steps (introduction, sex, voice
// question, instructions, recording with a nine-bar spectrum, result) with spoken prompts.
// The recording goes to the program folder's Temp/tone.wav and, encoded, tone.mp3; the
// accepted result becomes the member's key and is sent to the lobby.
#pragma once

#include <memory>

#include "kvgdi/brush.h"
#include "kvgdi/font.h"
#include "kvgdi/image.h"
#include "kvgdi/string_format.h"
#include "uikit/list_base.h"

namespace karvo::prompt {
class PromptPlayer;
}

class CDingDiaoDlg : public CListBase {
public:
    static constexpr UINT IDD = 146;
    enum Step { kIntroduction = 1, kSex = 2, kVoiceQuestion = 3, kInstructions = 4, kRecording = 5, kResult = 6 };
    // Buttons of the definition.
    static constexpr int kStartButton = 101;
    static constexpr int kCancelButton = 102;
    static constexpr int kMaleButton = 120;
    static constexpr int kFemaleButton = 121;
    static constexpr int kYesButton = 130;
    static constexpr int kNoButton = 131;
    static constexpr int kAgainButton = 142;
    static constexpr int kReadyButton = 143;
    static constexpr int kAcceptButton = 144;
    static constexpr int kStopButton = 145;
    static constexpr int kBackButton = 301;
    static constexpr int kMainMenuButton = 302;
    static constexpr int kCloseButton = 303;
    static constexpr UINT_PTR TIMER_BARS = 65544;       // step 4: the bars dance
    static constexpr UINT_PTR TIMER_SPECTRUM = 65545;   // step 5: the voice's spectrum
    static constexpr UINT kBarPeriodMs = 100;

    CDingDiaoDlg();
    ~CDingDiaoDlg() override;

    int StepNumber() const { return m_step; }
    int Sex() const { return m_sex; }
    int Answer() const { return m_answer; }
    int HighestKey() const { return m_highKey; }
    int Level() const { return m_level; }
    int Frequency() const { return m_frequency; }
    // The result line of step 6.
    std::wstring ResultText() const;

    BOOL PreTranslateMessage(MSG* message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnButtonClick(int id) override;
    void DrawContent(kvgdi::Graphics* graphics) override;
    void ClosePage() override;

protected:
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;
    void OnMove(int x, int y) override;
    void OnDestroy() override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnSetFocus(HWND lostFocus) override;

private:
    void ShowStep();
    void SetStepFocus();
    void Advance();
    // Back as button 301 and Esc go: a step back, or the wizard closed on the first.
    // False when the wizard closed (it is gone then).
    bool GoBack();
    void Prompt(int code);
    void StopSound();
    void ShowButtons(std::initializer_list<int> ids, int command);
    void DestroyIntro();
    LRESULT OnShowIntro();
    void RepaintBars();
    void EncodeRecording();
    void Accept();
    void Leave();

    int m_step = kIntroduction;
    HWND m_intro = nullptr;
    int m_playStateAtOpen = 3;
    int m_sex = 1;
    int m_answer = 0;
    int m_again = 0;
    int m_highKey = -1;
    const unsigned char* m_spectrum = nullptr;
    RECT m_barArea{243, 125, 418, 187};
    kvgdi::Bitmap* m_bars[9] = {};
    int m_level = 0;
    int m_frequency = 0;
    std::unique_ptr<kvgdi::Font> m_font;
    kvgdi::SolidBrush m_brush;
    kvgdi::StringFormat m_format;
    std::unique_ptr<karvo::prompt::PromptPlayer> m_prompts;
};

// The level's name: 1 "低音" to 5 "高音"; empty for any other.
const wchar_t* SingerLevelName(int level);
// Where the test records, under the program folder.
inline constexpr const wchar_t* kToneWavFile = L"\\Temp\\tone.wav";
inline constexpr const wchar_t* kToneMp3File = L"\\Temp\\tone.mp3";
