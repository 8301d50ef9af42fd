/*
 * Draws a line edit's background picture, text, selection and caret into its parent page's image,
 * while the edit window underneath keeps the text, the selection and the input. The kit's redraw
 * message draws unconditionally; WM_PAINT draws only when the paint gate finds the look from
 * CurrentLook changed. Both paths end in DrawSkin. A timer that runs from gaining focus to losing
 * it blinks the caret. CNumMapEdit changes only how focus and typed characters are handled and
 * leaves drawing to its base.
 */
#include "uikit/alpha_edit.h"

#include "karvo/tick_count.h"
#include "kvgdi/graphics.h"
#include "kvgdi/region.h"
#include "kvwin/input.h"
#include "kvwin/styles.h"
#include "kvwin/paint.h"
#include "kvwin/window_api.h"
#include "uikit/kit_context.h"
#include "uikit/kit_utilities.h"

namespace {

constexpr kvgdi::REAL kTextPixels = 16.875f;
constexpr kvgdi::REAL kCaretWidth = 2.0f;

kvgdi::RectF ClientRectF(const kvwin::Wnd& window) {
    RECT client{};
    window.GetClientRect(&client);
    return kvgdi::RectF(kvgdi::REAL(client.left), kvgdi::REAL(client.top), kvgdi::REAL(client.right - client.left),
                        kvgdi::REAL(client.bottom - client.top));
}

}  // namespace

const kvwin::MessageEntry<CAlphaEdit> CAlphaEdit::kMessages[] = {
    {WM_SETFOCUS, &CAlphaEdit::OnSetFocusMessage},  {WM_KILLFOCUS, &CAlphaEdit::OnKillFocusMessage},
    {WM_TIMER, &CAlphaEdit::OnTimerMessage},        {WM_KEYUP, &CAlphaEdit::OnKeyUpMessage},
    {WM_PAINT, &CAlphaEdit::OnPaintMessage},        {WM_SETFONT, &CAlphaEdit::OnSetFontMessage},
};

CAlphaEdit::CAlphaEdit()
    : m_font(std::make_unique<kvgdi::Font>(uikit::GetApplicationFontName().c_str(), kTextPixels,
                                           kvgdi::FontStyleRegular, kvgdi::UnitPixel)) {
    m_format.SetLineAlignment(kvgdi::StringAlignmentCenter);
    m_format.SetFormatFlags(kvgdi::StringFormatFlagsLineLimit);
}

// The window must go while this part of the object still exists; in a later destructor, messages
// sent during destruction would no longer reach this class's WindowProc.
CAlphaEdit::~CAlphaEdit() { DestroyWindow(); }

LRESULT CAlphaEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The message number comes from the kit profile at run time, so it is compared here instead of
    // being listed in kMessages.
    if (message == uikit::GetKitProfile().messages.layeredRedraw) {
        RedrawIntoPage();
        return 0;
    }
    return kvwin::RouteMessage<kvwin::Edit>(this, kMessages, message, wParam, lParam);
}

// A password is masked with one character per stored character, so the length is unchanged and the
// indices from GetSel fit the drawn text too.
std::wstring CAlphaEdit::DrawnText() const {
    std::wstring text = GetWindowText();
    if ((GetStyle() & ES_PASSWORD) != 0) text.assign(text.size(), GetPasswordChar());
    return text;
}

int CAlphaEdit::CaretIndex() const {
    // Without a selection the insertion point is its place; with one, the caret stands
    // where the line edit shows it.
    int start = 0;
    int end = 0;
    GetSel(start, end);
    POINT caret{};
    // GetSel does not tell at which end of a selection the caret stands, so its screen position
    // decides. Without focus or a caret position the selection's end is used.
    if (start == end || ::GetFocus() != GetSafeHwnd() || !::GetCaretPos(&caret)) return end;
    return CharFromPos(caret);
}

