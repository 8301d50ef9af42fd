// Painting the updater's own controls with the drawing layer.
#include "windows/suite_controls.h"

#include <kvgdi/graphics.h>
#include <kvwin/paint.h>
#include <kvwin/styles.h>
#include <kvwin/window_api.h>

#include <algorithm>

#include "ui/progress_paint.h"
#include "ui/updater_look.h"

namespace updater {
namespace {

// Paints the window's client area through fn(graphics, client) inside BeginPaint/EndPaint.
template <class Paint>
void PaintClient(HWND window, Paint&& paint) {
    PAINTSTRUCT bracket;
    HDC dc = ::BeginPaint(window, &bracket);
    RECT client{};
    ::GetClientRect(window, &client);
    {
        // The Graphics lives in its own block so that it is gone before EndPaint ends the use of
        // its device context.
        kvgdi::Graphics graphics(dc);
        graphics.SetTextRenderingHint(kvgdi::TextRenderingHintAntiAlias);
        graphics.SetSmoothingMode(kvgdi::SmoothingModeAntiAlias);
        paint(graphics, kvgdi::Rect(0, 0, client.right - client.left, client.bottom - client.top));
    }
    ::EndPaint(window, &bracket);
}

}  // namespace

// The place and the visible style are read before the control is destroyed, since the handle
// answers for neither afterwards. When there is no such control, it returns false and leaves rect
// and visible untouched.
bool TakePlaceholder(kvwin::Wnd& dialog, UINT id, RECT* rect, bool* visible) {
    HWND placeholder = dialog.GetDlgItemHandle(static_cast<int>(id));
    if (placeholder == nullptr) return false;
    ::GetWindowRect(placeholder, rect);
    // A child window is created in its parent's client coordinates, while GetWindowRect reports
    // screen ones.
    dialog.ScreenToClient(rect);
    *visible = (::GetWindowLong(placeholder, GWL_STYLE) & WS_VISIBLE) != 0;
    if (kvwin::Wnd* control = dialog.GetDlgItem(static_cast<int>(id))) control->DestroyWindow();
    return true;
}

void FillWithGround(kvwin::Wnd& window, HDC dc) {
    RECT client{};
    window.GetClientRect(&client);
    kvgdi::Graphics graphics(dc);
    kvgdi::SolidBrush ground{kvgdi::Color(kGroundColour)};
    graphics.FillRectangle(&ground, kvgdi::Rect(0, 0, client.right, client.bottom));
}

LRESULT SuiteText::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Only painting is replaced; other messages keep the Static behaviour. No background is filled
    // here, so whatever was drawn below the text stays visible around the letters.
    if (message != WM_PAINT) return Static::DefWindowProc(message, wParam, lParam);
    std::wstring text = GetWindowText();
    DWORD style = GetStyle();
    PaintClient(GetSafeHwnd(), [&](kvgdi::Graphics& graphics, const kvgdi::Rect& client) {
        kvgdi::Font font(m_family, m_pixelSize, kvgdi::FontStyleRegular, kvgdi::UnitPixel);
        kvgdi::SolidBrush brush{kvgdi::Color(m_quiet ? kQuietTextColour : kTextColour)};
        kvgdi::StringFormat format;
        // The alignment is a number within the style, not a flag of its own, so the mask must
        // strip other bits first. SS_CENTER | SS_NOPREFIX becomes plain SS_CENTER; SS_NOPREFIX
        // alone becomes 0, which falls through to left alignment.
        DWORD alignment = style & SS_TYPEMASK;
        format.SetAlignment(alignment == SS_CENTER  ? kvgdi::StringAlignmentCenter
                            : alignment == SS_RIGHT ? kvgdi::StringAlignmentFar
                                                    : kvgdi::StringAlignmentNear);
        format.SetLineAlignment(kvgdi::StringAlignmentCenter);
        graphics.DrawString(text.c_str(), static_cast<int>(text.size()), &font, kvgdi::RectF(client), &format, &brush);
    });
    return 0;
}

