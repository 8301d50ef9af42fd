// The splash window shown while the player starts, and the account login page the main
// dialog opens. The login windows implement this class and the program's main installs
// it (neighbours.h); until then a stand-in shows no splash and no login page.
#pragma once

#include <mutex>

#include "kvwin/types.h"

class CKarvonaPlayerDlg;

namespace player {

// The splash's window as the start reaches it: the splash's thread publishes it, the start
// posts to it, and an end the start asks for holds even when it comes before the window.
class SplashHandle {
public:
    // The splash's thread, once its window exists; false when the end was asked already
    // (the splash then ends at once).
    bool Publish(HWND window);
    // The splash's thread, when its window goes.
    void Withdraw();
    // Posts to the splash's window; false when there is none.
    bool Post(UINT message, WPARAM wParam, LPARAM lParam);
    // Ends the splash, now or as soon as its window exists.
    void Close(UINT closeMessage);

private:
    std::mutex m_lock;
    HWND m_window = nullptr;   // guarded by m_lock
    bool m_closing = false;    // guarded by m_lock
};

class LoginWindows {
public:
    virtual ~LoginWindows() = default;
    // On the splash thread: makes the splash (dialog 190) with the parent and the start
    // step, publishes its window, runs it modally until it ends, then withdraws the window
    // and deletes the splash.
    virtual void RunSplash(HWND parent, int step, SplashHandle& handle) = 0;
    // The main dialog's UM_SHOW_LOGIN and UM_RESET_LOGIN.
    virtual void OnShowLogin(CKarvonaPlayerDlg& dialog) = 0;
    virtual void OnResetLogin(CKarvonaPlayerDlg& dialog) = 0;
};

}  // namespace player
