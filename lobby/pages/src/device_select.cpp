// The main window's openers of the device pages, each run modally.
#include "lobby/dev_select_dlg.h"
#include "lobby/pages.h"

namespace lobby {

void RunDeviceSelectAvailable(CKarvoMobileDlg& main) {
    CDevSelectAvailable page(main);
    page.DoModal();
}

void RunDeviceSelectDisAvailable(CKarvoMobileDlg& main) {
    CDevSelectDisAvailable page(main);
    page.DoModal();
}

}  // namespace lobby
