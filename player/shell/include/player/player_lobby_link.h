// The player's end of the message exchange with the lobby: what the main dialog does with
// each copy-data code the lobby sends, and the device choice the lobby hands over. The
// program's main installs it as the shell's lobby link (neighbours.h).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "kvwin/types.h"
#include "player/neighbours/lobby_link.h"

namespace player {

// What the lobby link reads of the play queue's current entry, on the window thread: by
// default the application's queue (CMissonManager); tests hand in their own.
class CurrentEntryView {
public:
    virtual ~CurrentEntryView() = default;
    // The current entry's kind (0 sing, 1 record, 2 sing with a score); none without one.
    virtual std::optional<int> Kind() = 0;
    // The recording entry's audition and its charge confirmation while they run; null
    // otherwise.
    virtual HWND AuditionWindow() = 0;
    virtual HWND ChargeDialogWindow() = 0;
};

std::unique_ptr<LobbyLink> NewPlayerLobbyLink(std::unique_ptr<CurrentEntryView> queue = nullptr);

// A text the lobby sent, from a byte offset of its data: UTF-16LE up to the first zero
// unit, the end of the data (an odd last byte left out) or the first place that is not
// well-formed. Nothing past cbData is read, whether or not the lobby ended the text.
std::wstring ReadLobbyText(const COPYDATASTRUCT& data, std::size_t offset = 0);

}  // namespace player
