#include "dialog_templates.h"

#include "kvwin/control_codes.h"
#include "kvwin/dialog.h"
#include "kvwin/styles.h"
#include "lobby/login_dlg.h"
#include "lobby/login_windows.h"
#include "lobby/main_dlg.h"

namespace lobby {

void RegisterLobbyTemplates() {
    // The main window: the signature edit, kept hidden (the signature window edits it).
    kvwin::DialogTemplate main;
    main.width = 350;
    main.height = 597;
    main.controls.push_back({L"Edit", 1008, L"", ES_AUTOHSCROLL, 10, 10, 160, 20});
    kvwin::RegisterDialogTemplate(IDD_KARVOMOBILE_DIALOG, main);

    // The login window: its own edits stay hidden and disabled behind the overlay's.
    kvwin::DialogTemplate login;
    login.width = kLoginWidth;
    login.height = kLoginHeight;
    login.controls.push_back({L"Edit", 1050, L"", ES_AUTOHSCROLL, kOverlayLeft, kOverlayTop, 200, 20});
    login.controls.push_back({L"Edit", 1051, L"", ES_AUTOHSCROLL | ES_PASSWORD, kOverlayLeft, kOverlayTop + 43, 200, 20});
    kvwin::RegisterDialogTemplate(IDD_LOGIN_DIALOG, login);

    kvwin::DialogTemplate overlay;
    overlay.width = kOverlayWidth;
    overlay.height = kOverlayHeight;
    overlay.controls.push_back({L"Edit", UINT(kAccountEditId), L"", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0,
                                kOverlayWidth, 20});
    overlay.controls.push_back({L"Edit", UINT(kPasswordEditId), L"",
                                WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, 0, 43, kOverlayWidth, 20});
    kvwin::RegisterDialogTemplate(IDD_LOGIN_OVERLAY, overlay);
}

}  // namespace lobby
