// The song selection's part of the player: the shell's song selection neighbour (the page
// caches the network results fill) and the makers of the pages the menus open. The
// program's main calls it before the start.
#pragma once

#include <functional>

#include "player/neighbours/neighbours.h"

namespace selection {

void InstallSongSelection(player::Neighbours& parts);

// The background chooser the neighbour runs; until one is given it answers IDCANCEL.
void SetBackgroundChooser(std::function<INT_PTR(kvwin::Wnd* parent)> chooser);

}  // namespace selection