void CAlphaEdit::DrawSkin(kvgdi::Graphics& graphics) {
    RECT client{};
    GetClientRect(&client);
    DrawImageNinePatch(m_background, &graphics, m_marginX, m_marginY, client.left, client.top, client.right - client.left,
                       client.bottom - client.top);
    DrawText(graphics);
    if (::GetFocus() == GetSafeHwnd()) DrawCaret(graphics);
}

void CAlphaEdit::DrawText(kvgdi::Graphics& graphics) { DrawTextFrom(graphics, DrawnText(), 0); }

// The offset is the number of the edit's characters in front of this piece of text; it moves the
// selection into the piece's own indices. With offset 3, a piece of 4 characters and selection 2
// to 5, start becomes 0 and end 2, so the first two characters are highlighted. A selection wholly
// outside the piece collapses to an empty range.
void CAlphaEdit::DrawTextFrom(kvgdi::Graphics& graphics, const std::wstring& text, int offset) {
    if (text.empty()) return;
    int start = 0;
    int end = 0;
    GetSel(start, end);
    const int length = int(text.size());
    start = std::clamp(start - offset, 0, length);
    end = std::clamp(end - offset, start, length);
    const kvgdi::RectF client = ClientRectF(*this);
    // Measuring works on a copy, so the character ranges do not stay behind in the format used for
    // drawing.
    kvgdi::StringFormat measuring(&m_format);
    const kvgdi::CharacterRange ranges[] = {{0, start}, {start, end - start}, {end, length - end}};
    measuring.SetMeasurableCharacterRanges(3, ranges);
    kvgdi::Region regions[3];
    if (end > start &&
        graphics.MeasureCharacterRanges(text.c_str(), length, m_font.get(), client, &measuring, 3, regions) == kvgdi::Ok) {
        // The highlight is filled before the string is drawn, or it would cover the selected
        // characters.
        graphics.FillRegion(&m_selectionBrush, &regions[1]);
    }
    graphics.DrawString(text.c_str(), length, m_font.get(), client, &m_format, &m_textBrush);
}

void CAlphaEdit::DrawCaret(kvgdi::Graphics& graphics) {
    if (!m_caretShown) return;
    // A negative index would become a huge size and select the whole text, hence the floor of 0;
    // substr itself cuts an index past the end.
    DrawCaretAfter(graphics, DrawnText().substr(0, std::size_t(std::max(0, CaretIndex()))));
}

// The caret stands at the right edge of the measured text before it. With no such text, or when
// measuring fails, it stays at the left margin.
void CAlphaEdit::DrawCaretAfter(kvgdi::Graphics& graphics, const std::wstring& before) {
    const kvgdi::RectF client = ClientRectF(*this);
    kvgdi::REAL x = client.X + kvgdi::REAL(m_marginX);
    if (!before.empty()) {
        kvgdi::StringFormat measuring(&m_format);
        const kvgdi::CharacterRange range(0, int(before.size()));
        measuring.SetMeasurableCharacterRanges(1, &range);
        kvgdi::Region region;
        if (graphics.MeasureCharacterRanges(before.c_str(), int(before.size()), m_font.get(), client, &measuring, 1,
                                            &region) == kvgdi::Ok) {
            kvgdi::RectF bounds;
            region.GetBounds(&bounds, &graphics);
            x = bounds.GetRight();
        }
    }
    const kvgdi::Pen pen(m_caretBrush.GetColorValue(), kCaretWidth);
    graphics.DrawLine(&pen, x, client.Y + kvgdi::REAL(m_marginY), x, client.Y + client.Height - kvgdi::REAL(m_marginY));
}

// Gathers what decides whether WM_PAINT draws again. Font, margins and brushes are not included,
// so after changing only those, send the redraw message, which does not compare looks.
CAlphaEdit::Look CAlphaEdit::CurrentLook() const {
    int start = 0;
    int end = 0;
    GetSel(start, end);
    RECT client{};
    GetClientRect(&client);
    return Look{m_background, DrawnText(),  start,        end, m_caretShown, ::GetFocus() == GetSafeHwnd(),
                (GetStyle() & WS_VISIBLE) != 0, client.right, client.bottom};
}

