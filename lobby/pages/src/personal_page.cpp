// The personal page; empty until the member pages are built.
#include "lobby/pages.h"

namespace lobby {

std::unique_ptr<CLobbyPage> OpenPersonalPage(CKarvoMobileDlg&) { return nullptr; }

}  // namespace lobby
