/*
 * Draws a song's melody and sung pitch and volume curves from score records, either growing live
 * or as a finished view. In live mode a timer polls the engine, new samples are added at a moving
 * pen to a memory bitmap, and painting copies that bitmap to the window. For finished songs the
 * control holds its own copy of the records and spreads them over the layout's width. A layered
 * redraw message instead draws the legend and finished curves into the parent's image. Resizing
 * replaces the whole layout, so pictures and records have to be set after the window has its size.
 */
#include "singing/sing_curved_line.h"

#include <algorithm>
#include <string>
#include <utility>

#include "karvona/karvona.h"
#include "kvgdi/font.h"
#include "kvgdi/gdi.h"
#include "kvgdi/graphics.h"
#include "kvwin/paint.h"
#include "kvwin/styles.h"
#include "main_client_size.h"
#include "singing/engine_lyrics.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"
#include "uikit/layered_child.h"
#include "uikit/skin_names.h"

namespace {

constexpr float kPenWidth = 3.0f;
constexpr const wchar_t* kLegendFamily = L"黑体";
constexpr const wchar_t* kTotalFamily = L"Times New Roman";
constexpr float kTitlePixels = 30.0f;
constexpr float kTotalPixels = 20.0f;
constexpr int kTotalRuleY = 400;
constexpr kvgdi::ARGB kWhite = 0xFFFFFFFF;
constexpr kvgdi::ARGB kOpaqueBlack = 0xFF000000;

void DrawText(kvgdi::Graphics& graphics, const std::wstring& text, const kvgdi::Font& font, kvgdi::ARGB color, float x,
              float y) {
    const kvgdi::SolidBrush brush{kvgdi::Color(color)};
    graphics.DrawString(text.c_str(), static_cast<int>(text.size()), &font, kvgdi::PointF(x, y), &brush);
}

void DrawDot(kvgdi::Graphics& graphics, const kvgdi::Pen& pen, double x, double y) {
    graphics.DrawLine(&pen, static_cast<float>(x), static_cast<float>(y), static_cast<float>(x), static_cast<float>(y));
}

void DrawSegment(kvgdi::Graphics& graphics, const kvgdi::Pen& pen, double x1, double y1, double x2, double y2) {
    graphics.DrawLine(&pen, static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                      static_cast<float>(y2));
}

}  // namespace

// The four curves' pens, solid and dashed (a sample without a melody note).
struct CSingCurvedLine::Pens {
    // These values index both pen arrays, so the enum and the two initializer lists must keep the
    // same order.
    enum { kMelodyPitch, kSungPitch, kMelodyVolume, kSungVolume };
    kvgdi::Pen solid[4] = {kvgdi::Pen(kCurveMelodyPitchColor, kPenWidth), kvgdi::Pen(kCurveSungPitchColor, kPenWidth),
                           kvgdi::Pen(kCurveMelodyVolumeColor, kPenWidth), kvgdi::Pen(kCurveSungVolumeColor, kPenWidth)};
    kvgdi::Pen dashed[4] = {kvgdi::Pen(kCurveMelodyPitchColor, kPenWidth), kvgdi::Pen(kCurveSungPitchColor, kPenWidth),
                            kvgdi::Pen(kCurveMelodyVolumeColor, kPenWidth), kvgdi::Pen(kCurveSungVolumeColor, kPenWidth)};
    Pens() {
        for (kvgdi::Pen& pen : dashed) pen.SetDashStyle(kvgdi::DashStyleDash);
    }
};

CSingCurvedLine::EngineCalls CSingCurvedLine::RealEngine() { return {&KarvoGetScoreRecords, &GetMidiTopNote}; }

CSingCurvedLine::CSingCurvedLine() : m_engine(RealEngine()) {}

CSingCurvedLine::~CSingCurvedLine() {
    // The engine's records are only ever borrowed; the owned copy goes with the vector.
    m_borrowed = {};
    // The window goes while this class is still whole, so messages sent during its destruction can
    // still reach the handlers here. In the base destructor, virtual calls would no longer arrive
    // at them.
    DestroyWindow();
}

