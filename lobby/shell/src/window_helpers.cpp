#include "window_helpers.h"

#include "kvwin/messages.h"
#include "kvwin/shell.h"
#include "kvwin/window_api.h"
#include "kvwin/wnd.h"
#include "lobby/lobby_state.h"
#include "lobbykit/comm_messagebox.h"

namespace lobby::detail {

void DragWindow(kvwin::Wnd& window, POINT clientPoint) {
    POINT screen = clientPoint;
    window.ClientToScreen(&screen);
    window.PostMessage(WM_NCLBUTTONDOWN, WPARAM(HTCAPTION), MAKELPARAM(WORD(screen.x), WORD(screen.y)));
    ::SetFocus(nullptr);
}

int ShowPromptBox(kvwin::Wnd* owner, const std::wstring& text, const wchar_t* windowName) {
    CCommMessagebox box(windowName, owner);
    box.SetText(text);
    return static_cast<int>(box.DoModal());
}

void OpenWebPage(int entry, bool withSecretKey) {
    std::wstring address;
    {
        LockedLobby lobby = LockLobby();
        address = withSecretKey ? lobby->addresses.WithSecretKey(entry, lobby->account.secretKey)
                                : lobby->addresses.Entry(entry);
    }
    kvwin::OpenWebAddress(address.c_str());
}

void DestroyWindowOf(HWND& window) {
    if (window != nullptr) {
        if (kvwin::Wnd* local = kvwin::Wnd::FromHandle(window)) local->DestroyWindow();
    }
    window = nullptr;
}

}  // namespace lobby::detail
