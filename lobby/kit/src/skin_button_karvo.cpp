/*
 * Runs an owner-drawn button that shows pictures and can act as a plain button, a check box or a
 * radio button. WindowProc records hover, press and check in its own fields, and DrawItem combines
 * them with the system's item state to pick a picture and a caption style. SetSkin finds pictures
 * by resource id through a registry of image names, so the names must be registered, and the
 * images loaded, before it is called. FollowPointer keeps the pushed state in step with the
 * pointer during a press.
 */
#include "lobbykit/skin_button_karvo.h"

#include <map>

#include "kvgdi/gdi.h"
#include "kvgdi/graphics.h"
#include "kvwin/dialog.h"
#include "kvwin/keys.h"
#include "kvwin/messages.h"
#include "kvwin/paint.h"
#include "kvwin/queue.h"
#include "kvwin/rect.h"
#include "kvwin/window_api.h"
#include "uikit/image_res_manager.h"
#include "uikit/skin_button.h"

namespace lobbykit {

namespace {
// A function-local static is built on first use, so registrations made during static
// initialisation still find a constructed map.
std::map<UINT, std::wstring>& BitmapResources() {
    static std::map<UINT, std::wstring> resources;
    return resources;
}
}  // namespace

// Registering an id again replaces its name, but buttons that were already skinned keep the
// pointers they looked up earlier.
void RegisterBitmapResource(UINT id, const std::wstring& imageName) { BitmapResources()[id] = imageName; }

kvgdi::Bitmap* LoadBitmapResource(UINT id) {
    const auto found = BitmapResources().find(id);
    return found != BitmapResources().end() ? CImageResManager::GetInstance()->GetImage(found->second) : nullptr;
}

}  // namespace lobbykit

CxSkinButtonKarvo::CxSkinButtonKarvo() : m_textColor(GetSysColor(COLOR_BTNTEXT)) {}

// Destroying the window here, before the base destructors run, lets messages sent meanwhile still
// reach this class's WindowProc.
CxSkinButtonKarvo::~CxSkinButtonKarvo() { DestroyWindow(); }

void CxSkinButtonKarvo::SetSkin(UINT normal, UINT down, UINT over) {
    m_normal = lobbykit::LoadBitmapResource(normal);
    m_down = lobbykit::LoadBitmapResource(down);
    m_over = lobbykit::LoadBitmapResource(over);
    // Disabled shares the normal picture, so the caption's drawing is what marks that state.
    m_disabled = lobbykit::LoadBitmapResource(normal);
}

void CxSkinButtonKarvo::PreSubclassWindow() {
    const DWORD style = GetStyle();
    // The kind has to be read before BS_OWNERDRAW is added. That style is 0xB, and 0xB & 3 is 3,
    // so every button would otherwise pass as a check box. BS_AUTOCHECKBOX (3) passes the first
    // test; BS_AUTORADIOBUTTON (9) fails it, as 9 & 3 is 1, and passes the second.
    m_checkStyle = (style & 3) == 3 ? kCheckBox : (style & 9) == 9 ? kRadio : kPlain;
    ModifyStyle(0, BS_OWNERDRAW);
}

// Takes a point in client coordinates and returns true when the pushed state had to change. If
// pointer and state already agree nothing is sent, which is what ends the cycle of repaint and
// check in DrawItem.
bool CxSkinButtonKarvo::FollowPointer(POINT point) {
    RECT client{};
    GetClientRect(&client);
    const bool over = PtInRect(&client, point) != FALSE;
    const bool pushed = (GetState() & BST_PUSHED) != 0;
    if (over == pushed) return false;
    SendMessage(BM_SETSTATE, over ? TRUE : FALSE);
    return true;
}

