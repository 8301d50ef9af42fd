// Where the player's centred pages and dialogs stand over the main dialog.
#pragma once

class CListBase;

namespace player::dialogs {

// Moves the page to the centre of the main dialog's content: x = origin x + (client
// width - its record's width) / 2, y = origin y + its record's top, at its record's size.
void PlaceOverMainDialog(CListBase& page);

}  // namespace player::dialogs
