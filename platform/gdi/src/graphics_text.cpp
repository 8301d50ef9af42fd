// Graphics: drawing and measuring text through the shared layout rules.
#include <cwchar>

#include "kvgdi/graphics.h"
#include "text_layout.h"

namespace kvgdi {
namespace {

// Draws and measures text by turning the arguments into a layout request, having LayOutText
// arrange it, and then drawing or reading the result. Drawing goes through DrawStringAt, which
// needs the painter from Prepare; measuring never asks for it, so it works on a Graphics that has
// none. Text is placed either in a rectangle or at a point, where the area is 0 by 0 and atPoint
// is set. Results come back relative to the layout's origin and are moved to the caller's position
// afterwards.
bool ResolveLength(const wchar_t* text, INT& length) {
    if (text == nullptr) return false;
    // A length of -1 means text ending in a null character, so L"abc" gives 3. Other negative
    // lengths are refused, and 0 is valid and means empty text. A given length is not compared
    // with the text.
    if (length == -1) length = INT(std::wcslen(text));
    return length >= 0;
}

TextLayoutRequest MakeRequest(const wchar_t* text, INT length, const QFont& font, const RectF& area, bool atPoint,
                              const StringFormat* format) {
    // A null format is laid out with the generic default's flags, alignment and trimming.
    const StringFormat& f = format != nullptr ? *format : *StringFormat::GenericDefault();
    TextLayoutRequest request;
    request.text = text;
    request.length = length;
    // The request holds the font's address, not a copy, so the font must outlive the layout call.
    request.font = &font;
    request.area = QSizeF(area.Width, area.Height);
    request.atPoint = atPoint;
    request.flags = f.GetFormatFlags();
    request.alignment = f.GetAlignment();
    request.lineAlignment = f.GetLineAlignment();
    request.trimming = f.GetTrimming();
    return request;
}

}  // namespace

Status Graphics::DrawStringAt(const wchar_t* text, INT length, const Font* font, const RectF& layoutRect, bool atPoint,
                              const StringFormat* format, const Brush* brush) {
    // Arguments are checked before Prepare, so a bad call leaves the shared painter untouched.
    if (!ResolveLength(text, length) || font == nullptr || brush == nullptr) return Fail(InvalidParameter);
    const auto* solid = dynamic_cast<const SolidBrush*>(brush);
    if (solid == nullptr) return Fail(NotImplemented);
    if (!font->IsAvailable()) return Fail(InvalidParameter);
    QPainter* p = Prepare();
    if (p == nullptr) return m_lastStatus;
    // Empty text succeeds without a layout, but only after Prepare, so a missing painter is still
    // reported.
    if (length == 0) return Ok;

    const bool aliased =
        m_textHint == TextRenderingHintSingleBitPerPixel || m_textHint == TextRenderingHintSingleBitPerPixelGridFit;
    // Declared outside the branch because the request below points to it and it must live through
    // the layout. It is a separate copy, so the caller's Font keeps its own strategy.
    QFont aliasedFont;
    if (aliased) {
        aliasedFont = font->GetQFont();
        aliasedFont.setStyleStrategy(QFont::NoAntialias);
    }
    const TextLayoutRequest request =
        MakeRequest(text, length, aliased ? aliasedFont : font->GetQFont(), layoutRect, atPoint, format);
    const LaidOutText& laidOut = LayOutText(request);

    const int flags = format != nullptr ? format->GetFormatFlags() : 0;
    // Text is clipped only to a real box: with width 200 and height 0, or at a point, it is drawn
    // without a clip of its own. Without a format the flags are 0, so a real box does clip.
    const bool clip = !atPoint && layoutRect.Width > 0 && layoutRect.Height > 0 && (flags & StringFormatFlagsNoClip) == 0;
    p->setPen(QColor::fromRgba(solid->GetColorValue().GetValue()));
    if (clip) {
        // This object stays the state owner after the call, so Prepare would not repair a changed
        // clip. Save and restore keep the text's box from limiting later drawing.
        p->save();
        // Intersecting keeps the clip already in force; the box can only narrow it.
        p->setClipRect(QRectF(layoutRect.X, layoutRect.Y, layoutRect.Width, layoutRect.Height), Qt::IntersectClip);
    }
    laidOut.Draw(*p, QPointF(layoutRect.X, layoutRect.Y));
    if (clip) p->restore();
    return Ok;
}

Status Graphics::DrawString(const wchar_t* text, INT length, const Font* font, const RectF& layoutRect,
                            const StringFormat* format, const Brush* brush) {
    return DrawStringAt(text, length, font, layoutRect, false, format, brush);
}

Status Graphics::DrawString(const wchar_t* text, INT length, const Font* font, const PointF& origin,
                            const StringFormat* format, const Brush* brush) {
    // The zero size carries only the position; atPoint tells the layout not to treat it as a box.
    return DrawStringAt(text, length, font, RectF(origin.X, origin.Y, 0, 0), true, format, brush);
}

Status Graphics::DrawString(const wchar_t* text, INT length, const Font* font, const PointF& origin, const Brush* brush) {
    return DrawStringAt(text, length, font, RectF(origin.X, origin.Y, 0, 0), true, nullptr, brush);
}

// Once the arguments pass, all outputs get defined values before the layout runs: an empty box at
// the rectangle's corner and counts of 0. Empty text returns exactly those. The two counts are
// optional, the box is not.
Status Graphics::MeasureString(const wchar_t* text, INT length, const Font* font, const RectF& layoutRect,
                               const StringFormat* format, RectF* boundingBox, INT* codepointsFitted,
                               INT* linesFilled) const {
    if (!ResolveLength(text, length) || font == nullptr || boundingBox == nullptr) return Fail(InvalidParameter);
    if (!font->IsAvailable()) return Fail(InvalidParameter);
    *boundingBox = RectF(layoutRect.X, layoutRect.Y, 0, 0);
    if (codepointsFitted != nullptr) *codepointsFitted = 0;
    if (linesFilled != nullptr) *linesFilled = 0;
    if (length == 0) return Ok;
    const LaidOutText& laidOut = LayOutText(MakeRequest(text, length, font->GetQFont(), layoutRect, false, format));
    const QRectF box = laidOut.Bounds().translated(layoutRect.X, layoutRect.Y);
    // When no line was filled, the box keeps its zero size at the corner instead of taking the
    // layout's bounds.
    if (laidOut.LinesFilled() > 0)
        *boundingBox = RectF(REAL(box.x()), REAL(box.y()), REAL(box.width()), REAL(box.height()));
    if (codepointsFitted != nullptr) *codepointsFitted = laidOut.CodepointsFitted();
    if (linesFilled != nullptr) *linesFilled = laidOut.LinesFilled();
    return Ok;
}

Status Graphics::MeasureString(const wchar_t* text, INT length, const Font* font, const RectF& layoutRect,
                               RectF* boundingBox) const {
    return MeasureString(text, length, font, layoutRect, nullptr, boundingBox);
}

Status Graphics::MeasureString(const wchar_t* text, INT length, const Font* font, const PointF& origin,
                               const StringFormat* format, RectF* boundingBox) const {
    if (!ResolveLength(text, length) || font == nullptr || boundingBox == nullptr) return Fail(InvalidParameter);
    if (!font->IsAvailable()) return Fail(InvalidParameter);
    *boundingBox = RectF(origin.X, origin.Y, 0, 0);
    // Empty text measures as a 0 by 0 box at the origin.
    if (length == 0) return Ok;
    const LaidOutText& laidOut =
        LayOutText(MakeRequest(text, length, font->GetQFont(), RectF(origin.X, origin.Y, 0, 0), true, format));
    const QRectF box = laidOut.Bounds().translated(origin.X, origin.Y);
    if (laidOut.LinesFilled() > 0)
        *boundingBox = RectF(REAL(box.x()), REAL(box.y()), REAL(box.width()), REAL(box.height()));
    return Ok;
}

Status Graphics::MeasureString(const wchar_t* text, INT length, const Font* font, const PointF& origin,
                               RectF* boundingBox) const {
    return MeasureString(text, length, font, origin, nullptr, boundingBox);
}

Status Graphics::MeasureString(const wchar_t* text, INT length, const Font* font, const SizeF& layoutArea,
                               const StringFormat* format, SizeF* size, INT* codepointsFitted, INT* linesFilled) const {
    if (size == nullptr) return Fail(InvalidParameter);
    RectF box;
    const Status status = MeasureString(text, length, font, RectF(0, 0, layoutArea.Width, layoutArea.Height), format,
                                        &box, codepointsFitted, linesFilled);
    // The size is written only on success; after a failure the caller's value is unchanged. The
    // box was measured at (0,0), and its position is dropped.
    if (status == Ok) *size = SizeF(box.Width, box.Height);
    return status;
}

// Adds the rectangles of the format's i-th character range to regions[i]. All ranges are checked
// before a region is changed, so a refused call leaves the regions as they were.
Status Graphics::MeasureCharacterRanges(const wchar_t* text, INT length, const Font* font, const RectF& layoutRect,
                                        const StringFormat* format, INT regionCount, Region* regions) const {
    if (!ResolveLength(text, length) || font == nullptr || format == nullptr || regions == nullptr)
        return Fail(InvalidParameter);
    if (!font->IsAvailable()) return Fail(InvalidParameter);
    const INT rangeCount = format->GetMeasurableCharacterRangeCount();
    // More regions than ranges are allowed; the extra ones are not touched.
    if (regionCount < rangeCount) return Fail(InvalidParameter);
    for (INT i = 0; i < rangeCount; ++i) {
        const CharacterRange& range = format->MeasurableCharacterRange(i);
        // The sum is made in a wider type: a First of 2147483647 plus a Length of 1 would overflow
        // INT and could slip past the check.
        if (range.First < 0 || range.Length < 0 || static_cast<long long>(range.First) + range.Length > length)
            return Fail(InvalidParameter);
    }
    // Old contents must go first, because the rectangles are added to what a region holds. Empty
    // text leaves the regions empty.
    for (INT i = 0; i < rangeCount; ++i) regions[i].MakeEmpty();
    if (length == 0 || rangeCount == 0) return Ok;

    const LaidOutText& laidOut = LayOutText(MakeRequest(text, length, font->GetQFont(), layoutRect, false, format));
    for (INT i = 0; i < rangeCount; ++i) {
        const CharacterRange& range = format->MeasurableCharacterRange(i);
        laidOut.AddRangeRects(range.First, range.Length, QPointF(layoutRect.X, layoutRect.Y), regions[i]);
    }
    return Ok;
}

}  // namespace kvgdi
