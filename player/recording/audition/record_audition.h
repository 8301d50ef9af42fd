// CRecordAudition: the member hears a fresh recording mixed with the accompaniment (the
// engine plays it in a loop), watches its video with the lyrics drawn in, balances voice
// and music, shifts the voice against the music, picks an echo preset, and then saves it
// (result 1), makes a ring tone of it (2) or discards it (0). Saving needs the member's
// recording right, asked of the lobby while the dialog opens.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "uikit/bitmap_slider.h"
#include "uikit/list_base.h"

class AudioConfig;
class CMediaPlayDlg;

inline constexpr UINT_PTR TIMER_AUDITION_TICK = 1000;

class CRecordAudition : public CListBase {
public:
    static constexpr UINT IDD = 103;
    static constexpr int kResultDiscard = 0;
    static constexpr int kResultSave = 1;
    static constexpr int kResultRingTone = 2;

    CRecordAudition(const std::wstring& videoPath, kvwin::Wnd* parent);
    ~CRecordAudition() override;

    void SetAudioConfig(AudioConfig* config) { m_pConfig = config; }
    void SetLyricFile(const std::wstring& path) { m_lyricPath = path; }
    int Result() const { return m_result; }

    // The member's pages (the desktop's browser until set).
    void SetAddressOpener(std::function<bool(const std::wstring&)> opener) { m_open = std::move(opener); }

    void OnButtonClick(int id) override;
    void DrawContent(kvgdi::Graphics* graphics) override;
    BOOL PreTranslateMessage(MSG* message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // What the member sees.
    CBitmapSlider& VoiceSlider() { return m_voice; }
    CBitmapSlider& MusicSlider() { return m_music; }
    CBitmapSlider& DelaySlider() { return m_delay; }
    CBitmapSlider& PositionSlider() { return m_position; }
    int PresetIndex() const { return m_preset; }
    int FocusId() const { return m_focusId; }
    int Length() const { return m_length; }
    CMediaPlayDlg* Preview() const { return m_preview.get(); }
    const RECT& PreviewRect() const { return m_previewRect; }

protected:
    void DoDataExchange(kvwin::DataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;
    void OnSetFocus(HWND lostFocus) override;
    void OnMove(int x, int y) override;
    void OnDestroy() override;

private:
    void SetUpSliders();
    void AskRights();
    void PlaceOverMainDialog();
    void ShowPreview();
    void ClosePreview();
    void PlacePreview();
    void SeekPreview(LONGLONG position100ns);
    void ApplyEffectPreset();
    void RestoreConfigPreset();
    void ShowScoreDetail();
    void End(int result);
    void StepGain(CBitmapSlider& slider, int direction, int (*apply)(int));
    void StepDelay(int direction);
    void MoveFocus(int id);
    void HighlightFocus(int id);
    LRESULT OnSliderMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonDownMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnBalanceState(WPARAM wParam, LPARAM lParam);
    LRESULT OnBalanceState2(WPARAM wParam, LPARAM lParam);

    CBitmapSlider m_voice;      // 207
    CBitmapSlider m_music;      // 206
    CBitmapSlider m_delay;      // 205
    CBitmapSlider m_position;   // 204
    int m_preset = 0;
    AudioConfig* m_pConfig = nullptr;
    std::wstring m_videoPath;
    std::wstring m_lyricPath;
    int m_length = 0;
    RECT m_previewRect{};
    int m_focusId = 201;
    int m_highlightId = 201;
    std::unique_ptr<CMediaPlayDlg> m_preview;
    int m_result = kResultDiscard;
    std::function<bool(const std::wstring&)> m_open;
};
