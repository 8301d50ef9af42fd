/*
 * Answers each call from the global application or kit object and falls back to a substitute when
 * that object, or a font name in it, is missing.
 */
#include "player_context.h"

#include "player/karvona_player_app.h"
#include "uikit/foundation_dialog.h"
#include "uikit/kit_context.h"

std::wstring ApplicationFontFamily() {
    const CKarvonaPlayerApp* app = GetPlayerApp();
    if (app != nullptr && !app->GetFontName().empty()) return app->GetFontName();
    return uikit::GetApplicationFontName();
}

std::wstring AlternateFontFamily() {
    const CKarvonaPlayerApp* app = GetPlayerApp();
    if (app != nullptr && !app->GetAltFontName().empty()) return app->GetAltFontName();
    return uikit::GetApplicationFontName();
}

int& SharedMicDelay() {
    // Being static, this value outlives the call, so the returned reference stays valid and keeps
    // its delay between calls.
    static int ownDelay = 0;
    CKarvonaPlayerApp* app = GetPlayerApp();
    return app != nullptr ? app->MicDelaySetting() : ownDelay;
}

HWND MainDialogWindow() {
    const CKarvoFoundationDlg* main = uikit::GetKitHost().mainDialog;
    return main != nullptr ? main->GetSafeHwnd() : nullptr;
}
