// The karaoke line renderer: the two-band cache, its outlined text, and the wipe measured
// from where each character of the line lies.
#include "karvo/lyric/raner_lyric.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "karvo/lyric/utf16_units.h"
#include "kvgdi/brush.h"
#include "kvgdi/region.h"

namespace {

// The outline is the text drawn 25 times around its place, up to this far each way.
constexpr int kOutlineReach = 2;

}  // namespace

// The source size is passed in pixels and no target size is given, so the piece is copied unscaled
// with its corner at x, y.
void GraphicsLyricCanvas::DrawBand(kvgdi::Bitmap& bands, const kvgdi::Rect& source, int x, int y) {
    m_graphics.DrawImage(&bands, x, y, source.X, source.Y, source.Width, source.Height, kvgdi::UnitPixel);
}

void GraphicsLyricCanvas::ClearRect(const kvgdi::Rect& rect) {
    // Clear fills the whole clip, so the clip is what keeps the black inside the rectangle.
    m_graphics.SetClip(rect);
    m_graphics.Clear(kvgdi::Color(0xFF000000));
}

CRanerLyric::CRanerLyric(uint8_t outlineAlpha) : m_outlineAlpha(outlineAlpha), m_format(0, 0) {
    m_format.SetAlignment(kvgdi::StringAlignmentNear);
    m_format.SetLineAlignment(kvgdi::StringAlignmentCenter);
}

CRanerLyric::~CRanerLyric() = default;

void CRanerLyric::SetRect(const kvgdi::Rect& rect) {
    // The bands are painted from their own origin, so a mere move keeps them. Only another size
    // makes the bitmap and the measured places useless.
    if (rect.Width != m_rect.Width || rect.Height != m_rect.Height) DropCache();
    m_rect = rect;
}

void CRanerLyric::SetSingColors(LyricArgb fill, LyricArgb outline) {
    m_singFill = fill;
    m_singOutline = outline;
}

void CRanerLyric::SetSangColors(LyricArgb fill, LyricArgb outline) {
    m_sangFill = fill;
    m_sangOutline = outline;
}

void CRanerLyric::SetAlign(kvgdi::StringAlignment alignment) { m_format.SetAlignment(alignment); }

void CRanerLyric::DropCache() {
    m_bands.reset();
    m_cachedText.clear();
    m_cachedUnits = 0;
    m_spans.clear();
}

void CRanerLyric::Clear(LyricCanvas& canvas) {
    DropCache();
    canvas.ClearRect(m_rect);
}

// Lays the whole unsung band on the canvas, then covers it from the left with the sung band as far
// as the wipe reaches. Painting and measuring happen only when the text or the bitmap is new;
// other frames just copy. sungChars and currentLength count UTF-16 units, as
// CLyricTrack::GetProgress returns them.
void CRanerLyric::Draw(LyricCanvas& canvas, std::wstring_view text, int sungChars, int currentLength, float fraction) {
    if (!m_font || m_rect.IsEmptyArea()) return;
    const int width = m_rect.Width;
    const int height = m_rect.Height;
    if (!m_bands) {
        // One bitmap holds both bands, the unsung above the sung: a row of 600 by 40 gets a bitmap
        // of 600 by 80, with the sung band starting at y = 40.
        m_bands = std::make_unique<kvgdi::Bitmap>(width, height * 2, kvgdi::PixelFormat32bppARGB);
        if (m_bands->GetLastStatus() != kvgdi::Ok || m_bands->GetQImage().isNull()) {
            // Without the reset, the next Draw would take the failed bitmap for a usable one
            // instead of trying again.
            m_bands.reset();
            return;
        }
        // A new bitmap holds no text yet. Emptying the cached text makes the comparison below
        // differ for every text that is not empty, which brings on the repaint.
        m_cachedText.clear();
        m_cachedUnits = 0;
        m_spans.clear();
    }
    if (text != m_cachedText) {
        m_cachedText.assign(text);
        m_cachedUnits = Utf16Length(m_cachedText);
        Repaint();
    }

    canvas.DrawBand(*m_bands, kvgdi::Rect(0, 0, width, height), m_rect.X, m_rect.Y);
    // With every unit sung the full width is copied, without relying on measured places.
    if (sungChars >= m_cachedUnits) {
        canvas.DrawBand(*m_bands, kvgdi::Rect(0, height, width, height), m_rect.X, m_rect.Y);
    } else if (sungChars > 0 || fraction > 0) {
        const int wipe = WipeEnd(sungChars, currentLength, fraction);
        if (wipe > 0) canvas.DrawBand(*m_bands, kvgdi::Rect(0, height, wipe, height), m_rect.X, m_rect.Y);
    }
}

