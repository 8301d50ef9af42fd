// The prompt's page control.
#include "windows/html_ctrl.h"

#include "windows/suite_controls.h"

#include <kvgdi/graphics.h>
#include <kvwin/paint.h>
#include <kvwin/styles.h>
#include <kvwin/window_api.h>

namespace updater {

// Fails without creating anything when the parent has no control with this id. The placeholder
// goes first, so the id is free again when CreateEx uses it.
bool CHtmlCtrl::CreateFromStatic(UINT id, kvwin::Wnd* parent) {
    RECT rect{};
    bool visible = false;
    if (!TakePlaceholder(*parent, id, &rect, &visible)) return false;
    return CreateEx(0, L"Static", L"", WS_CHILD | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent->GetSafeHwnd(), id) != FALSE;
}

bool CHtmlCtrl::LoadPage(std::string_view html, std::string_view advertAddress) {
    bool loaded = m_page.Load(html, advertAddress);
    // Asks for a repaint whatever Load returned; the result only goes back to the caller.
    Invalidate(FALSE);
    return loaded;
}

bool CHtmlCtrl::Navigate(const std::string& address) {
    switch (JudgeNavigation(address)) {
    case Navigation::AppCommand:
        // The prefix "app:" is four characters long, so "app:close" reaches the hook as "close".
        OnAppCommand(address.substr(4));
        return false;
    case Navigation::Open:
        return m_desktop != nullptr && m_desktop->OpenAddress(address);
    case Navigation::Refuse:
        return false;
    }
    return false;
}

void CHtmlCtrl::OnPaint() {
    PAINTSTRUCT bracket;
    HDC dc = ::BeginPaint(GetSafeHwnd(), &bracket);
    RECT client{};
    GetClientRect(&client);
    {
        // The inner block destroys the Graphics before EndPaint releases the device context it
        // draws on.
        kvgdi::Graphics graphics(dc);
        m_page.Paint(graphics, client.right, client.bottom);
    }
    ::EndPaint(GetSafeHwnd(), &bracket);
}

void CHtmlCtrl::OnLButtonUp(UINT flags, POINT point) {
    std::string address = m_page.LinkAt(point.x, point.y);
    // An empty address means there is no link under the point; the base class gets the message
    // either way.
    if (!address.empty()) Navigate(address);
    Wnd::OnLButtonUp(flags, point);
}

}  // namespace updater
