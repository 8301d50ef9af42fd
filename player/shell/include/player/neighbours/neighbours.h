// The player's parts that the shell calls but does not include: each stands behind one
// class of this folder. The program's main installs the real ones before the start; a
// part not yet installed is served by a stand-in that makes no windows, keeps nothing and
// answers questions with IDCANCEL. Installed parts stay until the process ends and are
// read from any thread (network results, upload events), so they are installed once,
// before anything runs.
#pragma once

#include <memory>

#include "player/neighbours/charge_dialogs.h"
#include "player/neighbours/lobby_link.h"
#include "player/neighbours/login_windows.h"
#include "player/neighbours/menus.h"
#include "player/neighbours/message_dialogs.h"
#include "player/neighbours/net_results.h"
#include "player/neighbours/recording.h"
#include "player/neighbours/side_panels.h"
#include "player/neighbours/singing_view.h"
#include "player/neighbours/song_selection.h"

namespace player {

struct Neighbours {
    std::unique_ptr<SingingView> singingView;
    std::unique_ptr<SongSelection> songSelection;
    std::unique_ptr<Recording> recording;
    std::unique_ptr<LobbyLink> lobbyLink;
    std::unique_ptr<NetResults> netResults;
    std::unique_ptr<LoginWindows> loginWindows;
    std::unique_ptr<Menus> menus;
    std::unique_ptr<MessageDialogs> messageDialogs;
    std::unique_ptr<ChargeDialogs> chargeDialogs;
    std::unique_ptr<SidePanels> sidePanels;
};

// Installs the given parts; a part left null keeps what it had (the stand-in at first).
void InstallNeighbours(Neighbours neighbours);

SingingView& TheSingingView();
SongSelection& TheSongSelection();
Recording& TheRecording();
LobbyLink& TheLobbyLink();
NetResults& TheNetResults();
LoginWindows& TheLoginWindows();
Menus& TheMenus();
MessageDialogs& TheMessageDialogs();
ChargeDialogs& TheChargeDialogs();
SidePanels& TheSidePanels();

}  // namespace player
