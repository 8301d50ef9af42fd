/*
 * Puts up a topmost, click-through popup that plays nothing but remembers which movie it was
 * given. CreateFlashWindow replaces the window behind the caller's handle and sends the path as a
 * message; FlashWindowMovie reads it back through the handle. The object deletes itself with its
 * window, so callers keep only the HWND.
 */
#include "uikit/flash_window.h"

#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "kvwin/wnd.h"

namespace {

class FlashWindow : public kvwin::Wnd {
public:
    const std::wstring& Movie() const { return m_movie; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kFlashLoadMovieMessage) {
            const auto* record = reinterpret_cast<const FlashMovieRecord*>(lParam);
            // The text is copied because the record belongs to the sender; a null record or path
            // stores an empty string.
            m_movie = record != nullptr && record->moviePath != nullptr ? record->moviePath : L"";
            return 0;
        }
        return kvwin::Wnd::WindowProc(message, wParam, lParam);
    }

protected:
    // Nobody else holds the object: it goes with its window.
    void PostNcDestroy() override { delete this; }

private:
    std::wstring m_movie;
};

}  // namespace

void CreateFlashWindow(const RECT& rect, HWND owner, HWND& window, const std::wstring& moviePath) {
    if (window != nullptr && ::IsWindow(window)) {
        if (kvwin::Wnd* old = kvwin::Wnd::FromHandle(window)) old->DestroyWindow();
    }
    // Cleared before creation, so a failure leaves the caller with null and not the old handle.
    window = nullptr;
    auto* flash = new FlashWindow;
    // No movie plays, so the window lets the mouse through to what is seen under it.
    if (!flash->CreateEx(WS_EX_LAYERED | WS_EX_TRANSPARENT, kFlashWindowClass, L"", WS_POPUP | WS_VISIBLE, rect.left, rect.top,
                         rect.right - rect.left, rect.bottom - rect.top, owner)) {
        delete flash;
        return;
    }
    window = flash->GetSafeHwnd();
    flash->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    flash->BringWindowToTop();
    const FlashMovieRecord record{moviePath.c_str()};
    // Must be sent, not posted: the record is a local that is gone once this function returns.
    flash->SendMessage(kFlashLoadMovieMessage, 0, reinterpret_cast<LPARAM>(&record));
}

std::wstring FlashWindowMovie(HWND window) {
    // The cast gives null for a window of another class, which then reads as an empty path.
    const auto* flash = dynamic_cast<const FlashWindow*>(kvwin::Wnd::FromHandle(window));
    return flash != nullptr ? flash->Movie() : std::wstring();
}
