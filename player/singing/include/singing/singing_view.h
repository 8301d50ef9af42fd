// The singing view as the player's shell reaches it (player/neighbours/singing_view.h):
// the lyric window, the background video player, the live pitch curve, the score window,
// the tuning console, the voice key test and the key choice. The program's main installs
// it before the start.
#pragma once

#include <memory>

#include "player/neighbours/singing_view.h"

namespace singing {

std::unique_ptr<player::SingingView> NewSingingView();

}  // namespace singing
