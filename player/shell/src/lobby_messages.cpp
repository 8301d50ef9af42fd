/*
 * Sends WM_COPYDATA records to the lobby's window, which is looked up again for each send. The
 * code and text helpers pass through SendCopyDataToLobby; 0 means no window was found, 1 that the
 * send was made, whatever the lobby answered.
 */
#include "player/lobby_messages.h"

#include <string>

#include "karvo/copydata_protocol.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"

int SendCopyDataToLobby(WPARAM wParam, const COPYDATASTRUCT* data) {
    const HWND lobby = ::FindWindow(karvo::copydata::kDialogClass, karvo::copydata::kLobbyWindowTitle);
    if (lobby == nullptr) return 0;
    ::SendMessage(lobby, WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(data));
    return 1;
}

namespace player {

int SendCodeToLobby(ULONG_PTR code) {
    COPYDATASTRUCT data{code, 0, nullptr};
    return SendCopyDataToLobby(0, &data);
}

int SendTextToLobby(ULONG_PTR code, std::wstring_view text) {
    // This string owns the bytes the record points to and must live until the synchronous send
    // returns.
    std::string bytes = karvo::copydata::EncodeText(text);
    COPYDATASTRUCT data{code, static_cast<DWORD>(bytes.size()), bytes.data()};
    return SendCopyDataToLobby(0, &data);
}

}  // namespace player