void CxSkinButtonKarvo::DrawItem(DRAWITEMSTRUCT* item) {
    if (item == nullptr) return;
    if (m_pressed && ::GetCapture() == GetSafeHwnd()) {
        POINT cursor{};
        ::GetCursorPos(&cursor);
        ScreenToClient(&cursor);
        if (FollowPointer(cursor)) return;   // the state change repaints
    }
    const HDC dc = item->hDC;
    RECT textRect = item->rcItem;
    textRect.left += 2;
    textRect.right -= 2;
    SetBkMode(dc, TRANSPARENT);
    const std::wstring caption = GetWindowText();
    const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    auto drawPicture = [&](kvgdi::Bitmap* picture) {
        // WM_ERASEBKGND erases nothing, so a missing picture needs this fill to cover the old
        // pixels.
        if (picture == nullptr) {
            FillRect(dc, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
            return;
        }
        kvgdi::Graphics graphics(dc);
        // Source and target have the same size, so the picture keeps its natural size from the top
        // left corner instead of stretching to the button.
        graphics.DrawImage(picture, kvgdi::Rect(item->rcItem.left, item->rcItem.top, int(picture->GetWidth()),
                                                int(picture->GetHeight())),
                           0, 0, int(picture->GetWidth()), int(picture->GetHeight()), kvgdi::UnitPixel);
    };
    if ((item->itemState & ODS_DISABLED) != 0) {
        drawPicture(m_disabled);
        ::SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        ::DrawText(dc, caption.c_str(), -1, &textRect, format);
        // The caption is drawn twice, first in the highlight colour and then in grey one pixel up
        // and left, which gives the engraved look of disabled text.
        OffsetRect(&textRect, -1, -1);
        ::SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        ::DrawText(dc, caption.c_str(), -1, &textRect, format);
    } else if ((item->itemState & ODS_SELECTED) != 0 || m_checked) {
        // A checked button keeps the down look after its release, with the caption moved by one
        // pixel to match.
        drawPicture(m_down);
        OffsetRect(&textRect, 1, 1);
        ::SetTextColor(dc, m_textColor);
        ::DrawText(dc, caption.c_str(), -1, &textRect, format);
    } else {
        // Without an over picture, hovering keeps the normal one instead of falling to the plain
        // fill.
        drawPicture(m_hovering && m_over != nullptr ? m_over : m_normal);
        ::SetTextColor(dc, m_textColor);
        ::DrawText(dc, caption.c_str(), -1, &textRect, format);
    }
}

// A check box toggles, a radio button can only be switched on, and a plain button does nothing.
// Going through BM_SETCHECK gives user input the same group handling and repaint as a check set by
// program.
void CxSkinButtonKarvo::CheckAction() {
    if (m_checkStyle == kCheckBox) SendMessage(BM_SETCHECK, m_checked ? 0 : BST_CHECKED);
    else if (m_checkStyle == kRadio) SendMessage(BM_SETCHECK, BST_CHECKED);
}

void CxSkinButtonKarvo::Relay(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_toolTip.GetSafeHwnd() == nullptr) return;
    MSG relayed{GetSafeHwnd(), message, wParam, lParam, 0, {}};
    m_toolTip.RelayEvent(&relayed);
}

LRESULT CxSkinButtonKarvo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Decoded for every message, but meaningful for the mouse messages alone, where lParam holds
    // client coordinates.
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // A double click is passed on as a plain press, so the second of two quick clicks also
        // counts.
        Relay(WM_LBUTTONDOWN, wParam, lParam);
        if (m_hovering) {
            // Cancels the pending leave notice, since the hover state it would end is cleared
            // here.
            TRACKMOUSEEVENT cancel{sizeof(TRACKMOUSEEVENT), TME_CANCEL | TME_LEAVE, GetSafeHwnd(), HOVER_DEFAULT};
            ::TrackMouseEvent(&cancel);
            m_hovering = false;
        }
        const LRESULT result = Button::WindowProc(WM_LBUTTONDOWN, wParam, lParam);
        // Set after the base has handled the press, so a paint during that call is not taken for a
        // drag.
        m_pressed = true;
        return result;
    }
    case WM_LBUTTONUP: {
        RECT client{};
        GetClientRect(&client);
        // The check changes before the base handles the release, so a parent that asks for
        // BM_GETCHECK on the click gets the new state.
        if (m_checkStyle != kPlain && PtInRect(&client, point)) CheckAction();
        Relay(message, wParam, lParam);
        m_pressed = false;
        return Button::WindowProc(message, wParam, lParam);
    }
    case WM_MOUSEMOVE:
        Relay(message, wParam, lParam);
        if (m_pressed && ::GetCapture() == GetSafeHwnd()) {
            if (FollowPointer(point)) InvalidateRect(nullptr, FALSE);
        } else if (!m_hovering) {
            TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, GetSafeHwnd(), HOVER_DEFAULT};
            // The parent is told once per visit: m_firstMove is restored by WM_MOUSELEAVE, so
            // hovering again after a press posts nothing more.
            if (::TrackMouseEvent(&track) && m_firstMove) {
                if (const HWND parent = ::GetParent(GetSafeHwnd())) {
                    ::PostMessage(parent, WM_SETFOCUS, reinterpret_cast<WPARAM>(GetSafeHwnd()), 100);
                }
                m_firstMove = false;
            }
            m_hovering = true;
            InvalidateRect(nullptr, FALSE);
        }
        return Button::WindowProc(message, wParam, lParam);
    case WM_MOUSELEAVE:
        m_hovering = false;
        m_firstMove = true;
        InvalidateRect(nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS:
        // Losing the focus in mid-press ends the press, so later moves are treated as hovering
        // again.
        if (::GetCapture() == GetSafeHwnd()) {
            ::ReleaseCapture();
            m_pressed = false;
        }
        return Button::WindowProc(message, wParam, lParam);
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) CheckAction();
        return Button::WindowProc(message, wParam, lParam);
    case BM_SETCHECK:
        // A plain button ends up unchecked whatever value is sent.
        m_checked = wParam != 0 && m_checkStyle != kPlain;
        if (m_checked && m_checkStyle == kRadio) UncheckRadioGroup(GetSafeHwnd());
        InvalidateRect(nullptr, FALSE);
        return 0;
    case BM_GETCHECK: return m_checked ? BST_CHECKED : 0;
    case UM_SKINBUTTON_UNCHECK:
        // The flag is cleared directly, not through BM_SETCHECK, and a button that was already
        // unchecked is not repainted.
        if (m_checked) {
            m_checked = false;
            InvalidateRect(nullptr, FALSE);
        }
        return 0;
    // Reporting the background as erased avoids flicker; DrawItem paints the face itself.
    case WM_ERASEBKGND: return TRUE;
    default: return Button::WindowProc(message, wParam, lParam);
    }
}
