/*
 * Carries out actions that several lobby windows share. The web addresses and the account key are
 * read from the shared lobby state under its lock, and the font family is taken from the
 * application object, with a built-in name when there is no object or no chosen font.
 */
#include "window_helpers.h"

#include "kvwin/messages.h"
#include "kvwin/shell.h"
#include "kvwin/window_api.h"
#include "kvwin/wnd.h"
#include "lobby/lobby_app.h"
#include "lobby/lobby_state.h"
#include "lobbykit/comm_messagebox.h"
#include "lobbykit/lobby_kit.h"

namespace lobby::detail {

void DragWindow(kvwin::Wnd& window, POINT clientPoint) {
    POINT screen = clientPoint;
    window.ClientToScreen(&screen);
    // WORD keeps the low 16 bits of a coordinate, so -5 on a screen left of the main one travels
    // as 0xFFFB and reads as -5 again when taken as signed.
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
        // The lock lives only in this block, so the browser is opened from a copied address while
        // the lobby state is free.
        LockedLobby lobby = LockLobby();
        address = withSecretKey ? lobby->addresses.WithSecretKey(entry, lobby->account.secretKey)
                                : lobby->addresses.Entry(entry);
    }
    kvwin::OpenWebAddress(address.c_str());
}

std::wstring ApplicationFamily() {
    const CKarvoMobileApp* app = CKarvoMobileApp::Get();
    return app != nullptr && !app->GetFontName().empty() ? app->GetFontName() : std::wstring(lobbykit::kLobbyFontFamily);
}

std::unique_ptr<kvgdi::Font> PixelFont(const std::wstring& family, float pixels) {
    return std::make_unique<kvgdi::Font>(family.c_str(), pixels, kvgdi::FontStyleRegular, kvgdi::UnitPixel);
}

void DestroyWindowOf(HWND& window) {
    if (window != nullptr) {
        if (kvwin::Wnd* local = kvwin::Wnd::FromHandle(window)) local->DestroyWindow();
    }
    // Cleared even when no local window was found, so the caller cannot use the old handle again.
    window = nullptr;
}

}  // namespace lobby::detail
