// GDI text: DrawText and text extents with the device context's font and colours.
#include <cmath>
#include <cwchar>
#include <string>

#include "gdi_painting.h"
#include "kvgdi/gdi.h"
#include "text_layout.h"

using namespace kvgdi;

namespace {

// "&x" marks a mnemonic (the '&' is not shown) and "&&" shows one '&'.
std::wstring WithoutPrefixes(const wchar_t* text, int length) {
    // "Save && E&xit&" becomes "Save & Exit": a pair leaves its second '&', a single one vanishes,
    // and so does one at the very end.
    std::wstring shown;
    shown.reserve(std::size_t(length));
    for (int i = 0; i < length; ++i) {
        // Stepping onto the next character and copying it unseen keeps the second '&' of a pair
        // from starting a new mark.
        if (text[i] == L'&' && i + 1 < length) ++i;
        else if (text[i] == L'&') continue;
        shown.push_back(text[i]);
    }
    return shown;
}

// Falls back to the font that SelectObject reports for a context without one. The reference points
// into the font object and is valid as long as that object lives.
const QFont& FontOf(HDC dc) {
    HFONT font = dc->SelectedFont();
    if (font == nullptr) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    return font->font;
}


}  // namespace

int DrawText(HDC dc, const wchar_t* text, int length, RECT* rect, UINT format) {
    if (dc == nullptr || text == nullptr || rect == nullptr) return 0;
    // A negative length asks for the text up to its terminator; with a given length no terminator
    // is needed.
    if (length < 0) length = int(std::wcslen(text));
    const std::wstring shown = (format & DT_NOPREFIX) ? std::wstring(text, std::size_t(length)) : WithoutPrefixes(text, length);
    const QFont& font = FontOf(dc);
    const bool measureOnly = (format & DT_CALCRECT) != 0;
    const bool singleLine = (format & DT_SINGLELINE) != 0;

    TextLayoutRequest request;
    // The request points into shown, which therefore has to outlive the layout call.
    request.text = shown.data();
    request.length = int(shown.size());
    request.font = &font;
    request.area = QSizeF(rect->right - rect->left, measureOnly ? 0 : rect->bottom - rect->top);
    request.singleLine = singleLine;
    // Text wraps just when DT_WORDBREAK is set without DT_SINGLELINE.
    request.flags = ((format & DT_WORDBREAK) && !singleLine ? 0 : StringFormatFlagsNoWrap) |
                    ((format & DT_NOCLIP) ? StringFormatFlagsNoClip : 0);
    request.alignment = (format & DT_CENTER) ? StringAlignmentCenter
                        : (format & DT_RIGHT) ? StringAlignmentFar
                                              : StringAlignmentNear;
    // Vertical placement applies to single-line text; otherwise DT_VCENTER and DT_BOTTOM are
    // ignored.
    request.lineAlignment = !singleLine ? StringAlignmentNear
                            : (format & DT_VCENTER) ? StringAlignmentCenter
                            : (format & DT_BOTTOM) ? StringAlignmentFar
                                                   : StringAlignmentNear;
    request.trimming = (format & DT_WORD_ELLIPSIS) ? StringTrimmingEllipsisWord
                       : (format & DT_END_ELLIPSIS) ? StringTrimmingEllipsisCharacter
                                                    : StringTrimmingNone;
    // Removing prefixes can empty the text, as with a lone "&". The rectangle stays as it was,
    // even with DT_CALCRECT.
    if (request.length == 0) return 0;
    const LaidOutText& laidOut = LayOutText(request);
    const QRectF box = laidOut.Bounds();
    const int height = int(std::ceil(box.height()));

    if (measureOnly) {
        // The left and top edges stay, and a fraction rounds up so the text fits: a width of 40.2
        // gives 41.
        rect->right = rect->left + LONG(std::ceil(box.width()));
        rect->bottom = rect->top + height;
        return height;
    }

    // Opened after the measuring branch, so DT_CALCRECT also works on a context with no bitmap to
    // paint on.
    GdiPainting painting(dc);
    if (!painting) return 0;
    const QPointF anchor(rect->left, rect->top);
    // Intersecting keeps a clip that came with a borrowed painter in force. The corner is reduced
    // by 1 because QRect includes its last pixel.
    if ((format & DT_NOCLIP) == 0)
        painting->setClipRect(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)),
                              painting->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    // Fills behind the text's own box, not the whole rectangle, and has to precede the text.
    if (dc->backgroundMode == OPAQUE) painting->fillRect(box.translated(anchor), OpaqueColor(dc->backgroundColor));
    painting->setPen(OpaqueColor(dc->textColor));
    laidOut.Draw(*painting, anchor);
    // For centred or bottom text the result runs from the rectangle's top to the text's lower
    // edge: a 20 px line centred in 40 px returns 30, not 20.
    const bool placedLow = singleLine && (format & (DT_VCENTER | DT_BOTTOM)) != 0;
    return placedLow ? int(std::ceil(box.bottom())) : height;
}

// Unlike DrawText, this refuses a negative length and measures '&' as an ordinary character.
BOOL GetTextExtentPoint32(HDC dc, const wchar_t* text, int length, SIZE* size) {
    if (dc == nullptr || text == nullptr || size == nullptr || length < 0) return 0;
    // Cleared first, so empty text succeeds with a size of 0 x 0.
    size->cx = size->cy = 0;
    if (length == 0) return 1;
    TextLayoutRequest request;
    request.text = text;
    request.length = length;
    request.font = &FontOf(dc);
    request.atPoint = true;
    request.singleLine = true;
    const QRectF box = LayOutText(request).Bounds();
    size->cx = LONG(std::ceil(box.width()));
    size->cy = LONG(std::ceil(box.height()));
    return 1;
}
