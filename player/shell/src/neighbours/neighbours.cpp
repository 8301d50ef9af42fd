#include "player/neighbours/neighbours.h"

#include "stand_ins.h"

namespace player {

namespace {

// Made with the stand-ins on first use; replaced only by InstallNeighbours, before the start.
Neighbours& Installed() {
    // A local static is built once, on the first call, even if several threads make that call
    // together.
    static Neighbours installed{
        stand_in::NewSingingView(),  stand_in::NewSongSelection(), stand_in::NewRecording(),
        stand_in::NewLobbyLink(),    stand_in::NewNetResults(),    stand_in::NewLoginWindows(),
        stand_in::NewMenus(),        stand_in::NewMessageDialogs(), stand_in::NewChargeDialogs(),
        stand_in::NewSidePanels(),
    };
    return installed;
}

template <class Part>
void Replace(std::unique_ptr<Part>& slot, std::unique_ptr<Part>& part) {
    // An empty part leaves the slot as it is, so a caller may fill in just some fields and no slot
    // turns null.
    if (part) slot = std::move(part);
}

}  // namespace

void InstallNeighbours(Neighbours neighbours) {
    Neighbours& installed = Installed();
    Replace(installed.singingView, neighbours.singingView);
    Replace(installed.songSelection, neighbours.songSelection);
    Replace(installed.recording, neighbours.recording);
    Replace(installed.lobbyLink, neighbours.lobbyLink);
    Replace(installed.netResults, neighbours.netResults);
    Replace(installed.loginWindows, neighbours.loginWindows);
    Replace(installed.menus, neighbours.menus);
    Replace(installed.messageDialogs, neighbours.messageDialogs);
    Replace(installed.chargeDialogs, neighbours.chargeDialogs);
    Replace(installed.sidePanels, neighbours.sidePanels);
}

SingingView& TheSingingView() { return *Installed().singingView; }
SongSelection& TheSongSelection() { return *Installed().songSelection; }
Recording& TheRecording() { return *Installed().recording; }
LobbyLink& TheLobbyLink() { return *Installed().lobbyLink; }
NetResults& TheNetResults() { return *Installed().netResults; }
LoginWindows& TheLoginWindows() { return *Installed().loginWindows; }
Menus& TheMenus() { return *Installed().menus; }
MessageDialogs& TheMessageDialogs() { return *Installed().messageDialogs; }
ChargeDialogs& TheChargeDialogs() { return *Installed().chargeDialogs; }
SidePanels& TheSidePanels() { return *Installed().sidePanels; }

}  // namespace player
