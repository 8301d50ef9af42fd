/*
 * Connects the dialogs to the main dialog, the application and the engine, tolerating a main
 * dialog that does not exist.
 */
#include "player_links.h"

#include "karvona/karvona.h"
#include "kvwin/queue.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "uikit/kit_context.h"
#include "uikit/list_base.h"

namespace player::dialogs {

CKarvonaPlayerDlg* MainDialog() { return GetMainDialog(); }

void PostToMainDialog(UINT message, WPARAM wParam, LPARAM lParam) {
    // Posting returns at once, so the caller's next steps run before the main dialog handles the
    // message.
    if (const HWND main = GetMainDialogWindow()) ::PostMessage(main, message, wParam, lParam);
}

int EnginePlayState() {
    const uikit::KitHost& host = uikit::GetKitHost();
    // A play state function set by the kit's host takes precedence over the engine's own.
    return host.playState != nullptr ? host.playState() : KarvoGetPlayState();
}

CKarvonaPlayerApp* App() { return GetPlayerApp(); }

void ForgetPage(const CListBase* page) {
    CKarvonaPlayerDlg* main = GetMainDialog();
    if (main == nullptr) return;
    if (main->m_pListPage == page) main->m_pListPage = nullptr;
    if (main->m_pAlbumDlg == page) main->m_pAlbumDlg = nullptr;
}

void PlaceOverMainDialog(CListBase& page) {
    CKarvonaPlayerDlg* main = GetMainDialog();
    if (main == nullptr || main->GetSafeHwnd() == nullptr || page.GetSafeHwnd() == nullptr) return;
    RECT client{};
    main->GetClientRect(&client);
    const UIBackgroundDef& record = page.BackgroundRecord();
    // Centres the page horizontally and takes its top offset and size from the background record.
    // A client width of 1280 and a page width of 400 give (1280 - 400) / 2 = 440, added to the
    // page origin.
    page.MoveWindow(main->m_ptPageOrigin.x + (client.right - record.width) / 2, main->m_ptPageOrigin.y + record.top,
                    record.width, record.height);
}

}  // namespace player::dialogs
