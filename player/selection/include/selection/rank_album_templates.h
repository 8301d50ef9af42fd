// The dialog templates of the rank lists and the letter choice (the album page's and the
// background settings' are the shell's: player/neighbours/song_selection.h). None holds
// controls: each window's buttons, texts and pictures come from its UI definition, and its
// place from its window record.
#pragma once

#include "kvwin/types.h"

inline constexpr UINT kRankHostTemplate = 110;
inline constexpr UINT kRankListTemplate = 112;
inline constexpr UINT kLetterChoiceTemplate = 147;

// Registers the five templates once; every window of these pages does it before it is made.
void RegisterRankAndAlbumTemplates();
