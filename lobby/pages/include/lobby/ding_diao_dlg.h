// The voice key test: a wizard asks for the member's sex and voice training, records the
// member's voice through the engine's key test while it shows nine level bars, and shows
// the range found. The recording is kept as Temp/tone.wav and converted to Temp/tone.mp3,
// which the main window uploads with the result when the member saves it. Spoken prompts
// go with the steps.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "karvo/prompt/prompt_player.h"
#include "kvgdi/brush.h"
#include "kvgdi/font.h"
#include "kvgdi/string_format.h"
#include "lobbykit/lobby_page.h"

namespace lobby {

class CKarvoMobileDlg;

inline constexpr UINT_PTR TIMER_KEY_TEST_BARS = 65540;
inline constexpr UINT_PTR TIMER_KEY_TEST_SPECTRUM = 65541;
inline constexpr UINT kKeyTestTimerMs = 100;

// The recording and its MP3 under the program folder.
inline constexpr const wchar_t* kToneWavFile = L"\\Temp\\tone.wav";
inline constexpr const wchar_t* kToneMp3File = L"\\Temp\\tone.mp3";

// "定调结果是:   男中音(392Hz)": the result line of the sex (1 male) and level.
std::wstring KeyTestResultText(int toneSex, int level, int hertz);

// Encodes the WAV into the MP3 as a whole or not at all: the MP3 is written beside its
// name and renamed into place. False, with no MP3 left, when the WAV cannot be read or
// the encoder fails.
bool EncodeToneRecording(const std::string& wavPath, const std::string& mp3Path);

class CDingDiaoDlg : public CLobbyPage {
public:
    static constexpr RECT kAnimationBox{243, 125, 418, 187};
    static constexpr double kPictureScale = 0.625;

    CDingDiaoDlg(kvwin::Wnd* parent, CKarvoMobileDlg& main);
    ~CDingDiaoDlg() override;

    void OnButtonClick(int id) override;
    BOOL PreTranslateMessage(MSG* message) override;
    void ClosePage() override;
    void DrawContent(kvgdi::Graphics* graphics) override;
    void LoadImages() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void ShowStep();
    void ComputeResult();

    int Step() const { return m_step; }
    int Sex() const { return m_sex; }
    int Vocality() const { return m_vocality; }
    int HighKey() const { return m_highKey; }
    HWND IntroWindow() const { return m_intro; }

protected:
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    void OnMove(int x, int y) override;
    void OnSetFocus(HWND lostFocus) override;
    void OnShowWindow(BOOL show, UINT status) override;

    // The spoken prompts: a code of the prompt table, the prompt stopped, every sound purged.
    virtual void StartPrompt(int code);
    virtual void StopPrompt();
    virtual void PurgePrompts();

private:
    void GoToStep(int step);
    // 301 and Esc: one step back (the first closes the page).
    void StepBack();
    void SetStepFocus();
    void DestroyIntro();
    void ShowIntro();
    void StartRecording();
    void ConvertRecording();
    void RepaintAnimation();

    CKarvoMobileDlg& m_main;
    karvo::prompt::PromptPlayer m_prompts;
    int m_step = 1;
    HWND m_intro = nullptr;
    int m_sex = 1;
    int m_vocality = 0;
    int m_again = 0;
    int m_highKey = -1;
    const unsigned char* m_spectrum = nullptr;   // the engine's nine levels
    RECT m_animationBox{};
    std::array<kvgdi::Bitmap*, 9> m_bars{};      // the picture store's
    std::unique_ptr<kvgdi::Font> m_resultFont;
    kvgdi::SolidBrush m_resultBrush;
    kvgdi::StringFormat m_format;
};

}  // namespace lobby