// The mode passed in selects only pictures and layout; m_mode is left alone. Result mode derives
// its layout from the current one, so a later OnSize would undo it.
void CSingCurvedLine::LoadImages(int mode) {
    CImageResManager* store = CImageResManager::GetInstance();
    m_pitchStar = store->GetImage(uikit::kPictureCurvePitchStar);
    m_volumeStar = store->GetImage(uikit::kPictureCurveVolumeStar);
    // The pitch star's size is used for drawing both stars.
    m_starWidth = m_pitchStar ? static_cast<int>(m_pitchStar->GetWidth()) : 0;
    m_starHeight = m_pitchStar ? static_cast<int>(m_pitchStar->GetHeight()) : 0;
    if (mode == kCurveLive) {
        m_liveBackground = store->GetImage(uikit::kPictureCurveLiveBackground);
        m_liveBackgroundWidth = m_liveBackground ? static_cast<int>(m_liveBackground->GetWidth()) : 0;
        m_liveBackgroundHeight = m_liveBackground ? static_cast<int>(m_liveBackground->GetHeight()) : 0;
        m_layout.columnsPerView = 50;
    } else if (mode == kCurveResult) {
        m_resultBackground = store->GetImage(uikit::kPictureCurveResultBackground);
        const SIZE main = MainClientSize(GetParent());
        m_layout = LayoutForResult(m_layout, main.cx, main.cy, m_resultBackground != nullptr);
        // The samples stay inside the window: a curve narrower than the main dialog's share
        // (the score window's) would run its last samples off its right edge.
        if (GetSafeHwnd() != nullptr) {
            RECT client{};
            GetClientRect(&client);
            // For example, with xStart 200 and xRange 600, a client area 700 wide cuts the range
            // to 500, so the samples end at 700.
            m_layout.xRange = std::min(m_layout.xRange, static_cast<int>(client.right) - m_layout.xStart);
        }
    }
    m_memoryStale = true;
}

// Begins a live curve with no records and the pen at the left edge of the layout, which therefore
// has to be set up already. The poll count of 0 makes the first records the engine reports count
// as new, and the stale flag makes the first drawing start from a fresh background.
void CSingCurvedLine::Start() {
    m_mode = kCurveLive;
    m_viewStart = 0;
    m_viewEnd = 0;
    m_lastPollCount = 0;
    m_borrowed = {};
    m_owned.clear();
    m_ownsRecords = false;
    m_penX = m_layout.xStart;
    ShowWindow(SW_SHOW);
    m_highestNote = m_engine.topNote(1);
    m_lowestNote = m_engine.topNote(-1);
    m_melodyVolumeScale = 1;
    m_memoryStale = true;
    SetTimer(TIMER_CURVE_POLL, kPollPeriodMs);
}

// Dropping the borrowed view matters because the engine owns those records. The bitmap is not
// marked stale, so the curve drawn so far stays visible until something asks for a full drawing.
void CSingCurvedLine::StopLive() {
    if (GetSafeHwnd() != nullptr) KillTimer(TIMER_CURVE_POLL);
    m_borrowed = {};
    m_lastPollCount = 0;
}

void CSingCurvedLine::SetScoreRecords(int count, const void* records, const void* summary, int lowestNote,
                                      int highestNote) {
    SetScoreRecords(CopyScoreRecords(records, count), DecodeScoreSummary(summary), lowestNote, highestNote);
}

void CSingCurvedLine::SetScoreRecords(std::vector<ScoreRecord> records, const ScoreSummary& summary, int lowestNote,
                                      int highestNote) {
    m_borrowed = {};
    m_owned = std::move(records);
    m_ownsRecords = true;
    m_summary = summary;
    m_lowestNote = lowestNote;
    m_highestNote = highestNote;
    const int kept = static_cast<int>(m_owned.size());
    // One column per record fits the whole song into xRange: 200 records over 600 pixels stand 3
    // pixels apart. OnSize sets the column count back to its default, so the records must be given
    // after the last resize.
    m_layout.columnsPerView = kept;
    m_viewEnd = kept;
    m_viewStart = 0;
    m_memoryStale = true;
}

int CSingCurvedLine::RecordCount() const {
    return m_ownsRecords ? static_cast<int>(m_owned.size()) : m_borrowed.Count();
}

ScoreRecord CSingCurvedLine::Record(int index) const {
    if (!m_ownsRecords) return m_borrowed.At(index);
    // An index outside the owned copy yields a default record instead of reading past the vector.
    return index >= 0 && index < static_cast<int>(m_owned.size()) ? m_owned[std::size_t(index)] : ScoreRecord{};
}

void CSingCurvedLine::ResetView() {
    m_viewStart = 0;
    m_viewEnd = std::min(RecordCount(), m_layout.columnsPerView);
    PostMessage(uikit::GetKitProfile().messages.layeredRedraw);
}

