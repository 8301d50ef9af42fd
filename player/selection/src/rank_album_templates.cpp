/*
 * Registers a plain WS_POPUP dialog template under each rank, letter-choice, album and
 * background-settings id; the static's initialiser runs once, so repeated calls register nothing
 * again.
 */
#include "selection/rank_album_templates.h"

#include "kvwin/dialog.h"
#include "player/neighbours/song_selection.h"

void RegisterRankAndAlbumTemplates() {
    static const bool registered = [] {
        for (UINT id : {kRankHostTemplate, kRankListTemplate, kLetterChoiceTemplate, player::kAlbumPageTemplate,
                        player::kBackgroundSettingsTemplate}) {
            kvwin::DialogTemplate page;
            page.style = WS_POPUP;
            kvwin::RegisterDialogTemplate(id, page);
        }
        return true;
    }();
    (void)registered;
}
