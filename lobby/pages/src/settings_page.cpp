// The settings page; empty until the member pages are built.
#include "lobby/pages.h"

namespace lobby {

std::unique_ptr<CLobbyPage> OpenSettingsPage(CKarvoMobileDlg&) { return nullptr; }

}  // namespace lobby
