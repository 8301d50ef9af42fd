#include "lobbykit/comm_messagebox.h"

#include "kvwin/metrics.h"
#include "kvwin/window_api.h"

CCommMessagebox::CCommMessagebox(const std::wstring& windowName, kvwin::Wnd* parent)
    : CLobbyPage(IDD_COMM_MESSAGEBOX, windowName, parent) {}

void CCommMessagebox::SetText(const std::wstring& text) {
    UIStringDef* string = FindString(kMessageBoxTextId);
    if (string == nullptr) return;
    string->text = text;
    if (GetSafeHwnd() != nullptr) RedrawRect(&string->rect);
}

BOOL CCommMessagebox::OnInitDialog() {
    CLobbyPage::OnInitDialog();
    BecomeLayeredPopup();
    RECT window{};
    GetWindowRect(&window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    SetWindowPos(nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (kvwin::Wnd* yes = GetDlgItem(kMessageBoxYesId)) yes->SetFocus();
    return FALSE;
}

void CCommMessagebox::OnButtonClick(int id) { EndDialog(id); }

void CCommMessagebox::OnLButtonDown(UINT flags, POINT point) {
    POINT screen = point;
    ClientToScreen(&screen);
    PostMessage(WM_NCLBUTTONDOWN, WPARAM(HTCAPTION), MAKELPARAM(WORD(screen.x), WORD(screen.y)));
    ::SetFocus(nullptr);
    CLobbyPage::OnLButtonDown(flags, point);
}
