/*
 * Lets threads post to the splash window through a handle that may come and go. One lock covers
 * the handle and the closing flag, so Withdraw() cannot slip in between the null check and the
 * post.
 */
#include "kvwin/queue.h"
#include "player/neighbours/login_windows.h"

namespace player {

bool SplashHandle::Publish(HWND window) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Close() came first: the window is not recorded, and false tells its maker that no close
    // message will reach it.
    if (m_closing) return false;
    m_window = window;
    return true;
}

void SplashHandle::Withdraw() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_window = nullptr;
}

bool SplashHandle::Post(UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::mutex> guard(m_lock);
    // False means either that no window is published or that the post itself failed.
    return m_window != nullptr && ::PostMessage(m_window, message, wParam, lParam);
}

void SplashHandle::Close(UINT closeMessage) {
    std::lock_guard<std::mutex> guard(m_lock);
    // The flag is never reset here, so a window published after this is refused even if none was
    // open to get the message.
    m_closing = true;
    if (m_window != nullptr) ::PostMessage(m_window, closeMessage, 0, 0);
}

}  // namespace player
