// The player's recording side as the shell reaches it (player::Recording): the program's
// main installs it among the neighbours.
#pragma once

#include <memory>

#include "player/neighbours/recording.h"

std::unique_ptr<player::Recording> NewPlayerRecording();
