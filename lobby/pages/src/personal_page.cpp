// The main window's opener of the personal page.
#include "lobby/main_dlg.h"
#include "lobby/page_resources.h"
#include "lobby/pages.h"
#include "lobby/personal_infor_dlg.h"

namespace lobby {

std::unique_ptr<CLobbyPage> OpenPersonalPage(CKarvoMobileDlg& main) {
    auto page = std::make_unique<CPersonalInforDlg>(L"CPersonalInforDlg", main);
    if (!page->Create(IDD_PERSONAL_INFOR, &main)) return nullptr;
    page->ShowWindow(SW_SHOW);
    return page;
}

}  // namespace lobby
