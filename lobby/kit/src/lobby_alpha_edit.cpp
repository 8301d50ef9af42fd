/*
 * Shows a window of at most 20 characters onto a longer text and swaps the background with focus
 * and pointer. The base edit keeps the caret's place in the whole text, while m_caretIndex keeps
 * its place in the view, moved by clicks and key releases. Drawing derives the view's start from
 * the difference of the two, so both must move together for the view to stand still.
 */
#include "lobbykit/lobby_alpha_edit.h"

#include <algorithm>

#include "kvgdi/graphics.h"
#include "kvwin/input.h"
#include "kvwin/keys.h"
#include "kvwin/messages.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "uikit/kit_context.h"

namespace {

constexpr kvgdi::REAL kTextPixels = 12.0f;

bool MovesCaretOn(UINT key) {
    return (key >= '0' && key <= '9') || (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) || (key >= 'A' && key <= 'Z') ||
           key == VK_OEM_MINUS;
}

}  // namespace

CLobbyAlphaEdit::CLobbyAlphaEdit() {
    m_font = std::make_unique<kvgdi::Font>(uikit::GetApplicationFontName().c_str(), kTextPixels, kvgdi::FontStyleRegular,
                                           kvgdi::UnitPixel);
    m_textBrush = kvgdi::SolidBrush(kvgdi::Color(0xFE000000));
    m_selectionBrush = kvgdi::SolidBrush(kvgdi::Color(0xFE0080FF));
    m_caretBrush = kvgdi::SolidBrush(kvgdi::Color(0xFF34FFFF));
    m_marginX = 5;
    m_marginY = 5;
}

void CLobbyAlphaEdit::SetBackgrounds(kvgdi::Bitmap* normal, kvgdi::Bitmap* active) {
    m_normal = normal;
    m_active = active;
    m_background = normal;
}

void CLobbyAlphaEdit::ShowBackground(kvgdi::Bitmap* picture) {
    m_background = picture;
    if (GetSafeHwnd() != nullptr) Invalidate(TRUE);
}

// With the caret at 25 and its view place at 20, the view starts at 5 and shows characters 5 to
// 24. Left makes them 24 and 19, so the start stays 5; once the view place is 0, further steps
// left scroll the view.
int CLobbyAlphaEdit::ViewStart() const { return std::max(0, CaretIndex() - m_caretIndex); }

int CLobbyAlphaEdit::ViewOffset() const { return int(DrawnText().size()) > kViewLength ? ViewStart() : 0; }

std::wstring CLobbyAlphaEdit::VisibleText() const {
    const std::wstring text = DrawnText();
    if (int(text.size()) <= kViewLength) return text;
    // Limited to the text's length because substr throws when its start lies beyond the end.
    const std::size_t start = std::min(text.size(), std::size_t(ViewStart()));
    return text.substr(start, kViewLength);
}

void CLobbyAlphaEdit::DrawText(kvgdi::Graphics& graphics) { DrawTextFrom(graphics, VisibleText(), ViewOffset()); }

void CLobbyAlphaEdit::DrawCaret(kvgdi::Graphics& graphics) {
    if (!m_caretShown) return;
    const std::wstring visible = VisibleText();
    const int caretInView = CaretIndex() - ViewOffset();
    // The caret is drawn after the visible text before it. The clamp keeps that prefix inside the
    // view when the caret lies outside it.
    DrawCaretAfter(graphics, visible.substr(0, std::size_t(std::clamp(caretInView, 0, int(visible.size())))));
}

BOOL CLobbyAlphaEdit::PreTranslateMessage(MSG* message) {
    if (message->hwnd == GetSafeHwnd()) {
        if (message->message == WM_MOUSELEAVE) {
            ShowBackground(m_normal);
            return TRUE;
        }
        if (message->message == WM_KEYDOWN) {
            if (message->wParam == VK_TAB || message->wParam == VK_RETURN) {
                // Posted, so the normal background and the end of the blinking come through
                // WindowProc after this key has been dealt with.
                PostMessage(WM_KILLFOCUS);
                m_caretShown = false;
                Invalidate(TRUE);
                return FALSE;   // the dialog still moves its focus or presses its button
            }
            if (message->wParam == VK_ESCAPE) return TRUE;
        }
    }
    return CAlphaEdit::PreTranslateMessage(message);
}

LRESULT CLobbyAlphaEdit::OnKeyUp(WPARAM key, LPARAM lParam) {
    if (key == VK_LEFT) {
        m_caretIndex = std::max(0, m_caretIndex - 1);
    } else if (key == VK_RIGHT) {
        // At the end of the text there is nowhere to go: with 5 characters and the view place at
        // 5, the release is dropped before the base sees it.
        if (int(GetWindowText().size()) == m_caretIndex) return 0;
        m_caretIndex = std::min(kViewLength, m_caretIndex + 1);
    } else if (MovesCaretOn(UINT(key))) {
        // Stops at 20 while the whole-text caret goes on, which is what scrolls the view as a long
        // text is typed.
        m_caretIndex = std::min(kViewLength, m_caretIndex + 1);
    }
    return CAlphaEdit::WindowProc(WM_KEYUP, key, lParam);   // default handling, then the redraw
}

LRESULT CLobbyAlphaEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFOCUS:
        ShowBackground(m_active);
        return CAlphaEdit::WindowProc(message, wParam, lParam);   // starts the caret's blink
    case WM_KILLFOCUS:
        ShowBackground(m_normal);
        return CAlphaEdit::WindowProc(message, wParam, lParam);   // stops it
    case WM_MOUSEMOVE: {
        ShowBackground(m_active);
        // Leave tracking ends once it has reported, so each move asks again; without it the active
        // background would stay after the pointer left.
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_HOVER, GetSafeHwnd(), HOVER_DEFAULT};
        ::TrackMouseEvent(&track);
        return CAlphaEdit::WindowProc(message, wParam, lParam);
    }
    case WM_LBUTTONDOWN: {
        m_caretIndex = CharFromPos(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        const LRESULT result = CAlphaEdit::WindowProc(message, wParam, lParam);
        // Shows the caret at once after a click instead of at the next blink.
        m_caretShown = true;
        return result;
    }
    case WM_LBUTTONUP:
        m_caretIndex = CharFromPos(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return CAlphaEdit::WindowProc(message, wParam, lParam);
    case WM_KEYUP: return OnKeyUp(wParam, lParam);
    default: return CAlphaEdit::WindowProc(message, wParam, lParam);
    }
}
