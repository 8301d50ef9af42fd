// The main window's opener of the settings page.
#include "lobby/main_dlg.h"
#include "lobby/page_resources.h"
#include "lobby/pages.h"
#include "lobby/setting_dlg.h"

namespace lobby {

std::unique_ptr<CLobbyPage> OpenSettingsPage(CKarvoMobileDlg& main) {
    auto page = std::make_unique<CSettingDlg>(main);
    if (!page->Create(IDD_SETTING_PAGE, &main)) return nullptr;
    page->ShowWindow(SW_SHOW);
    page->SetWindowText(kSettingWindowText);
    return page;
}

}  // namespace lobby
