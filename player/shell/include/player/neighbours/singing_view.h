// What the player's shell uses of the singing view (lyric window, background video,
// pitch curve, score window and key choice). The singing view implements this class and
// the program's main installs it (neighbours.h); until then a stand-in makes no windows
// and gives no answers. Its pages, the tuning console and the voice key test, are
// registered as page makers (page_makers.h).
#pragma once

#include <memory>
#include <string>

#include "kvwin/types.h"

namespace kvwin {
class Wnd;
}
struct IMediaControl;
struct IMediaEventEx;
struct IMediaSeeking;

namespace player {

// The main dialog's lyric window (CWndLyrics, child dialog 136).
class LyricWindow {
public:
    virtual ~LyricWindow() = default;
    virtual BOOL Create(kvwin::Wnd* parent) = 0;
    virtual HWND GetSafeHwnd() const = 0;
    // Both rows' rectangles in the window's client area.
    virtual void SetRowRects(const RECT& upper, const RECT& lower) = 0;
    // One font for both rows (a family at a pixel size, regular); the rows lose their text.
    virtual void SetRowFont(const std::wstring& family, float pixels) = 0;
    // The song time in lyric units (ms x 1024) the drawing thread follows.
    virtual void SetTimeSource(int (*timeSource)()) = 0;
    // Reset and LoadFromEngine only while the drawing thread is stopped.
    virtual void Reset() = 0;
    virtual void LoadFromEngine() = 0;
    virtual bool StartThread() = 0;
    // Stops the drawing thread and clears the rows.
    virtual void StopThread() = 0;
    // Writes the window's lyric document as a lyric file.
    virtual bool SaveLyricFile(const std::wstring& path) = 0;
};

// The background video, camera and slide show player (CVidoePlayer). The open and record
// operations build a graph without running it; CloseGraph stops and dismantles it.
class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;
    // The control the video is drawn in; its parent (the main dialog) gets UM_GRAPH_EVENT.
    virtual void SetHost(HWND videoControl) = 0;
    virtual bool OpenFile(const std::wstring& path) = 0;
    virtual bool OpenCamera(int cameraIndex) = 0;
    // photos: count pointers to 640 x 480 pictures of 24-bit bottom-up rows, lent while
    // the graph exists.
    virtual bool OpenPhotoShow(void** photos, int count) = 0;
    virtual bool RecordCamera(int cameraIndex, const std::wstring& outputPath) = 0;
    virtual bool RecordPhotoShow(void** photos, int count, const std::wstring& outputPath) = 0;
    virtual void CloseGraph() = 0;
    virtual void FitVideo() = 0;
    // The current graph's interfaces, null when there is no graph (the player keeps them).
    virtual IMediaControl* MediaControl() const = 0;
    virtual IMediaSeeking* MediaSeeking() const = 0;
    virtual IMediaEventEx* MediaEvents() const = 0;
};

// The live pitch curve of a scored song (CSingCurvedLine).
class PitchCurve {
public:
    virtual ~PitchCurve() = default;
    virtual void LoadImages() = 0;
    // A visible child of the parent over the rectangle, with the control id and no text.
    virtual BOOL Create(kvwin::Wnd* parent, const RECT& rect, UINT id) = 0;
    // Resets the curve, shows it, reads the pitch range and runs its timers.
    virtual void Start() = 0;
    // Kills its timers, hides it, drops its score data and destroys its window.
    virtual void TakeDown() = 0;
};

// What the score window shows after a scored song.
struct ScoreResult {
    std::wstring songId;
    std::wstring songName;
    int emotion = 0;
    int beat = 0;
    int pitch = 0;
    int weighted = 0;
    int recordCount = 0;
    const void* records = nullptr;   // the engine's score records, copied at once
    int lowNote = 0;
    int highNote = 0;
    const void* summary = nullptr;
};

// The key choice panel (CDDChoice, dialog 1099, "CDDChoice"), run modally.
class KeyChoicePanel {
public:
    virtual ~KeyChoicePanel() = default;
    virtual INT_PTR DoModal() = 0;
    // The chosen row, 0 for none.
    virtual int ChosenIndex() const = 0;
    // The key value of a row.
    virtual int KeyValue(int index) const = 0;
};

class SingingView {
public:
    virtual ~SingingView() = default;
    // Null when the singing view cannot make one; the shell then does without.
    virtual std::unique_ptr<LyricWindow> NewLyricWindow() = 0;
    virtual std::unique_ptr<VideoPlayer> NewVideoPlayer() = 0;
    virtual std::unique_ptr<PitchCurve> NewPitchCurve() = 0;
    // Makes the score window ("CScoreWnd") under the parent, runs it modally and
    // destroys it.
    virtual INT_PTR RunScoreWindow(kvwin::Wnd* parent, const ScoreResult& result) = 0;
    virtual std::unique_ptr<KeyChoicePanel> NewKeyChoice(kvwin::Wnd* parent) = 0;
};

// The dialog templates the shell creates the singing view's pages with (page_makers.h;
// the console is titled karvo::copydata::kTuningConsoleTitle once created).
inline constexpr UINT kTuningConsoleTemplate = 299;
inline constexpr UINT kVoiceKeyTestTemplate = 146;

}  // namespace player