void CAlphaEdit::RedrawIntoPage() {
    // The look is noted here too, so the gate's next comparison is with what this path drew.
    m_paintGate.Drew(CurrentLook());
    uikit::PaintIntoParentImage(*this, [this](kvgdi::Graphics& graphics) { DrawSkin(graphics); });
}

LRESULT CAlphaEdit::OnSetFocusMessage(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    const LRESULT result = Default();
    SetTimer(TIMER_CARET_BLINK, kCaretBlinkMs);
    return result;
}

LRESULT CAlphaEdit::OnKillFocusMessage(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    const LRESULT result = Default();
    KillTimer(TIMER_CARET_BLINK);
    return result;
}

LRESULT CAlphaEdit::OnTimerMessage(WPARAM wParam, LPARAM /*lParam*/) {
    if (wParam == TIMER_CARET_BLINK) {
        Invalidate(TRUE);
        m_caretShown = !m_caretShown;
        // Posted, so the drawing happens after this handler has returned, with the caret flag
        // already switched.
        PostMessage(uikit::GetKitProfile().messages.layeredRedraw);
    }
    return Default();
}

LRESULT CAlphaEdit::OnKeyUpMessage(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    const LRESULT result = Default();
    // Sent after the default handling, so the image already shows the key's effect when this
    // handler returns.
    SendMessage(uikit::GetKitProfile().messages.layeredRedraw);
    return result;
}

LRESULT CAlphaEdit::OnPaintMessage(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    // On a layered page only the page's image shows: the line edit does not paint itself
    // there. Text or selection changes reach the image when the edit looks different.
    if (uikit::HasLayeredParent(*this)) {
        // The empty BeginPaint and EndPaint pair validates the update region; without it Windows
        // would keep sending WM_PAINT.
        PAINTSTRUCT paint{};
        ::BeginPaint(GetSafeHwnd(), &paint);
        ::EndPaint(GetSafeHwnd(), &paint);
    } else {
        Default();
    }
    if (m_paintGate.Changed(CurrentLook())) {
        uikit::PaintIntoParentImage(*this, [this](kvgdi::Graphics& graphics) { DrawSkin(graphics); });
    }
    return 0;
}

LRESULT CAlphaEdit::OnSetFontMessage(WPARAM wParam, LPARAM /*lParam*/) {
    Default();
    const HFONT font = reinterpret_cast<HFONT>(wParam);
    // A null handle keeps the font in use, so m_font stays usable for drawing.
    if (font != nullptr) m_font = std::make_unique<kvgdi::Font>(nullptr, font);
    return 1;
}

LRESULT CNumMapEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETFOCUS) {
        const LRESULT result = CAlphaEdit::WindowProc(message, wParam, lParam);
        // Gaining focus restarts the tap sequence, so the first character typed afterwards does
        // not continue one from before.
        m_tap.Restart();
        return result;
    }
    if (message != WM_CHAR) return CAlphaEdit::WindowProc(message, wParam, lParam);
    // A step of kind kType goes to the edit as an ordinary character. Any other step replaces the
    // character before the caret and is not passed on: with "ab" and the caret at 2, the "b" is
    // exchanged.
    const MultiTap::Step step = m_tap.OnCharacter(wchar_t(wParam), karvo::GetTickCount());
    if (step.kind == MultiTap::Step::kType) return CAlphaEdit::WindowProc(message, wParam, lParam);
    int start = 0;
    int caret = 0;
    GetSel(start, caret);
    std::wstring text = GetWindowText();
    if (caret > 0 && std::size_t(caret) <= text.size()) {
        text[std::size_t(caret) - 1] = step.character;
        SetWindowText(text.c_str());
        // Setting the whole text moves the insertion point, so it is put back for the next step to
        // find the same character.
        SetSel(caret, caret);
    }
    return 0;
}
