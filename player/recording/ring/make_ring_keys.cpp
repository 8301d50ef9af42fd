// The ring tone maker's keys and its drawing: the marker plates with their times, the play
// time and the blinking hand that points at the next step.
#include "kvgdi/graphics.h"
#include "kvwin/keys.h"
#include "kvwin/window_api.h"
#include "make_ring_dlg.h"

namespace {

// The four buttons in the order the arrow keys walk them.
constexpr int kKeyButtons[] = {107, 108, 104, 105};
// These ids have to match kKeyButtons above and the button ids in make_ring_dlg.cpp.
constexpr int kMarkButtonId = 107;
constexpr int kResetButtonId = 108;
constexpr int kHandWidth = 50;
constexpr int kHandHeight = 44;
constexpr int kHandTop = 420;
constexpr int kHandLeftAtStart = 75;
constexpr int kHandLeftAtEnd = 225;
constexpr int kHandLeftAtMaking = 575;
// The plate's bottom stands this far below the slider's top; the time under the slider.
constexpr int kPlateBelowSliderTop = 10;
constexpr int kTextBelowSlider = 5;
constexpr float kMarkTextWidth = 70.0f;
constexpr float kMarkTextHeight = 20.0f;

// The place in the arrow order, such as 2 for button 104, or -1 for a control outside it. The
// bound 4 is the length of kKeyButtons.
int PositionOf(int id) {
    for (int i = 0; i < 4; ++i)
        if (kKeyButtons[i] == id) return i;
    return -1;
}

}  // namespace

BOOL CDlgMakeRing::PreTranslateMessage(MSG* message) {
    if (message->message != WM_KEYDOWN) return CListBase::PreTranslateMessage(message);
    const HWND focus = ::GetFocus();
    // The place is read from the real focus at each key press, so it stays right after the focus
    // has moved by other means.
    m_keyPosition = focus != nullptr ? PositionOf(::GetDlgCtrlID(focus)) : -1;
    const auto focusOn = [this](int id) {
        if (kvwin::Wnd* button = GetDlgItem(id)) button->SetFocus();
    };
    switch (message->wParam) {
        // Enter goes by m_markState, not by the focused button: it sets the start, then the end,
        // then clears both. The start goes through OnButtonClick, which refuses an empty
        // recording. MarkEnd is called directly, so the slider is tested here to be past the
        // start.
        case VK_RETURN:
            if (m_markState == 0) {
                focusOn(kMarkButtonId);
                OnButtonClick(kMarkButtonId);
            } else if (m_markState == 1 && m_start < m_slider.GetPos()) {
                MarkEnd();
                focusOn(kResetButtonId);
            } else if (m_markState == 2) {
                ResetMarks();
                focusOn(kMarkButtonId);
            } else if (m_markState == 1 && m_start == m_length) {
                // A start on the very last second leaves no room for an end, so Enter takes the
                // mark back.
                ResetMarks();
            }
            return TRUE;
        case VK_UP:
        case VK_DOWN:
            return TRUE;
        case VK_RIGHT:
        case VK_LEFT: {
            const bool right = message->wParam == VK_RIGHT;
            int next = 0;
            if (m_keyPosition >= 0) {
                // Adding 3 modulo 4 is one step back without a negative value: Left from 0 gives
                // 3, and Right from 3 gives 0. With the focus elsewhere, next stays 0, the mark
                // button.
                next = (m_keyPosition + (right ? 1 : 3)) % 4;
                // With both marks set the mark button has nothing to do: it is stepped over.
                if (m_markState == 2 && next == 0) next = right ? 1 : 3;
            }
            focusOn(kKeyButtons[next]);
            return TRUE;
        }
        default:
            return CListBase::PreTranslateMessage(message);
    }
}

void CDlgMakeRing::DrawMarker(kvgdi::Graphics& graphics, int x, const std::wstring& text) {
    const RECT slider = SliderRect();
    if (m_plate != nullptr) {
        // With the slider's top at 300 and a plate 40 high, the plate is drawn at 300 + 10 - 40 =
        // 270, so its bottom is at 310.
        const int height = static_cast<int>(m_plate->GetHeight());
        graphics.DrawImage(m_plate, x, slider.top + kPlateBelowSliderTop - height);
    }
    const kvgdi::RectF area(static_cast<float>(x), static_cast<float>(slider.bottom + kTextBelowSlider), kMarkTextWidth,
                            kMarkTextHeight);
    graphics.DrawString(text.c_str(), -1, m_markFont.get(), area, &m_format, &m_brush);
}

void CDlgMakeRing::DrawContent(kvgdi::Graphics* graphics) {
    if (graphics == nullptr) return;
    // The value -1 means that the mark isn't set, and its plate and time are left out.
    if (m_startX > 0) DrawMarker(*graphics, m_startX, m_startText);
    if (m_endX > 0) DrawMarker(*graphics, m_endX, m_endText);
    const kvgdi::RectF timeArea(static_cast<float>(m_playTextRect.left), static_cast<float>(m_playTextRect.top),
                                static_cast<float>(m_playTextRect.right - m_playTextRect.left),
                                static_cast<float>(m_playTextRect.bottom - m_playTextRect.top));
    graphics->DrawString(m_playText.c_str(), -1, m_timeFont.get(), timeArea, &m_format, &m_brush);
    if (m_hand == nullptr) return;
    const int handWidth = static_cast<int>(m_hand->GetWidth());
    const int handHeight = static_cast<int>(m_hand->GetHeight());
    // The three flags are independent, so more than one hand can be drawn. The whole picture is
    // scaled to 50 by 44, whatever its own size.
    for (const auto& [shown, left] : {std::pair{m_handAtStart, kHandLeftAtStart}, std::pair{m_handAtEnd, kHandLeftAtEnd},
                                      std::pair{m_handAtMaking, kHandLeftAtMaking}}) {
        if (shown)
            graphics->DrawImage(m_hand, kvgdi::Rect(left, kHandTop, kHandWidth, kHandHeight), 0, 0, handWidth, handHeight,
                                kvgdi::UnitPixel);
    }
}
