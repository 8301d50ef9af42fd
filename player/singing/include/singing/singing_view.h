// The singing view as the player's shell reaches it: the neighbour class
// (player/neighbours/singing_view.h: the lyric window, the background video player, the
// live pitch curve, the score window and the key choice) and the makers of its two pages,
// the tuning console and the voice key test (player/neighbours/page_makers.h). The
// program's main adds it before the start.
#pragma once

#include "player/neighbours/neighbours.h"

namespace singing {

// Puts the singing view into the parts to install, registers its page makers, and takes
// the song and singer names it shows from the play queue's current entry.
void AddSingingView(player::Neighbours& parts);

}  // namespace singing
