// What the player's shell uses of the song selection pages: the background chooser of a
// recording, and the page caches the network results fill. The song selection implements
// this class and the program's main installs it (neighbours.h); until then a stand-in
// stores nothing. The pages the menus open are registered as page makers (page_makers.h).
#pragma once

#include <string>
#include <vector>

#include "kvwin/messages.h"
#include "kvwin/types.h"

namespace kvwin {
class Wnd;
}
class CListBase;
class SongRecord;

namespace player {

struct ScoreResult;

// One row of a singer list as the network result hands it to the singer page's cache.
struct SingerRecord {
    int page = 0;        // the reply's current page, from 1
    int pageCount = 0;
    std::wstring singerName;
    std::wstring singerNo;
};

// List modes of the song list page the menus open.
inline constexpr int kSongListSongBook = 3;
inline constexpr int kSongListHistory = 4;
// The queue page's list kind of the pending entries.
inline constexpr int kQueueListPending = 2;

class SongSelection {
public:
    virtual ~SongSelection() = default;
    // The background chooser ("CDlgBKSel") run modally; the application's background mode
    // holds the choice afterwards.
    virtual INT_PTR RunBackgroundChooser(kvwin::Wnd* parent) = 0;
    // The letter choice of a ring tone (CDlgUserSel, "DlgUserSel"), run modally: the
    // choice 0 to 8 (the letters A to I), -1 when none was made. Without the dialog no
    // letter is chosen.
    virtual int RunLetterChoice(kvwin::Wnd* /*parent*/) { return -1; }
    // A scored song just ended (window thread): kept for the rank lists. The result's
    // records are the engine's and are copied at once.
    virtual void KeepScoredSong(const ScoreResult& /*result*/) {}
    // The network results (player_net_results.h) call these three on the window thread,
    // with copies made on the network thread: a page read here is open, and nothing else
    // writes its cache meanwhile.
    // Copies a page of songs into the cache of the list page open now (the main dialog's
    // m_pListPage; rows not empty). UM_LIST_DATA (0, 0) follows it to the page.
    virtual void StoreSongListPage(const std::vector<SongRecord>& rows, CListBase* listPage) = 0;
    // Copies a page of singers into the singer page cache and tells the open singer page.
    virtual void StoreSingerListPage(const std::vector<SingerRecord>& rows, int currentPage) = 0;
    // A singer list request failed: the open singer page, which asked, is told (not the
    // top of the menu stack, which may be a song list page by then).
    virtual void SingerListFailed() {}
};

// The templates of the pages the menus open.
inline constexpr UINT kSongClassifyTemplate = 153;
inline constexpr UINT kSongListTemplate = 154;
inline constexpr UINT kQueuePageTemplate = 156;
inline constexpr UINT kAlbumPageTemplate = 307;
inline constexpr UINT kBackgroundSettingsTemplate = 1110;

}  // namespace player
