// The player's menus, message dialogs, charge dialogs and side panels as the shell
// reaches them (player/neighbours/): the program's main adds them to the parts it
// installs, before the start.
#pragma once

#include "player/neighbours/neighbours.h"

namespace player::dialogs {

void AddDialogParts(Neighbours& parts);

}  // namespace player::dialogs
