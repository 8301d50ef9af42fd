// CDlgMakeRing: the ring tone maker. It plays the recording's saved mix in a loop, lets
// the member mark a start and an end second on a time slider (or keep the whole), asks
// for one of nine letters, encodes the cut to MP3 on a worker thread under a progress bar
// and files it in the record folder as "<letter>-<recording's name>.mp3". It ends with
// IDOK only when a ring tone was filed.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "karvo/worker_thread.h"
#include "kvgdi/brush.h"
#include "kvgdi/font.h"
#include "kvgdi/string_format.h"
#include "make_wav_prog.h"
#include "recording/mp3_encoder.h"
#include "uikit/bitmap_slider.h"
#include "uikit/list_base.h"

struct IWave;
class CUploadManager;

inline constexpr UINT UM_RING_ENCODED = 1137;   // wParam 1 when the MP3 was made whole
inline constexpr UINT_PTR TIMER_RING_PROGRESS = 65547;
inline constexpr UINT_PTR TIMER_RING_PLAY = 65548;
inline constexpr UINT_PTR TIMER_RING_HAND = 65563;

class CDlgMakeRing : public CListBase {
public:
    static constexpr UINT IDD = 204;
    static constexpr int kSliderId = 1080;

    // The letter dialog gives 0 to 8 for the nine letters, -1 when none was chosen.
    using LetterChoice = std::function<int(kvwin::Wnd* parent)>;

    CDlgMakeRing(kvwin::Wnd* parent, CUploadManager& uploads, LetterChoice letterChoice);
    ~CDlgMakeRing() override;

    // The recording's saved mix, set before the dialog opens.
    void SetWavePath(const std::wstring& path) { m_wavePath = path; }

    void OnButtonClick(int id) override;
    void DrawContent(kvgdi::Graphics* graphics) override;
    BOOL PreTranslateMessage(MSG* message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The state a member sees.
    int MarkState() const { return m_markState; }
    int StartSecond() const { return m_start; }
    int EndSecond() const { return m_end; }
    int CutLength() const { return m_cutLength; }
    int Length() const { return m_length; }
    int PlayCounter() const { return m_playCounter; }
    int StartMarkerX() const { return m_startX; }
    int EndMarkerX() const { return m_endX; }
    const std::wstring& StartText() const { return m_startText; }
    const std::wstring& EndText() const { return m_endText; }
    const std::wstring& PlayTimeText() const { return m_playText; }
    char Letter() const { return m_letter; }
    const std::wstring& Mp3Path() const { return m_mp3Path; }
    CBitmapSlider& Slider() { return m_slider; }

    // "12秒" below a minute, else "01:15".
    static std::wstring MarkText(int seconds);
    // "00:12" below a minute, else "01:15".
    static std::wstring PlayText(int seconds);

protected:
    void DoDataExchange(kvwin::DataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(UINT_PTR id) override;

private:
    void LoadPictures();
    void LoadRecording();
    void PlayCut();
    void StopPlaying();
    void MarkStart();
    void MarkEnd();
    void ResetMarks();
    void MakeRingTone();
    void Encode();
    void ShowPlayTime();
    void SetMarkButtonLook(kvgdi::Bitmap* normal, kvgdi::Bitmap* over);
    // The slider window's rectangle in this window's client coordinates.
    RECT SliderRect() const;
    int MarkerX(int second) const;
    LRESULT OnSliderMoved(WPARAM wParam, LPARAM lParam);
    LRESULT OnSliderMoving(WPARAM, LPARAM) { return 0; }
    LRESULT OnRingEncoded(WPARAM wParam, LPARAM lParam);
    void DrawMarker(kvgdi::Graphics& graphics, int x, const std::wstring& text);

    CUploadManager& m_uploads;
    LetterChoice m_letterChoice;
    IWave* m_pWave = nullptr;
    std::wstring m_wavePath;
    char m_letter = '@';
    int m_start = 0;
    int m_end = 0;
    int m_cutLength = 0;
    RECT m_rullRect{};
    std::wstring m_name;
    std::wstring m_mp3Path;
    CMakeWavProg m_progress;
    CMp3Encoder m_encoder;
    kvgdi::Bitmap* m_plate = nullptr;
    kvgdi::Bitmap* m_startNormal = nullptr;
    kvgdi::Bitmap* m_startOver = nullptr;
    kvgdi::Bitmap* m_startDone = nullptr;
    kvgdi::Bitmap* m_stopNormal = nullptr;
    kvgdi::Bitmap* m_stopOver = nullptr;
    kvgdi::Bitmap* m_hands[2] = {nullptr, nullptr};
    kvgdi::Bitmap* m_hand = nullptr;
    int m_length = 0;
    int m_playCounter = 0;
    std::wstring m_playText;
    RECT m_playTextRect{};
    int m_startX = -1;
    int m_endX = -1;
    int m_markState = 0;   // 0 none, 1 start marked, 2 start and end
    std::unique_ptr<kvgdi::Font> m_markFont;
    std::unique_ptr<kvgdi::Font> m_timeFont;
    kvgdi::StringFormat m_format{kvgdi::StringFormatFlagsLineLimit};
    kvgdi::SolidBrush m_brush{kvgdi::Color(0xFEFFFFFF)};
    std::wstring m_startText;
    std::wstring m_endText;
    int m_keyPosition = -1;
    bool m_handAtStart = true;
    bool m_handAtEnd = false;
    bool m_handAtMaking = false;
    CBitmapSlider m_slider;
    karvo::WorkerThread m_encoding;
};
