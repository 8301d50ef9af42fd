// The login windows as the shell reaches them: the splash on its own thread, and the
// login dialog the main dialog opens modally (UM_SHOW_LOGIN) or keeps open beside it
// (UM_RESET_LOGIN).
#include "karvo/media/graph_interfaces.h"
#include "karvona/karvona.h"
#include "kvwin/modal.h"
#include "kvwin/window_api.h"
#include "player/engine_play_state.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/login_windows_impl.h"
#include "player/neighbours/neighbours.h"

namespace player {

namespace {

class PlayerLoginWindows : public LoginWindows {
public:
    void RunSplash(HWND parent, int step, SplashHandle& handle) override {
        // The splash's timers tick on this thread while the start keeps the GUI thread busy.
        kvwin::KeepModalWindowsOnThisThread();
        {
            CSpalshDlg splash(kvwin::Wnd::FromHandle(parent), step, handle);
            splash.DoModal();
            handle.Withdraw();
        }
    }

    void OnShowLogin(CKarvonaPlayerDlg& dialog) override {
        CLoginDlg login(&dialog);
        if (login.DoModal() != IDOK) {
            Menus& menus = TheMenus();
            menus.HideTop(kMainMenuStack);
            menus.HideTop(kSingMenuStack);
            menus.SetMenuState(kMenuStateNone);
            dialog.SetForegroundWindow();
            dialog.SendMessage(WM_COMMAND, IDCANCEL);
        }
        dialog.SetForegroundWindow();
    }

    void OnResetLogin(CKarvonaPlayerDlg& dialog) override {
        if (CKarvonaPlayerApp* app = GetPlayerApp()) {
            app->m_strLoginUser.clear();
            app->m_strLoginPassword.clear();
            app->m_strLoginTicket.clear();
            app->m_bLoggedIn = 0;
        }
        if (KarvoGetPlayState() != kEngineStopped && dialog.m_pVideoPlayer)
            if (IMediaControl* control = dialog.m_pVideoPlayer->MediaControl()) control->Stop();
        if (auto* kept = dynamic_cast<CLoginDlg*>(dialog.m_pPopupPage.get()); kept != nullptr && kept->GetSafeHwnd()) {
            kept->ShowWindow(SW_SHOW);
            return;
        }
        dialog.m_pPopupPage.reset();
        auto login = std::make_unique<CLoginDlg>(&dialog);
        if (login->Create(kLoginDialogTemplate, &dialog)) login->ShowWindow(SW_SHOW);
        dialog.m_pPopupPage = std::move(login);
    }
};

}  // namespace

std::unique_ptr<LoginWindows> NewPlayerLoginWindows() { return std::make_unique<PlayerLoginWindows>(); }

}  // namespace player
