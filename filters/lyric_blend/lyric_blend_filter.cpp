// The lyric blend filter: its property interface, the connection rules and layout, and
// the drawing of each frame.
#include "lyric_blend_filter.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <cmath>
#include <limits>

#include "frame_lyric_canvas.h"

using karvo::media::AutoLock;
using karvo::media::FrameView;
using karvo::media::MediaType;
using karvo::media::RgbLayout;
using karvo::media::RgbLayoutOf;

namespace {

// Draws song titles, beat marks and two lyric rows onto 24-bit frames in place. The setters store
// what to draw; completing the input connection runs Layout, which fixes the rectangles for the
// frame size. Each sample then goes through Transform, which first brings the lyric and title
// times up to date and then hands a view of the buffer to DrawFrame. Row heights and the beat
// picture's position are worked out in Layout alone, so a font or picture set after connecting is
// drawn within the old geometry.
constexpr kvgdi::REAL kDefaultFontPixels = 30.0f;
constexpr int kDefaultRowHeight = 50;
constexpr float kRowHeightPerLine = 1.2f;
constexpr int kBeatImageLeft = 10;
// REFERENCE_TIME counts 100 ns steps. The constant has that 64-bit type so that products with int
// milliseconds are 64-bit too: 1000000 ms times 10000 would not fit in an int.
constexpr REFERENCE_TIME kUnitsPerMs = 10000;

// "宋体" at 30 pixels, or the sans-serif family Qt resolves when it is not installed.
// None without a Qt application: fonts cannot be made then, and no text is drawn.
std::shared_ptr<const kvgdi::Font> MakeDefaultFont() {
    if (!qGuiApp) return nullptr;
    auto font = std::make_shared<kvgdi::Font>(L"宋体", kDefaultFontPixels, kvgdi::FontStyleRegular, kvgdi::UnitPixel);
    if (font->IsAvailable()) return font;
    QFont sans;
    sans.setStyleHint(QFont::SansSerif);
    const std::wstring family = QFontInfo(sans).family().toStdWString();
    return std::make_shared<kvgdi::Font>(family.c_str(), kDefaultFontPixels, kvgdi::FontStyleRegular, kvgdi::UnitPixel);
}

// Lyric time (ms x 1024) of a stream time (100 ns) as the filter has always worked it
// out: in double precision, truncated; times past the 32-bit range stay past every line.
int LyricTimeOfStreamTime(REFERENCE_TIME streamTime) {
    // For example 2500000 units are 250 ms, which gives 256000.
    const double value = std::trunc(static_cast<double>(streamTime) / static_cast<double>(kUnitsPerMs) * 1024.0);
    if (value < static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (value > static_cast<double>(std::numeric_limits<uint32_t>::max())) return -1;   // 0xFFFFFFFF
    // From 2097152 ms (about 35 minutes) the value passes the int range and comes back negative
    // with the same 32 bits. Going through int64_t keeps negative times defined, as converting a
    // negative double straight to unsigned is not.
    return static_cast<int>(static_cast<uint32_t>(static_cast<int64_t>(value)));
}

kvgdi::Rect RectFromEdges(int left, int top, int right, int bottom) { return kvgdi::Rect(left, top, right - left, bottom - top); }

}  // namespace

CLyricBlendFilter::CLyricBlendFilter(IUnknown* outer, HRESULT* hr)
    : TransformInPlaceFilter(L"Karvona Lyric Blend Filter", outer, CLSID_LyricBlendFilter) {
    for (CRanerLyric& title : m_titles) {
        title.SetSingColors(0xFFFFFFFF, 0xF00000FF);
        title.SetSangColors(0xFFFF00FF, 0xFFFFFFFF);
        title.SetAlign(kvgdi::StringAlignmentCenter);
    }
    // Starting places for a 640 by 480 frame, with rows of the default 50 pixels; Layout replaces
    // them once the input is connected.
    m_titles[0].SetRect(RectFromEdges(0, 100, 640, 200));
    m_rowRenderers[0].SetRect(RectFromEdges(0, 380, 640, 430));
    m_rowRenderers[1].SetRect(RectFromEdges(0, 430, 640, 480));
    // Layout moves the rectangles but leaves the alignment alone, so it is set once here: the
    // lower row ends at the right edge.
    m_rowRenderers[1].SetAlign(kvgdi::StringAlignmentFar);
    m_defaultFont = MakeDefaultFont();
    m_layoutFont = m_defaultFont;
    if (m_defaultFont && m_defaultFont->IsAvailable()) {
        m_rendererFont = m_defaultFont;
        SetRendererFont(m_rendererFont.get());
    }
    if (hr) *hr = S_OK;
}

CLyricBlendFilter::~CLyricBlendFilter() = default;

HRESULT CLyricBlendFilter::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    // The cast picks the ILyricOverlay2 base, whose address within the object differs from that of
    // the filter base.
    if (iid == IID_ILyricOverlay2) return kvcom::GetInterface(static_cast<ILyricOverlay2*>(this), object);
    return TransformInPlaceFilter::NonDelegatingQueryInterface(iid, object);
}

