// The four-state image button.
#include "windows/qpl_button.h"

#include <kvgdi/graphics.h>
#include <kvwin/window_api.h>

namespace updater {
namespace {

// The hover notice comes as soon as the mouse rests on the button.
constexpr DWORD kHoverTimeMs = 1;

}  // namespace

bool CQplButton::SetBitmap(int resourceId, kvgdi::ARGB transparent) {
    // The colour is kept even when the strip fails to load; size and place then stay as they were.
    m_transparent = transparent;
    if (!m_strip.SetBitmap(resourceId)) return false;
    RECT rect{};
    GetWindowRect(&rect);
    // GetWindowRect gives screen coordinates, but MoveWindow on a child takes the parent's. With
    // the parent's client area at (500, 300), a button at (627, 580) becomes (127, 280) and so
    // stays where it is.
    if (Wnd* parent = GetParent()) parent->ScreenToClient(&rect);
    MoveWindow(rect.left, rect.top, m_strip.SliceWidth(), m_strip.Height());
    return true;
}

void CQplButton::SetDisabledMark(bool disabled) {
    m_disabledMark = disabled;
    Invalidate(FALSE);
}

LRESULT CQplButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The second press of a quick pair can arrive as a double click, so both messages are
    // swallowed before the base class can start a press.
    if ((message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) && m_disabledMark) return 0;
    return Button::WindowProc(message, wParam, lParam);
}

void CQplButton::DrawItem(DRAWITEMSTRUCT* item) {
    bool disabled = m_disabledMark || (item->itemState & ODS_DISABLED) != 0;
    bool pressed = (item->itemState & ODS_SELECTED) != 0;
    kvgdi::Graphics graphics(item->hDC);
    m_strip.Draw(graphics, ButtonSlice(disabled, pressed, m_over), item->rcItem.left, item->rcItem.top, m_transparent);
}

void CQplButton::OnMouseMove(UINT flags, POINT point) {
    if (!m_tracking) {
        // A tracking request is used up once the mouse leaves, so OnMouseLeave clears m_tracking
        // and the next move asks again. A failed request leaves it false and is retried on the
        // next move.
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, GetSafeHwnd(), kHoverTimeMs};
        m_tracking = ::TrackMouseEvent(&track) != FALSE;
    }
    Button::OnMouseMove(flags, point);
}

void CQplButton::OnMouseHover(UINT flags, POINT point) {
    m_over = true;
    Invalidate(FALSE);
    Button::OnMouseHover(flags, point);
}

void CQplButton::OnMouseLeave() {
    m_tracking = false;
    m_over = false;
    // Drops the pressed look when the mouse leaves with the button held down.
    SetState(FALSE);
    Invalidate(FALSE);
    Button::OnMouseLeave();
}

}  // namespace updater
