/*
 * Chooses the lobby button's picture from mouse and focus messages: a pointer entering selects
 * over and takes the focus, a press selects down, and losing the focus selects normal. WindowProc
 * keeps three messages for these handlers and leaves the rest to CxSkinButton. While the button
 * has the capture, moves change its pushed flag but not its picture state.
 */
#include "lobbykit/lobby_skin_button.h"

#include "kvwin/control_codes.h"
#include "kvwin/messages.h"
#include "kvwin/rect.h"
#include "kvwin/window_api.h"

// A null picture or a state outside kNormal to kSpare returns 0 before anything changes, so the
// earlier picture stays in use.
int CLobbySkinButton::SetImage(kvgdi::Bitmap* picture, int state) {
    if (picture == nullptr || state < kNormal || state > kSpare) return 0;
    return CxSkinButton::SetImage(picture, state);
}

void CLobbySkinButton::SetToolTipText(const std::wstring& text) {
    kvwin::ToolTip& toolTip = GetToolTip();
    // The handle is checked as well as the flag, so a tip whose window has gone is made again.
    if (!m_hasToolTip || toolTip.GetSafeHwnd() == nullptr) {
        toolTip.Create(this);
        toolTip.AddTool(this, text.c_str());
        toolTip.Activate(TRUE);
        m_hasToolTip = true;
        return;
    }
    toolTip.UpdateTipText(text.c_str(), this);
}

LRESULT CLobbySkinButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN: return OnLButtonDown(wParam, lParam);
    case WM_MOUSEMOVE: return OnMouseMove(wParam, lParam);
    case WM_KILLFOCUS: return OnKillFocus(wParam, lParam);
    default: return CxSkinButton::WindowProc(message, wParam, lParam);
    }
}

LRESULT CLobbySkinButton::OnLButtonDown(WPARAM wParam, LPARAM lParam) {
    SetSkinState(kDown);   // its repaint is posted, so it follows the press
    return OnLButtonDownMessage(wParam, lParam);
}

LRESULT CLobbySkinButton::OnMouseMove(WPARAM wParam, LPARAM lParam) {
    Relay(WM_MOUSEMOVE, wParam, lParam);
    if (::GetCapture() == GetSafeHwnd()) {
        RECT client{};
        GetClientRect(&client);
        const bool over = PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
        const bool pushed = (SendMessage(BM_GETSTATE) & BST_PUSHED) != 0;
        // State changes are sent on a crossing of the edge, so moves that stay on one side repaint
        // nothing.
        if (over && !pushed) {
            SendMessage(BM_SETSTATE, TRUE);
            InvalidateRect(nullptr, FALSE);
        } else if (!over && pushed) {
            SendMessage(BM_SETSTATE, FALSE);
            InvalidateRect(nullptr, FALSE);
        }
    } else if (!m_tracking) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, GetSafeHwnd(), HOVER_DEFAULT};
        if (::TrackMouseEvent(&track)) {
            m_tracking = true;
            SetSkinState(kOver);
            SetFocus();
        }
    }
    return Default();
}

LRESULT CLobbySkinButton::OnKillFocus(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    if (::GetCapture() == GetSafeHwnd()) ::ReleaseCapture();
    const LRESULT result = Default();
    // A focus loss can be reported while the focus is still here; the look is then kept.
    if (::GetFocus() == GetSafeHwnd()) return result;
    SetSkinState(kNormal);
    return result;
}
