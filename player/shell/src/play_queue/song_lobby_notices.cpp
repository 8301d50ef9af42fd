// The song texts the player sends to the lobby.
#include "karvonet/main_interface.h"
#include "karvonet/song_records.h"
#include "kvwin/queue.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/lobby_messages.h"
#include "player/play_queue.h"
#include "player/play_queue_entries.h"
#include "player/song_road.h"

namespace player {

namespace {

// Stands in for a comma inside a song name, because the lobby text uses the plain comma to
// separate its fields.
constexpr wchar_t kFullWidthComma = L'\uFF0C';

// Read on the window thread, where the queue and its entries live.
std::wstring MakeSongText(int kind) {
    CMissonManager* queue = CMissonManager::GetInstance();
    CBaseMisson* current = queue != nullptr ? queue->GetCurrentMisson() : nullptr;
    // With no queue or no current entry the text is a lone comma, that is, an empty id and an
    // empty name.
    if (current == nullptr) return SongTextForLobby(L"", L"");
    const SongRecord& song = current->m_song;
    if (kind == kNotifyChargeRecording) {
        std::wstring order;
        // For an entry that is not a CMissonRec the order stays empty but is still passed, so the
        // text keeps its third field and ends in a comma.
        if (auto* recording = dynamic_cast<CMissonRec*>(current)) order = recording->GetChargeOrderText();
        return SongTextForLobby(song.m_strSongId, song.m_strSongName, &order);
    }
    if (kind == kNotifySongStarted) {
        const SongInfoRecord row = MakeSongInfoRecord(song, true);
        CKarvonaPlayerApp* app = GetPlayerApp();
        // The row is a local, and its address is good only until this function returns.
        if (app != nullptr && app->m_pMainInterface != nullptr) app->m_pMainInterface->AndSongInfoToHistorySongList(&row);
        return SongTextForLobby(row.SONGID, row.SONGNAME);
    }
    return SongTextForLobby(song.m_strSongId, song.m_strSongName);
}

}  // namespace

// A null order gives two fields and an empty one gives three. Id 12 with the name "A,B" becomes
// "12,A,B" with the second comma full-width, so a split on the plain comma still finds two fields.
std::wstring SongTextForLobby(const std::wstring& songId, const std::wstring& songName, const std::wstring* order) {
    std::wstring name = songName;
    for (wchar_t& c : name) {
        if (c == L',') c = kFullWidthComma;
    }
    std::wstring text = songId + L',' + name;
    if (order != nullptr) text += L',' + *order;
    return text;
}

}  // namespace player

int NotifyLobbyOfSong(int kind, WPARAM wParam) {
    std::wstring text;
    // The charge dialog asks from a worker thread of its own; the entry is read where it lives.
    if (HWND dialog = GetMainDialogWindow()) {
        // The lambda fills text by reference, so the call has to finish before text is encoded
        // below. If it fails nothing is sent, yet the result is still 1.
        if (!kvwin::CallOnWindowThread(dialog, [&] { text = player::MakeSongText(kind); })) return 1;
    } else {
        text = player::MakeSongText(kind);
    }
    const std::string bytes = karvo::copydata::EncodeText(text);
    // data points into bytes, which must stay alive and unchanged until the send returns. The size
    // leaves out the terminating zero.
    COPYDATASTRUCT data{static_cast<ULONG_PTR>(kind), static_cast<DWORD>(bytes.size()), const_cast<char*>(bytes.data())};
    SendCopyDataToLobby(wParam, &data);
    return 1;
}
