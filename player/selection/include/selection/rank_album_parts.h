// The rank lists, the album page, the background settings and the letter choice as the
// player reaches them: page makers for the menus and the song class page, the background
// chooser of a recording, and the keeping of scored songs for the rank lists. The
// program's main adds them after the song list pages' parts, before the start.
#pragma once

#include "player/neighbours/neighbours.h"

namespace player::selection {

// Registers the page makers and takes over the song selection part: the background
// chooser and the scored songs are served here, the list page caches by the part that
// was installed before (when there is one).
void AddRankAndAlbumParts(Neighbours& parts);

// The modal background chooser ("CDlgBKSel") under the parent.
INT_PTR RunBackgroundChooser(kvwin::Wnd* parent);

}  // namespace player::selection
