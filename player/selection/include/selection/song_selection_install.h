// The song selection's part of the player: the shell's song selection neighbour (the page
// caches the network results fill, the background chooser, the ring tone's letter choice,
// the scored songs kept for the rank lists) and the makers of the pages the menus open.
// The program's main calls it before the start.
#pragma once

#include "player/neighbours/neighbours.h"

namespace selection {

void InstallSongSelection(player::Neighbours& parts);

}  // namespace selection
