// The network results that network threads handed to the main dialog, given to the pages
// open now (player/neighbours/net_results.h).
#include "player/karvona_player_dlg.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"

CKarvonaPlayerDlg::Area CKarvonaPlayerDlg::NetResultsArea() {
    static const MessageEntry messages[] = {
        {UM_NET_RESULTS, &CKarvonaPlayerDlg::OnNetResults},
    };
    return {messages, {}, {}};
}

LRESULT CKarvonaPlayerDlg::OnNetResults(WPARAM, LPARAM) {
    player::TheNetResults().DeliverPosted(*this);
    return 0;
}
