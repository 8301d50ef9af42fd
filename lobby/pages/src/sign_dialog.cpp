// The signature window; empty until the member pages are built.
#include "lobby/pages.h"

namespace lobby {

std::unique_ptr<CLobbyPage> MakeSignDialog(CKarvoMobileDlg&) { return nullptr; }
void SetSignDialogText(CLobbyPage&, const std::wstring&) {}
void ShowSignDialogEdit(CLobbyPage&) {}
void HideSignDialogEdit(CLobbyPage&) {}

}  // namespace lobby
