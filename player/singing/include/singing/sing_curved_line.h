// CSingCurvedLine: the song's melody against the singer, pitch above and volume below,
// from the engine's score records. Live, over the main dialog while a scored song plays, it
// polls the engine every 500 ms and draws only what arrived; in the score window (result)
// it shows 50 samples that follow the replay; in the score panel the whole song. Result
// and panel curves draw themselves into their layered parent's image.
#pragma once

#include <vector>

#include "kvgdi/brush.h"
#include "kvgdi/image.h"
#include "kvwin/static_control.h"
#include "singing/curve_geometry.h"
#include "singing/score_records.h"
#include "uikit/win_bitmap_dc.h"

namespace kvgdi {
class Graphics;
}

enum CurveMode { kCurveLive = 1, kCurvePanel = 2, kCurveResult = 3 };

class CSingCurvedLine : public kvwin::Static {
public:
    static constexpr UINT_PTR TIMER_CURVE_POLL = 65551;
    static constexpr UINT kPollPeriodMs = 500;
    // WS_CHILD | WS_VISIBLE | WS_TABSTOP | SS_NOPREFIX, with no text.
    static constexpr DWORD kStyle = 0x50010080;
    // Where a full repaint puts the live pen again after it passed the right edge.
    static constexpr int kPenRestartX = 20;

    // What the live curve asks the engine; the engine's own calls unless a test sets others.
    struct EngineCalls {
        int (*scoreRecords)(const void** records, void* summary);
        int (*topNote)(int direction);
    };
    static EngineCalls RealEngine();

    CSingCurvedLine();
    ~CSingCurvedLine() override;

    void SetEngineCalls(const EngineCalls& calls) { m_engine = calls; }
    // The stars and, by mode (1 live, 3 result and panel), the background and the layout.
    void LoadImages(int mode);
    // Live mode from the start: shown, the note range read, polling every 500 ms.
    void Start();
    // An owned copy of the records (null or a count below 1: none), the summary (28 bytes;
    // null: zeros) and the note range; every record in view, from the first.
    void SetScoreRecords(int count, const void* records, const void* summary, int lowestNote, int highestNote);
    void SetScoreRecords(std::vector<ScoreRecord> records, const ScoreSummary& summary, int lowestNote, int highestNote);
    // The result view follows the replay clock (lyric units): 0 starts it again; once the
    // replay passed the view's first sample the view moves on by one.
    void FollowReplay(int time);
    // The view back at the first samples (as many as a view holds), redrawn.
    void ResetView();
    // Stops polling and forgets the engine's records (they stay the engine's).
    void StopLive();
    // The legend and, in panel and result mode, the samples in view.
    virtual void DrawCurve(kvgdi::Graphics* graphics);

    int RecordCount() const;
    ScoreRecord Record(int index) const;
    const CurveLayout& Layout() const { return m_layout; }
    int PenX() const { return m_penX; }
    int LastPollCount() const { return m_lastPollCount; }
    const WinBitmapDC& MemoryImage() const { return m_memory; }

    void SetColumnsPerView(int columns) { m_layout.columnsPerView = columns; }

    // Set by the owners.
    int m_mode = kCurveLive;
    int m_viewStart = 0;
    int m_viewEnd = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnTimer(UINT_PTR id) override;
    void OnPaint() override;
    void OnSize(UINT type, int width, int height) override;
    BOOL OnEraseBkgnd(HDC dc) override;

    // The part of the window the last WM_PAINT covered (client coordinates).
    RECT m_lastPaint{};

private:
    struct Pens;
    void Poll();
    void DrawLiveRecords();
    // Background, legend, the samples in view and the title (live) or the total (result)
    // into the memory image.
    void PaintMemory();
    void DrawLegend(kvgdi::Graphics& graphics) const;
    void DrawSongTitle(kvgdi::Graphics& graphics) const;
    void DrawTotal(kvgdi::Graphics& graphics) const;
    // The samples in view at x(i) = x start + (i - view start) x x range / columns.
    void DrawCurveView(kvgdi::Graphics& graphics, bool resultVariant);
    void PaintLive(kvgdi::Graphics& graphics);
    // One sample's dots and lines to the next sample at nextX; live samples are solid and
    // draw the voice only where there was one.
    void DrawSample(kvgdi::Graphics& graphics, const Pens& pens, int index, double x, double nextX, bool live) const;
    double ViewX(int index) const;
    // The scales, with the melody's largest volume taken over melodyFirst..end - 1 (and
    // kept from earlier drawings) and the voice's over sungFirst..end - 1.
    void ComputeScales(int melodyFirst, int sungFirst, int end);
    LRESULT OnLayeredRedraw();

    kvgdi::Bitmap* m_liveBackground = nullptr;
    int m_liveBackgroundWidth = 0;
    int m_liveBackgroundHeight = 0;
    kvgdi::Bitmap* m_resultBackground = nullptr;
    kvgdi::Bitmap* m_pitchStar = nullptr;
    kvgdi::Bitmap* m_volumeStar = nullptr;
    int m_starWidth = 0;
    int m_starHeight = 0;

    WinBitmapDC m_memory;
    bool m_memoryStale = true;   // the memory image waits for its full drawing
    CurveLayout m_layout;

    double m_pitchScale = 0;
    double m_melodyVolumeScale = 1;
    double m_sungVolumeScale = 0;
    long long m_largestMelodyVolume = 0;   // kept across drawings
    long long m_largestSungVolume = 0;

    // Live: the engine's array, read where it lies; otherwise an owned copy.
    ScoreRecordView m_borrowed;
    std::vector<ScoreRecord> m_owned;
    bool m_ownsRecords = false;
    int m_lastPollCount = 0;
    int m_penX = 0;
    ScoreSummary m_summary;
    int m_highestNote = 100;
    int m_lowestNote = 0;
    EngineCalls m_engine;
};

// Colours of the four curves (ARGB).
inline constexpr kvgdi::ARGB kCurveMelodyPitchColor = 0xFEFF7800;
inline constexpr kvgdi::ARGB kCurveSungPitchColor = 0xFEFFFF00;
inline constexpr kvgdi::ARGB kCurveMelodyVolumeColor = 0xFE1260FF;
inline constexpr kvgdi::ARGB kCurveSungVolumeColor = 0xFE00CAD7;
