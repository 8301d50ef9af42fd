// The splash window shown while the player starts, and the account login page the main
// dialog opens. The login windows implement this class and the program's main installs
// it (neighbours.h); until then a stand-in shows no splash and no login page.
#pragma once

#include <atomic>

#include "kvwin/types.h"

class CKarvonaPlayerDlg;

namespace player {

class LoginWindows {
public:
    virtual ~LoginWindows() = default;
    // On the splash thread: makes the splash (dialog 190) with the parent and the start
    // step, publishes its window, runs it modally until it ends, then clears the published
    // window and deletes it.
    virtual void RunSplash(HWND parent, int step, std::atomic<HWND>& published) = 0;
    // The main dialog's UM_SHOW_LOGIN and UM_RESET_LOGIN.
    virtual void OnShowLogin(CKarvonaPlayerDlg& dialog) = 0;
    virtual void OnResetLogin(CKarvonaPlayerDlg& dialog) = 0;
};

}  // namespace player
