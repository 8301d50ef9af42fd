// CWndLyrics: the karaoke display over the background video. A borderless layered window
// that shows the beat marks and two rows of lyrics with the wipe, drawn by its own thread
// every 40 ms whenever the song's time moved and presented with UpdateLayeredWindow.
//
// Its owner creates it from dialog 136 (Create(CWndLyrics::IDD, parent)), places it, and
// gives it what the window cannot know: the time source, the row and beat rectangles,
// the rows' font and the beat picture's name. These may change while the thread draws
// (a resize of the owner changes rows and font): a frame lock keeps every frame whole.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "karvo/event.h"
#include "karvo/worker_thread.h"
#include "kvgdi/font.h"
#include "kvwin/dialog.h"
#include "singing/lyric_frame_painter.h"
#include "uikit/win_bitmap_dc.h"

class CWndLyrics : public kvwin::Dialog {
public:
    static constexpr UINT IDD = 136;
    // Between frames while the thread runs.
    static constexpr int kFramePeriodMs = 40;

    // The song's time in lyric units (ms x 1024), asked from the drawing thread.
    using TimeSource = int (*)();

    // fontFamily is the application's font family: the rows draw in it at 40 px until
    // the owner gives them a font of its own.
    CWndLyrics(kvwin::Wnd* parent, const std::wstring& fontFamily);
    ~CWndLyrics() override;

    // ---- the owner's settings (from the window thread, at any time) ----
    void SetTimeSource(TimeSource source);
    // The beat picture's name in the skin's picture store ("BigBeatBat" unless set before
    // the window is made; the score window's is "SmallBigBeatBat").
    void SetBeatImageName(const std::wstring& name);
    // Where the beat picture's quarters go: (0, 0, 353, 95) until set.
    void SetBeatRect(const RECT& rect);
    // The rows' rectangles in the window: (0, 95, 1250, 165) and (0, 165, 1250, 235) until set.
    void SetRowRects(const RECT& row0, const RECT& row1);
    // The font both rows draw with from the next frame on; their cached lines are dropped.
    // The window keeps the font while a frame may use it; a null font keeps the window's own.
    void SetLyricFont(std::shared_ptr<const kvgdi::Font> font);

    // ---- the song ----
    // Both rows inactive and empty; the document's parts and colours emptied (names kept).
    void Reset();
    // Rebuilds the document from the lyric tables of the song the engine has loaded.
    void LoadFromEngine();
    // The document drawn, for saving it after the song (only while the thread is stopped).
    CLyricsData& GetLyricsData() { return m_painter.Document(); }

    // Stops a running thread, then starts a new one; false when none could be started.
    bool StartThread();
    // Ends the thread (waiting for it) and blanks the display.
    void StopThread();
    // The display opaque black, the rows' cached lines forgotten, presented at once.
    void ClearRows();

protected:
    int OnCreate(CREATESTRUCTW* create) override;
    void OnSize(UINT type, int width, int height) override;
    BOOL OnEraseBkgnd(HDC dc) override;
    void OnPaint() override;

private:
    void ThreadLoop(karvo::Event& stop);
    // One frame for the time now: nothing when the time stood still, unless a change of
    // size, rows or font asks for one.
    void DrawFrame();
    // Shows the memory picture at the window's place (under the frame lock).
    void Present();

    // The frame lock: the drawing thread holds it for a whole frame, the owner for every
    // change of what a frame reads.
    std::mutex m_frameLock;
    LyricFramePainter m_painter;                          // guarded by m_frameLock
    std::shared_ptr<const kvgdi::Font> m_ownFont;         // made by the constructor
    std::shared_ptr<const kvgdi::Font> m_rowFont;         // guarded by m_frameLock; the painter draws with it
    RECT m_rowRects[2] = {{0, 95, 1250, 165}, {0, 165, 1250, 235}};   // guarded by m_frameLock
    WinBitmapDC m_memory;                                 // guarded by m_frameLock
    TimeSource m_timeSource = nullptr;                    // guarded by m_frameLock
    int m_lastTime = 0;                                   // guarded by m_frameLock
    bool m_frameDue = true;                               // guarded by m_frameLock: draw even at the same time

    // The drawing thread and its stop event; the window thread starts and stops them.
    std::unique_ptr<karvo::WorkerThread> m_thread;
    std::unique_ptr<karvo::Event> m_stopEvent;
};
