// The rank lists, the album page and the background settings as the menus and the song
// class page open them, and the modal background chooser of a recording. The song
// selection's install (song_selection_install.h) registers them with the song pages.
#pragma once

#include "kvwin/types.h"

#include <string>

namespace kvwin {
class Wnd;
}
class CSongsRankList;

namespace selection {

// Registers the page makers of the rank list, the album page and the background settings.
void RegisterRankAndAlbumPages();

// The modal score panel ("CScoreDetailWnd") of a rank list row's score detail file.
void RunScorePanel(CSongsRankList& list, const std::wstring& detailPath);

// The modal background chooser ("CDlgBKSel") under the parent.
INT_PTR RunBackgroundChooser(kvwin::Wnd* parent);

}  // namespace selection