// ---- ILyricOverlay2 ----

HRESULT CLyricBlendFilter::SetTimeCallback(int (*timeSource)()) {
    // A null source is refused and the earlier one stays, so once a source is set it can be
    // replaced but not taken away.
    if (!timeSource) return S_FALSE;
    AutoLock lock(ReceiveLock());
    m_timeSource = timeSource;
    return S_OK;
}

HRESULT CLyricBlendFilter::SetBeatImage(const QImage* image) {
    // A shared copy: the caller's picture may go while ours stays valid.
    QImage premultiplied;
    // Converting happens before the lock is taken, so a frame waits only for the move. A null
    // pointer or null picture leaves this one null, which removes the beat marks.
    if (image && !image->isNull())
        premultiplied = image->format() == QImage::Format_ARGB32_Premultiplied
                            ? *image
                            : image->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    AutoLock lock(ReceiveLock());
    m_beatImage = std::move(premultiplied);
    return S_OK;
}

HRESULT CLyricBlendFilter::SetFont(const QFont* font) {
    if (!font) return S_FALSE;
    auto given = std::make_shared<const kvgdi::Font>(*font);
    AutoLock lock(ReceiveLock());
    // Set even when the font is not available: Layout then sizes the rows by the requested font
    // while the renderers go on drawing with the last usable one, and the caller gets S_FALSE.
    m_layoutFont = given;
    if (!given->IsAvailable()) return S_FALSE;
    m_rendererFont = given;
    SetRendererFont(given.get());
    return S_OK;
}

// Takes no lock itself, so outside the constructor the caller must hold the receive lock. The
// caller also keeps the font in m_rendererFont, as only a raw pointer is passed on here.
void CLyricBlendFilter::SetRendererFont(const kvgdi::Font* font) {
    for (CRanerLyric& title : m_titles) title.SetFont(font);
    for (CRanerLyric& row : m_rowRenderers) row.SetFont(font);
}

HRESULT CLyricBlendFilter::SetTitle(const wchar_t* songName, const wchar_t* singerName) {
    std::wstring song = songName ? songName : L"";
    std::wstring singer = singerName ? singerName : L"";
    AutoLock lock(ReceiveLock());
    m_songName = std::move(song);
    m_singerName = std::move(singer);
    return S_OK;
}

HRESULT CLyricBlendFilter::SetTitleTime(int startMs, int endMs) {
    // Equal times are accepted and give an empty window, which hides the title.
    if (endMs < startMs) return E_INVALIDARG;
    AutoLock lock(ReceiveLock());
    m_titleStartMs = startMs;
    m_titleEndMs = endMs;
    return S_OK;
}

HRESULT CLyricBlendFilter::AddLyrics(ILyrics* part) {
    CLyrics copy(part);   // copied outside the lock: a frame waits only for the append
    AutoLock lock(ReceiveLock());
    // Parts pile up until ClearLyrics; a null part adds nothing and still reports S_OK.
    if (part) m_lyrics.Parts.push_back(std::move(copy));
    return S_OK;
}

