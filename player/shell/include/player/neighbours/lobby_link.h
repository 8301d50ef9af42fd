// The player's side of the message exchange with the lobby that the rest of the shell
// calls: the main dialog's copy-data messages, the song texts sent to the lobby, and a
// device choice from the lobby. The lobby link implements this class and the program's
// main installs it (neighbours.h); until then a stand-in takes no message and sends
// nothing. The sending itself is SendCopyDataToLobby (player/lobby_messages.h); the song
// texts are NotifyLobbyOfSong (player/song_road.h).
#pragma once

#include "karvo/copydata_protocol.h"
#include "kvwin/types.h"

class CKarvonaPlayerDlg;

namespace player {

class LobbyLink {
public:
    virtual ~LobbyLink() = default;
    // The main dialog's WM_COPYDATA; the result is the message's.
    virtual LRESULT OnCopyData(CKarvonaPlayerDlg& dialog, HWND from, const COPYDATASTRUCT& data) = 0;
    virtual void ApplyDeviceRecord(const karvo::copydata::DeviceChoiceRecord& record) = 0;
};

}  // namespace player