// Scrolls a finished view along with playback, by at most one record a call, so after a jump
// forward it catches up over several calls. Time 0 returns to the start. With 120 records and 50
// columns the view begins at 0 to 50 and stops moving at 70 to 120, because 70 is no longer below
// 120 - 50.
void CSingCurvedLine::FollowReplay(int time) {
    const int count = RecordCount();
    const UINT redraw = uikit::GetKitProfile().messages.layeredRedraw;
    if (time == 0) ResetView();
    const int start = m_viewStart;
    if (start < count && time >= Record(start).time && start < count - m_layout.columnsPerView) {
        m_viewStart = start + 1;
        if (m_viewEnd < count) ++m_viewEnd;
        PostMessage(redraw);
    }
}

// ---- live mode ----

void CSingCurvedLine::OnTimer(UINT_PTR id) {
    if (id == TIMER_CURVE_POLL) Poll();
    kvwin::Static::OnTimer(id);
}

// Asks the engine for its records and draws those added since the last poll. The summary is
// decoded even when the count has not changed, so the total stays current.
void CSingCurvedLine::Poll() {
    const void* records = nullptr;
    unsigned char summary[kScoreSummaryBytes] = {};
    const int count = m_engine.scoreRecords(&records, summary);
    m_summary = DecodeScoreSummary(summary);
    if (count == m_lastPollCount) return;
    const int previous = m_lastPollCount;
    // Stepping back one record draws the last sample again, this time with the segment to its new
    // neighbour. With 10 records before and 13 now, the view is 9 to 13: record 9 is repeated and
    // 10, 11 and 12 are new.
    m_viewStart = previous > 1 ? previous - 1 : previous;
    m_viewEnd = count;
    m_borrowed = ScoreRecordView::Borrow(records, count);
    m_owned.clear();
    m_ownsRecords = false;
    DrawLiveRecords();
    // In a window 1000 wide, a last sample at 1005 ends the sweep. The pen restarts at the left,
    // and RDW_UPDATENOW runs OnPaint inside this call, so the stale flag clears the old sweep
    // before the next samples are added.
    if (m_penX > m_layout.xRange) {
        m_penX = kPenRestartX;
        m_memoryStale = true;
        RedrawWindow(nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    m_lastPollCount = count;
}

void CSingCurvedLine::DrawLiveRecords() {
    if (!m_memory.IsValid()) return;
    if (m_memoryStale) {
        // The first drawing is the empty curve; the new samples follow at the pen.
        const int start = m_viewStart;
        const int end = m_viewEnd;
        // PaintMemory reads the view members. Left as they were, the new samples would be drawn
        // twice, once spread over the view and once at the pen, so the view is emptied for the
        // call and then restored.
        m_viewStart = m_viewEnd = 0;
        PaintMemory();
        m_viewStart = start;
        m_viewEnd = end;
    }
    const int end = std::min(m_viewEnd, RecordCount());
    // Leaving here also protects the pen, which would otherwise be moved back below without having
    // advanced.
    if (m_viewStart >= end) return;
    kvgdi::Graphics graphics(m_memory.GetDC());
    graphics.SetSmoothingMode(kvgdi::SmoothingModeAntiAlias);
    // Melody volumes need scanning only from the new samples on, as their peak is carried over
    // between calls; the sung peak is found again from the first record. Strokes already in the
    // bitmap keep the scale they were drawn with.
    ComputeScales(m_viewStart, 0, end);
    const Pens pens;
    const int column = m_layout.columnWidth;
    const int firstX = m_penX;
    for (int i = m_viewStart; i < end; ++i) {
        DrawSample(graphics, pens, i, m_penX, m_penX + column, true);
        m_penX += column;
    }
    // The pen goes back onto the last sample, where the next poll draws it again to join the
    // curve.
    m_penX -= column;
    // Only the strip the new samples (and the one joined again) stand in goes to the screen.
    const int reach = static_cast<int>(kPenWidth);
    // The pen width is added on both sides so that thick strokes are not cut. Four samples from x
    // 300 in columns of 10 leave the pen at 330, giving a strip from 297 to 343. BeginPaint clips
    // the later copy to this area.
    const RECT strip{firstX - reach, 0, m_penX + column + reach, m_layout.height};
    InvalidateRect(&strip, FALSE);
}

// ---- drawing ----

void CSingCurvedLine::ComputeScales(int melodyFirst, int sungFirst, int end) {
    // The two peaks behave differently: the melody peak only grows from call to call, while the
    // sung peak is reset and found again from sungFirst. Callers choose the two start indexes
    // accordingly.
    end = std::min(end, RecordCount());
    for (int i = std::max(0, melodyFirst); i < end; ++i)
        m_largestMelodyVolume = std::max<long long>(m_largestMelodyVolume, Record(i).melodyVolume);
    m_largestSungVolume = 0;
    for (int i = std::max(0, sungFirst); i < end; ++i)
        m_largestSungVolume = std::max<long long>(m_largestSungVolume, Record(i).sungVolume);
    m_pitchScale = PitchScale(m_layout.pitchBandHeight, m_highestNote, m_lowestNote);
    m_melodyVolumeScale = MelodyVolumeScale(m_layout.volumeBandHeight, m_largestMelodyVolume);
    m_sungVolumeScale = SungVolumeScale(m_layout.volumeBandHeight, m_largestSungVolume);
}

void CSingCurvedLine::DrawSample(kvgdi::Graphics& graphics, const Pens& pens, int index, double x, double nextX,
                                 bool live) const {
    const ScoreRecord sample = Record(index);
    const bool hasNext = index + 1 < RecordCount();
    const ScoreRecord next = hasNext ? Record(index + 1) : ScoreRecord{};
    // Only finished views use dashes. A melody note of -1 has no height of its own, and NoteY puts
    // it on the baseline.
    const kvgdi::Pen* pen = (!live && sample.melodyNote == -1) ? pens.dashed : pens.solid;
    auto noteY = [&](long long note) { return NoteY(m_layout, note, m_lowestNote, m_pitchScale); };

    const double melodyY = noteY(sample.melodyNote);
    DrawDot(graphics, pen[Pens::kMelodyPitch], x, melodyY);
    if (hasNext) DrawSegment(graphics, pen[Pens::kMelodyPitch], x, melodyY, nextX, noteY(next.melodyNote));

    // Live curves leave a gap where nothing was sung. Views draw such samples too: a sung note of
    // 0 is not folded, so it falls to the baseline when the lowest note is above 0.
    if (!live || sample.sungNote > 0) {
        const double sungY = noteY(FoldSungNote(sample.sungNote, sample.melodyNote));
        DrawDot(graphics, pen[Pens::kSungPitch], x, sungY);
        if (hasNext && (!live || next.sungNote > 0)) {
            // Live curves join towards this sample's melody note, views towards the next one's.
            const long long towards = live ? sample.melodyNote : next.melodyNote;
            // In a view, folding towards the next melody note ends the segment exactly where the
            // next sample's dot will stand.
            DrawSegment(graphics, pen[Pens::kSungPitch], x, sungY, nextX, noteY(FoldSungNote(next.sungNote, towards)));
        }
    }

    const double melodyVolumeY = VolumeY(m_layout, sample.melodyVolume, m_melodyVolumeScale);
    DrawDot(graphics, pen[Pens::kMelodyVolume], x, melodyVolumeY);
    if (hasNext)
        DrawSegment(graphics, pen[Pens::kMelodyVolume], x, melodyVolumeY, nextX,
                    VolumeY(m_layout, next.melodyVolume, m_melodyVolumeScale));
    const double sungVolumeY = VolumeY(m_layout, sample.sungVolume, m_sungVolumeScale);
    DrawDot(graphics, pen[Pens::kSungVolume], x, sungVolumeY);
    if (hasNext)
        DrawSegment(graphics, pen[Pens::kSungVolume], x, sungVolumeY, nextX,
                    VolumeY(m_layout, next.sungVolume, m_sungVolumeScale));
}

double CSingCurvedLine::ViewX(int index) const {
    // An empty record set makes the column count 0, so at least 1 is used to keep the division
    // valid.
    const int columns = std::max(1, m_layout.columnsPerView);
    // With xStart 200, xRange 600 and 200 columns, the tenth record after the view's start stands
    // at 200 + 10 * 600 / 200 = 230. The product is a double, so spacings below one pixel are not
    // lost.
    return m_layout.xStart + static_cast<double>(index - m_viewStart) * m_layout.xRange / columns;
}

void CSingCurvedLine::DrawCurveView(kvgdi::Graphics& graphics, bool resultVariant) {
    const int end = std::min(m_viewEnd, RecordCount());
    const int first = std::max(0, m_viewStart);
    // The result view scales by all records up to its end, so scrolling past a loud passage does
    // not enlarge what follows. The panel view takes its sung peak from the visible records alone.
    if (resultVariant) ComputeScales(0, 0, end);
    else ComputeScales(first, first, end);
    const Pens pens;
    // Whether a sample has a neighbour depends on the record count, not the view's end, so the
    // last visible sample still gets a segment towards a record beyond the view.
    for (int i = first; i < end; ++i) DrawSample(graphics, pens, i, ViewX(i), ViewX(i + 1), false);
}

// Used for a full live drawing, not for adding samples: the current view is spread by ViewX
// instead of following the pen, and drawn by the rules of finished views. An empty view draws
// neither curves nor stars.
void CSingCurvedLine::PaintLive(kvgdi::Graphics& graphics) {
    const int end = std::min(m_viewEnd, RecordCount());
    const int first = std::max(0, m_viewStart);
    if (first >= end) return;
    ComputeScales(0, 0, end);
    const Pens pens;
    for (int i = first; i < end; ++i) DrawSample(graphics, pens, i, ViewX(i), ViewX(i + 1), false);
    // The stars stand at the end of the sung curves, left edge on the last sample.
    const ScoreRecord last = Record(end - 1);
    const double x = ViewX(end - 1);
    // Folding towards the sample's own melody note puts the star at the height of that sample's
    // dot.
    const double pitchY = NoteY(m_layout, FoldSungNote(last.sungNote, last.melodyNote), m_lowestNote, m_pitchScale);
    const double volumeY = VolumeY(m_layout, last.sungVolume, m_sungVolumeScale);
    const float half = static_cast<float>(m_starHeight) / 2.0f;
    if (m_volumeStar != nullptr)
        graphics.DrawImage(m_volumeStar, static_cast<float>(x), static_cast<float>(volumeY) - half,
                           static_cast<float>(m_starWidth), static_cast<float>(m_starHeight));
    if (m_pitchStar != nullptr)
        graphics.DrawImage(m_pitchStar, static_cast<float>(x), static_cast<float>(pitchY) - half,
                           static_cast<float>(m_starWidth), static_cast<float>(m_starHeight));
}

void CSingCurvedLine::DrawLegend(kvgdi::Graphics& graphics) const {
    const float size = static_cast<float>(m_layout.legendFontSize);
    const kvgdi::Font font(kLegendFamily, size, kvgdi::FontStyleRegular, kvgdi::UnitPixel);
    const float x = static_cast<float>(m_layout.legendX);
    // The volume labels are placed with the pitch band's height too.
    const float pitchMiddle = static_cast<float>(m_layout.pitchBaseline - m_layout.pitchBandHeight / 2);
    const float volumeMiddle = static_cast<float>(m_layout.volumeBaseline - m_layout.pitchBandHeight / 2);
    // Each pair of labels stands one font size above and below its band's middle. A pitch baseline
    // of 360 with a band of 200 has its middle at 260, so 20 pixel labels start at 240 and 280.
    DrawText(graphics, L"原音调曲线:", font, kCurveMelodyPitchColor, x, pitchMiddle - size);
    DrawText(graphics, L"您的音感曲线:", font, kCurveSungPitchColor, x, pitchMiddle + size);
    DrawText(graphics, L"原音量:", font, kCurveMelodyVolumeColor, x, volumeMiddle - size);
    DrawText(graphics, L"您的音量:", font, kCurveSungVolumeColor, x, volumeMiddle + size);
}

void CSingCurvedLine::DrawSongTitle(kvgdi::Graphics& graphics) const {
    std::wstring song, singer;
    GetCurrentSongNames(song, singer);
    const kvgdi::Font font(kLegendFamily, kTitlePixels, kvgdi::FontStyleRegular, kvgdi::UnitPixel);
    // The call above fills both names, but only the song's is shown.
    DrawText(graphics, L"歌曲：" + song, font, kWhite, 50, 45);
}

void CSingCurvedLine::DrawTotal(kvgdi::Graphics& graphics) const {
    const kvgdi::Pen rule(kCurveMelodyPitchColor, kPenWidth);
    // The rule and the texts below it stand at fixed pixel heights; only the rule's length follows
    // the layout.
    graphics.DrawLine(&rule, 0, kTotalRuleY, m_layout.width, kTotalRuleY);
    const kvgdi::Font font(kTotalFamily, kTotalPixels, kvgdi::FontStyleRegular, kvgdi::UnitPixel);
    DrawText(graphics, L"评分结果", font, kWhite, 10, 410);
    DrawText(graphics, L"总分 :" + std::to_wstring(m_summary.Total()), font, kWhite, 10, 430);
}

// Serves the layered redraw. In live mode it adds only the legend, since the live curve exists in
// the memory bitmap.
void CSingCurvedLine::DrawCurve(kvgdi::Graphics* graphics) {
    if (graphics == nullptr) return;
    DrawLegend(*graphics);
    if (m_mode == kCurvePanel) DrawCurveView(*graphics, false);
    else if (m_mode == kCurveResult) DrawCurveView(*graphics, true);
}

void CSingCurvedLine::PaintMemory() {
    // The flag is cleared even without a bitmap; OnSize, which makes the next one, sets it again.
    m_memoryStale = false;
    if (!m_memory.IsValid()) return;
    kvgdi::Graphics graphics(m_memory.GetDC());
    graphics.SetSmoothingMode(kvgdi::SmoothingModeAntiAlias);
    const int width = m_layout.width;
    const int height = m_layout.height;
    if (m_mode == kCurveLive) {
        graphics.Clear(kvgdi::Color(kOpaqueBlack));
        // The whole picture is stretched to the layout here, whereas the result background below
        // is copied at its own scale. The legend and curves come afterwards so that they lie on
        // top.
        if (m_liveBackground != nullptr)
            graphics.DrawImage(m_liveBackground, kvgdi::Rect(0, 0, width, height), 0, 0, m_liveBackgroundWidth,
                               m_liveBackgroundHeight, kvgdi::UnitPixel);
        DrawLegend(graphics);
        PaintLive(graphics);
        DrawSongTitle(graphics);
    } else if (m_mode == kCurveResult) {
        graphics.Clear(kvgdi::Color(kOpaqueBlack));
        if (m_resultBackground != nullptr)
            graphics.DrawImage(m_resultBackground, kvgdi::Rect(0, 0, width, height), 0, 0, width, height,
                               kvgdi::UnitPixel);
        DrawLegend(graphics);
        DrawCurveView(graphics, true);
        DrawTotal(graphics);
    }
}

// ---- window ----

void CSingCurvedLine::OnSize(UINT type, int width, int height) {
    m_memory.Destroy();
    if (width > 0 && height > 0) {
        try {
            m_memory.Create(nullptr, width, height);
        } catch (const WinBitmapDCException&) {
            // No picture at this size: the curve shows nothing until a size that can have one.
        }
    }
    // This discards a result layout and a column count taken from the records, but leaves the pen
    // where it is.
    m_layout = LayoutForWindow(width, height);
    m_memoryStale = true;
    kvwin::Static::OnSize(type, width, height);
}

// Reporting the background as erased avoids a flash before OnPaint copies the finished picture.
BOOL CSingCurvedLine::OnEraseBkgnd(HDC) { return TRUE; }

void CSingCurvedLine::OnPaint() {
    PAINTSTRUCT paint{};
    // BeginPaint and EndPaint must stay paired even when nothing is copied; BeginPaint also clears
    // the update region, without which WM_PAINT would keep coming.
    const HDC dc = ::BeginPaint(GetSafeHwnd(), &paint);
    m_lastPaint = paint.rcPaint;
    // Live samples stay in the memory image between full drawings; the other modes draw afresh.
    if (m_mode != kCurveLive || m_memoryStale) PaintMemory();
    if (dc != nullptr && m_memory.IsValid()) {
        const QImage* image = m_memory.GetImage();
        ::StretchBlt(dc, 0, 0, image->width(), image->height(), m_memory.GetDC(), 0, 0, image->width(),
                     image->height(), SRCCOPY);
    }
    ::EndPaint(GetSafeHwnd(), &paint);
}

LRESULT CSingCurvedLine::OnLayeredRedraw() {
    uikit::PaintIntoParentImage(*this, [this](kvgdi::Graphics& graphics) { DrawCurve(&graphics); });
    return 0;
}

LRESULT CSingCurvedLine::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The message number comes from the kit's profile at run time, so it is compared here before
    // normal dispatch.
    if (message == uikit::GetKitProfile().messages.layeredRedraw) return OnLayeredRedraw();
    return kvwin::Static::WindowProc(message, wParam, lParam);
}