// Needs m_bands and m_cachedText set. Both bands use the same layout one height apart, so each
// glyph lies at the same x in both and the wipe's edge can cut through a letter without a visible
// jump.
void CRanerLyric::Repaint() {
    kvgdi::Graphics graphics(m_bands.get());
    // Fully transparent, so that what lies behind the row shows between the letters.
    graphics.Clear(kvgdi::Color(0x00000000));
    graphics.SetTextRenderingHint(kvgdi::TextRenderingHintAntiAliasGridFit);
    const auto width = static_cast<kvgdi::REAL>(m_rect.Width);
    const auto height = static_cast<kvgdi::REAL>(m_rect.Height);
    DrawOutlined(graphics, kvgdi::RectF(0, 0, width, height), m_singFill, m_singOutline);
    DrawOutlined(graphics, kvgdi::RectF(0, height, width, height), m_sangFill, m_sangOutline);
    // Measured on the same Graphics, so the text rendering hint is the one the glyphs were drawn
    // with.
    MeasureCharacters(graphics);
}

void CRanerLyric::DrawOutlined(kvgdi::Graphics& graphics, const kvgdi::RectF& band, LyricArgb fill, LyricArgb outline) {
    const auto length = static_cast<kvgdi::INT>(m_cachedText.size());
    // The outline's own alpha is replaced by m_outlineAlpha: alpha 0x20 with the colour 0xFF0000FF
    // gives 0x200000FF. With a translucent brush the overlapping passes add up, so the outline is
    // densest close to the letter and fades outward.
    const kvgdi::SolidBrush outlineBrush(kvgdi::Color((LyricArgb{m_outlineAlpha} << 24) | (outline & 0x00FFFFFF)));
    for (int dx = -kOutlineReach; dx <= kOutlineReach; ++dx) {
        for (int dy = -kOutlineReach; dy <= kOutlineReach; ++dy) {
            const kvgdi::RectF moved(band.X + static_cast<kvgdi::REAL>(dx), band.Y + static_cast<kvgdi::REAL>(dy), band.Width,
                                     band.Height);
            graphics.DrawString(m_cachedText.c_str(), length, m_font, moved, &m_format, &outlineBrush);
        }
    }
    // The fill comes last because the outline passes also cover the inside of the letters.
    const kvgdi::SolidBrush fillBrush{kvgdi::Color(fill)};
    graphics.DrawString(m_cachedText.c_str(), length, m_font, band, &m_format, &fillBrush);
}

