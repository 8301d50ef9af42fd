/*
 * Fills, centres and closes a modal box whose button ids serve as its result.
 */
#include "lobbykit/comm_messagebox.h"

#include "kvwin/window_api.h"

CCommMessagebox::CCommMessagebox(const std::wstring& windowName, kvwin::Wnd* parent)
    : CLobbyPage(IDD_COMM_MESSAGEBOX, windowName, parent) {}

void CCommMessagebox::SetText(const std::wstring& text) {
    UIStringDef* string = FindString(kMessageBoxTextId);
    if (string == nullptr) return;
    string->text = text;
    // Before the window exists the text is only stored, ready for the first paint.
    if (GetSafeHwnd() != nullptr) RedrawRect(&string->rect);
}

BOOL CCommMessagebox::OnInitDialog() {
    CLobbyPage::OnInitDialog();
    BecomeLayeredPopup();
    CentreOnScreen();
    if (kvwin::Wnd* yes = GetDlgItem(kMessageBoxYesId)) yes->SetFocus();
    // FALSE keeps the focus just set; TRUE would let the dialog choose its own.
    return FALSE;
}

void CCommMessagebox::OnButtonClick(int id) { EndDialog(id); }

void CCommMessagebox::OnLButtonDown(UINT flags, POINT point) {
    POINT screen = point;
    ClientToScreen(&screen);
    // Posing as a caption press starts the system's window move; non-client messages carry screen
    // coordinates.
    PostMessage(WM_NCLBUTTONDOWN, WPARAM(HTCAPTION), MAKELPARAM(WORD(screen.x), WORD(screen.y)));
    ::SetFocus(nullptr);
    CLobbyPage::OnLButtonDown(flags, point);
}