HRESULT CLyricBlendFilter::ClearLyrics() {
    AutoLock lock(ReceiveLock());
    m_lyrics.Clear();
    return S_OK;
}

HRESULT CLyricBlendFilter::SetLyricColor(const wchar_t* name, ILyricColor* color) {
    AutoLock lock(ReceiveLock());
    m_lyrics.SetColor(color, name ? name : L"");
    // Callers have never looked at the result, which was never S_OK.
    return E_NOTIMPL;
}

HRESULT CLyricBlendFilter::ClearLyricColors() {
    AutoLock lock(ReceiveLock());
    m_lyrics.ClearColors();
    return S_OK;
}

// ---- connection ----

HRESULT CLyricBlendFilter::CheckInputType(const MediaType* type) {
    if (!type) return E_POINTER;
    // A wrong kind of type gives E_INVALIDARG before the format block is read, so E_UNEXPECTED
    // below means the right kind with an unreadable block.
    if (!(type->formattype == FORMAT_VideoInfo) || !(type->majortype == MEDIATYPE_Video) ||
        !(type->subtype == MEDIASUBTYPE_RGB24))
        return E_INVALIDARG;
    const std::optional<karvo::media::VideoInfoHeader> header = type->VideoInfo();
    if (!header) return E_UNEXPECTED;
    // The subtype and the header are separate claims: a type may say RGB24 while its header says
    // 32 bits.
    if (header->bmiHeader.biBitCount != 24) return E_INVALIDARG;
    // The frames are drawn into by this layout; one that does not add up is refused.
    return RgbLayoutOf(*type) ? S_OK : E_INVALIDARG;
}

HRESULT CLyricBlendFilter::SetMediaType(PIN_DIRECTION direction, const MediaType* type) {
    if (!type) return E_POINTER;
    if (!type->HasFormat()) return E_UNEXPECTED;
    return TransformInPlaceFilter::SetMediaType(direction, type);
}

HRESULT CLyricBlendFilter::CompleteConnect(PIN_DIRECTION direction, IPin* receivePin) {
    const HRESULT hr = TransformInPlaceFilter::CompleteConnect(direction, receivePin);
    // The layout depends on the input type alone, so connecting the output needs no work here.
    if (FAILED(hr) || direction == PINDIR_OUTPUT) return hr;
    return Layout();
}

HRESULT CLyricBlendFilter::Layout() {
    karvo::media::TransformInPlaceInputPin* input = InputPin();
    if (!input || !input->IsConnected()) return E_FAIL;
    const MediaType& type = input->CurrentMediaType();
    if (!(type.formattype == FORMAT_VideoInfo)) return E_FAIL;
    const std::optional<RgbLayout> layout = RgbLayoutOf(type);
    if (!layout) return E_FAIL;

    AutoLock lock(ReceiveLock());
    // A width other than 0 is what lets Transform start drawing.
    m_frameLayout = *layout;
    const int width = layout->width;
    const int height = layout->height;
    m_frameWidth = width;
    m_frameHeight = height;
    int rowHeight = kDefaultRowHeight;
    // Without any font the default of 50 stays. Otherwise a line height of 36 gives 43.2, cut to
    // 43.
    if (const kvgdi::Font* font = m_layoutFont ? m_layoutFont.get() : m_defaultFont.get())
        rowHeight = static_cast<int>(font->GetHeight(96.0f) * kRowHeightPerLine);
    // With height 480 and rows of 43, the titles cover 197 to 240 and 240 to 283, and the rows 394
    // to 437 and 437 to 480.
    const int middle = height / 2;
    m_titles[0].SetRect(RectFromEdges(0, middle - rowHeight, width, middle));
    m_titles[1].SetRect(RectFromEdges(0, middle, width, middle + rowHeight));
    m_rowRenderers[1].SetRect(RectFromEdges(0, height - rowHeight, width, height));
    m_rowRenderers[0].SetRect(RectFromEdges(0, height - 2 * rowHeight, width, height - rowHeight));
    // The picture stands on the upper row: a row top of 394 and a height of 20 give 374.
    if (!m_beatImage.isNull()) m_beatImageTop = m_rowRenderers[0].GetRect().Y - m_beatImage.height();
    return S_OK;
}