// Where every character lies in the upper band, so that a frame finds the wipe of any
// range without measuring (the ranges change with every syllable).
void CRanerLyric::MeasureCharacters(kvgdi::Graphics& graphics) {
    const auto length = static_cast<int>(m_cachedText.size());
    // Every character starts as not visible, so an early return below leaves a full-length table
    // whose unmeasured entries WipeEnd passes over.
    m_spans.assign(static_cast<size_t>(length), CharacterSpan{});
    const kvgdi::RectF layout(0, 0, static_cast<kvgdi::REAL>(m_rect.Width), static_cast<kvgdi::REAL>(m_rect.Height));
    kvgdi::StringFormat format(&m_format);
    // Only the characters on the lines the row shows can lie anywhere: a line of text
    // far longer than a row costs no more than the row holds.
    kvgdi::RectF box;
    int shown = 0;
    if (graphics.MeasureString(m_cachedText.c_str(), length, m_font, layout, &format, &box, &shown) != kvgdi::Ok) return;
    std::array<kvgdi::CharacterRange, kvgdi::StringFormat::kMaxCharacterRanges> ranges;
    std::array<kvgdi::Region, kvgdi::StringFormat::kMaxCharacterRanges> regions;
    // One call measures at most kMaxCharacterRanges ranges, so the characters go in batches. With
    // a limit of 32, 70 shown characters would take batches of 32, 32 and 6.
    for (int first = 0; first < shown; first += static_cast<int>(ranges.size())) {
        const int count = std::min(shown - first, static_cast<int>(ranges.size()));
        for (int i = 0; i < count; ++i) ranges[static_cast<size_t>(i)] = kvgdi::CharacterRange(first + i, 1);
        format.SetMeasurableCharacterRanges(count, ranges.data());
        if (graphics.MeasureCharacterRanges(m_cachedText.c_str(), length, m_font, layout, &format, count, regions.data()) !=
            kvgdi::Ok)
            return;
        for (int i = 0; i < count; ++i) {
            CharacterSpan& span = m_spans[static_cast<size_t>(first + i)];
            for (const QRectF& rect : regions[static_cast<size_t>(i)].Rects()) {
                const auto left = static_cast<float>(rect.left());
                const auto right = static_cast<float>(rect.right());
                // A region can consist of several rectangles, and the span is their common extent.
                // The visible flag also marks the first rectangle, whose edges must be taken as
                // they are, not compared with the initial values.
                span.left = span.visible ? std::min(span.left, left) : left;
                span.right = span.visible ? std::max(span.right, right) : right;
                span.visible = true;
            }
        }
    }
}

// Turns the progress into an x inside the band. With characters 10 pixels wide starting at x =
// 100, 2 units sung, a current length of 3 and a fraction of 0.5, the range covers characters 2 to
// 4, or x 120 to 150, and the wipe ends at 135.
int CRanerLyric::WipeEnd(int sungChars, int currentLength, float fraction) const {
    const std::wstring_view text(m_cachedText);
    const size_t first = WideIndexOfUtf16(text, sungChars);
    // The index is that of the range's last unit, plus one, so a character of two units at the end
    // is taken whole. The min is needed when the units run past the text, where the index is
    // already text.size().
    const size_t end = currentLength > 0 ? std::min(WideIndexOfUtf16(text, sungChars + currentLength - 1) + 1, text.size())
                                         : first;
    // The bounds of the range, as a measurement of it would give them.
    float left = 0;
    float right = 0;
    bool found = false;
    for (size_t i = first; i < end && i < m_spans.size(); ++i) {
        const CharacterSpan& span = m_spans[i];
        if (!span.visible) continue;
        left = found ? std::min(left, span.left) : span.left;
        right = found ? std::max(right, span.right) : span.right;
        found = true;
    }
    if (!found) {
        // An empty syllable: the wipe stands at its place rather than falling back to
        // the line's left edge.
        if (first < m_spans.size() && m_spans[first].visible)
            left = right = m_spans[first].left;
        else if (first > 0 && first - 1 < m_spans.size() && m_spans[first - 1].visible)
            left = right = m_spans[first - 1].right;
    }
    // std::clamp would hand a NaN through, so it is caught first and counts as nothing sung.
    const float part = std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f);
    const float edge = left + (right - left) * part;
    // Written as a negation so that a NaN edge also gives 0, like an edge at or left of the row's
    // start.
    if (!(edge > 0)) return 0;
    // Capped at the row's width, so the source rectangle never reaches past the band.
    return static_cast<int>(std::min(edge, static_cast<float>(m_rect.Width)));
}