void FlatButton::DrawItem(DRAWITEMSTRUCT* item) {
    bool pressed = (item->itemState & ODS_SELECTED) != 0;
    bool disabled = (item->itemState & ODS_DISABLED) != 0;
    RECT rect = item->rcItem;
    kvgdi::Graphics graphics(item->hDC);
    graphics.SetTextRenderingHint(kvgdi::TextRenderingHintAntiAlias);
    // A pen one pixel wide is centred on its path, so the path is moved in by half a pixel to
    // cover exactly the edge pixels. A 76 x 24 button gives an area at (0.5, 0.5) of 75 x 23, and
    // its outline spans 0 to 76 and 0 to 24.
    kvgdi::RectF area(float(rect.left) + 0.5f, float(rect.top) + 0.5f, float(rect.right - rect.left) - 1.0f,
                      float(rect.bottom - rect.top) - 1.0f);
    // Pressed wins over mouse-over, so the fill changes on a press although the mouse is still on
    // the button.
    kvgdi::ARGB fill = pressed ? kGroundColour : m_over ? kTrackColour : kPanelColour;
    kvgdi::SolidBrush background{kvgdi::Color(fill)};
    kvgdi::Pen outline(kvgdi::Color(m_over && !disabled ? kAccentColour : kOutlineColour), 1.0f);
    graphics.FillRectangle(&background, area);
    graphics.DrawRectangle(&outline, area.X, area.Y, area.Width, area.Height);
    std::wstring caption = GetWindowText();
    kvgdi::Font font(kDialogFontFamily, 13.0f, kvgdi::FontStyleRegular, kvgdi::UnitPixel);
    kvgdi::SolidBrush text{kvgdi::Color(disabled ? kQuietTextColour : kTextColour)};
    kvgdi::StringFormat format;
    format.SetAlignment(kvgdi::StringAlignmentCenter);
    format.SetLineAlignment(kvgdi::StringAlignmentCenter);
    graphics.DrawString(caption.c_str(), static_cast<int>(caption.size()), &font, area, &format, &text);
}

void FlatButton::OnMouseMove(UINT flags, POINT point) {
    // Only the first move after entering repaints and asks for the leave message; m_over keeps
    // later moves from doing so again.
    if (!m_over) {
        m_over = true;
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, GetSafeHwnd(), 0};
        ::TrackMouseEvent(&track);
        Invalidate(FALSE);
    }
    Button::OnMouseMove(flags, point);
}

void FlatButton::OnMouseLeave() {
    // Clearing m_over also lets the next OnMouseMove ask for a new leave message, as the last
    // request is used up.
    m_over = false;
    Invalidate(FALSE);
    Button::OnMouseLeave();
}

bool PictureCtrl::Create(int resourceId, const RECT& rect, bool visible, kvwin::Wnd* parent, UINT id) {
    // The result of loading is not part of the return value, which tells only whether the window
    // was made. Without a usable picture, OnPaint fills the control with the panel colour.
    m_picture.LoadFromResource(resourceId);
    return CreateEx(0, L"Static", L"", WS_CHILD | (visible ? WS_VISIBLE : 0), rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent->GetSafeHwnd(), id) != FALSE;
}

void PictureCtrl::OnPaint() {
    PaintClient(GetSafeHwnd(), [&](kvgdi::Graphics& graphics, const kvgdi::Rect& client) {
        if (!m_picture.Render(graphics, client)) {
            kvgdi::SolidBrush ground{kvgdi::Color(kPanelColour)};
            graphics.FillRectangle(&ground, client);
        }
    });
}

bool ProgressCtrl::Create(const RECT& rect, kvwin::Wnd* parent, UINT id) {
    return CreateEx(0, L"msctls_progress32", L"", WS_CHILD | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent->GetSafeHwnd(), id) != FALSE;
}

// Range and position live in this object's own fields, and OnPaint draws from them; no message
// goes to the system progress class named in Create.
void ProgressCtrl::SetRange(int low, int high) {
    m_low = low;
    // Keeps the range at least 1 wide, because OnPaint divides by it: SetRange(0, 0) gives 0..1.
    m_high = std::max(high, low + 1);
    Invalidate(FALSE);
}

void ProgressCtrl::SetPos(int position) {
    // Values outside the range stop at its ends: with 0..100, 130 becomes 100 and -5 becomes 0.
    // SetRange keeps m_low below m_high, which clamp relies on.
    m_position = std::clamp(position, m_low, m_high);
    Invalidate(FALSE);
}

void ProgressCtrl::OnPaint() {
    PaintClient(GetSafeHwnd(), [&](kvgdi::Graphics& graphics, const kvgdi::Rect& client) {
        // Turns the position into a whole percentage, rounded down. Multiplying first matters in
        // integer arithmetic: position 50 in 0..200 gives 5000 / 200 = 25, while dividing first
        // would give 0.
        PaintProgressBar(graphics, client, (m_position - m_low) * 100 / (m_high - m_low));
    });
}

}  // namespace updater