HRESULT CLyricBlendFilter::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    {
        // The inner scope drops the lock before the base class is called.
        AutoLock lock(ReceiveLock());
        m_segmentStart = start;
    }
    return TransformInPlaceFilter::NewSegment(start, stop, rate);
}

// ---- frames ----

HRESULT CLyricBlendFilter::Transform(IMediaSample* sample) {
    // No lock is taken here although guarded members are read, so the receive lock must already be
    // held by the caller.
    if (!sample) return E_POINTER;
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    const bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
    UpdateLyricTime(timed, start);

    uint8_t* bits = nullptr;
    // The times were updated above, so even a frame that cannot be drawn moves them on.
    if (FAILED(sample->GetPointer(&bits)) || !bits || m_frameLayout.width == 0) return S_OK;
    const std::optional<FrameView> frame = FrameView::Of(bits, static_cast<size_t>(sample->GetSize()), m_frameLayout);
    if (frame) DrawFrame(*frame);
    return S_OK;
}

// A sample without a time is drawn at the last frame's times.
void CLyricBlendFilter::UpdateLyricTime(bool timed, REFERENCE_TIME start) {
    // A time source answers in lyric units and drives the rows alone; the title then follows the
    // sample's own start. Without one, both use the sample time plus the segment start: 0.25 s
    // into a segment starting at 60 s gives 60250 ms, or 61696000 lyric units.
    if (m_timeSource) {
        m_lyricTime = m_timeSource();
        if (timed) m_titleTime = start;
    } else if (timed) {
        m_titleTime = start + m_segmentStart;
        m_lyricTime = LyricTimeOfStreamTime(m_titleTime);
    }
}

void CLyricBlendFilter::DrawFrame(const FrameView& frame) {
    FrameLyricCanvas canvas(frame);
    // The end is excluded: with a window of 0 to 1000 ms, time 9999999 still shows the title and
    // 10000000 does not.
    if (m_titleTime >= m_titleStartMs * kUnitsPerMs && m_titleTime < m_titleEndMs * kUnitsPerMs) {
        if (!m_songName.empty()) m_titles[0].Draw(canvas, m_songName, 0, 0, 0.0f);
        if (!m_singerName.empty()) m_titles[1].Draw(canvas, m_singerName, 0, 0, 0.0f);
    }

    for (size_t part = 0; part < 2 && part < m_lyrics.Parts.size(); ++part) {
        const CPlayCount* beat = m_lyrics.Parts[part].FindBeat(m_lyricTime);
        if (!beat || beat->BeatCount < 1 || beat->BeatCount > 4 || m_beatImage.isNull()) continue;
        // Multiplying before dividing loses less to rounding: a width of 82 with 3 beats gives 61,
        // while 82 / 4 * 3 would give 60.
        const QRect quarters(0, 0, m_beatImage.width() * beat->BeatCount / 4, m_beatImage.height());
        karvo::media::BlendPremultiplied(frame, QPoint(kBeatImageLeft, m_beatImageTop), m_beatImage, quarters);
    }

    for (int row = 0; row < 2; ++row) {
        LyricLine& line = m_rows[static_cast<size_t>(row)];
        // The second call is a fallback, made only when the first finds nothing for this row.
        if (!m_lyrics.GetRow(0, m_lyricTime, row, line)) m_lyrics.GetRow(1, m_lyricTime, row, line);
        if (!line.Active) continue;
        CRanerLyric& renderer = m_rowRenderers[static_cast<size_t>(row)];
        // Each line brings its own colours, so they are set again for every row drawn.
        renderer.SetSingColors(line.ClrsingIn, line.ClrsingBor);
        renderer.SetSangColors(line.ClrsangIn, line.ClrsangBor);
        renderer.Draw(canvas, line.Text, line.SungChars, line.CurLength, line.Fraction);
    }
}
