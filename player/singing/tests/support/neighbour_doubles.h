// The shell's parts the singing view calls, as its tests have them: the player's real
// menus with their page stacks (a page popped while its own code runs goes once that code
// has returned), and the tips recorded in place of the tip window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/multi_dlg_list.h"

namespace singing::test {

struct Tip {
    int itemId;
    int displayMs;
    std::wstring text;
    std::uint32_t argb;
};

// The tips shown in the test that runs now.
struct NeighbourLog {
    std::vector<Tip> tips;
};

// Installs the parts once for the process, empties both stacks, points the kit at them and
// clears the log. Call from each test's SetUp after the kit's.
void UseTestNeighbours();
NeighbourLog& Seen();
// The main menu's stack, on which the tests open their pages.
MultiDlgList& MainStack();

}  // namespace singing::test
