// The stand-ins of the neighbours not yet installed: no windows, nothing kept, questions
// answered with IDCANCEL.
#pragma once

#include "player/neighbours/neighbours.h"

namespace player::stand_in {

std::unique_ptr<SingingView> NewSingingView();
std::unique_ptr<SongSelection> NewSongSelection();
std::unique_ptr<Recording> NewRecording();
std::unique_ptr<LobbyLink> NewLobbyLink();
std::unique_ptr<NetResults> NewNetResults();
std::unique_ptr<LoginWindows> NewLoginWindows();
std::unique_ptr<Menus> NewMenus();
std::unique_ptr<MessageDialogs> NewMessageDialogs();
std::unique_ptr<ChargeDialogs> NewChargeDialogs();
std::unique_ptr<SidePanels> NewSidePanels();

}  // namespace player::stand_in
