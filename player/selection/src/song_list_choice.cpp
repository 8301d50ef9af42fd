// What a member does with a song of the list: the sing-or-record choice on a copy of the
// row, the three ways into the play queue, and the song book's add and remove.
#include <memory>

#include "dialogs/info_dlg.h"
#include "dialogs/message_dialogs.h"
#include "karvona/karvona.h"
#include "karvonet/main_interface.h"
#include "karvonet/song_records.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/play_queue.h"
#include "player/play_queue_entries.h"
#include "selection/song_list_page.h"
#include "uikit/kit_context.h"

namespace selection {

namespace {

constexpr int kTipMs = 3000;
constexpr std::uint32_t kTipColour = 0xFE1C6AAD;
constexpr std::uint32_t kLoginTipColour = 0xFEFF0000;
constexpr int kLoginTipItem = 1024;
constexpr int kInsertTipItem = 5009;
constexpr int kOrderTipItem = 5011;
constexpr int kRecordTipItem = 5013;

// The answers of the choice dialog as RunChoice handles them. The values must match what the
// dialog returns; a value not listed here does nothing.
enum SongChoice { kChoiceRecord = 0, kChoiceSing = 1, kChoiceFirst = 2, kChoiceScored = 6, kChoiceKeep = 7, kChoiceRemove = 9 };

bool Playing() {
    const uikit::KitHost& host = uikit::GetKitHost();
    // The host's hook has priority when it is set, otherwise the player library is asked; state 1
    // alone counts as playing.
    return (host.playState != nullptr ? host.playState() : KarvoGetPlayState()) == 1;
}

// More than a test: on failure it also shows the login tip, so callers simply return. A missing
// app counts as not logged in.
bool LoggedIn() {
    CKarvonaPlayerApp* app = GetPlayerApp();
    if (app != nullptr && app->m_bLoggedIn == 1) return true;
    ShowTipText(kLoginTipItem, kTipMs, L"请先登录!", kLoginTipColour);
    return false;
}

int PendingCount() {
    CMissonManager* queue = CMissonManager::GetInstance();
    return queue != nullptr ? queue->GetPendingCount() : 0;
}

void AskKey(CBaseMisson& entry) {
    CKarvonaPlayerApp* app = GetPlayerApp();
    // The key is asked for only once the tone state is known; otherwise the entry keeps its
    // default. This has to happen before Queue, which gives the entry away.
    if (app != nullptr && app->m_toneState.known != 0) entry.m_nKeyChoice = app->ShowKeyChoice();
}

void Notice(const std::wstring& text) {
    CKarvonaPlayerDlg* main = GetMainDialog();
    if (main != nullptr && main->m_bNextSongNotice != 0) main->ShowNotice(text);
}

// Takes ownership of the entry. release() hands it to the queue; without a queue the unique_ptr
// deletes it on return.
void Queue(std::unique_ptr<CBaseMisson> entry, bool first) {
    CMissonManager* queue = CMissonManager::GetInstance();
    if (queue == nullptr) return;
    if (first) queue->InsertMissonFirst(entry.release());
    else queue->AddMisson(entry.release());
}

}  // namespace

// Appends the song to the end of the play queue, as a graded or a plain singing entry.
void CSongListPage::Order(const SongRecord& song, bool graded) {
    std::unique_ptr<CBaseMisson> entry;
    if (graded) entry = std::make_unique<MissonSingGrading>(song);
    else entry = std::make_unique<CMissonSing>(song);
    AskKey(*entry);
    if (Playing()) ShowTipText(kOrderTipItem, kTipMs, L"", kTipColour);
    // Counted before the song is queued: 0 means nothing waits ahead of it, so it can be announced
    // as the next song.
    if (PendingCount() == 0) Notice(L"下一首：" + song.m_strSongName + L" ");
    Queue(std::move(entry), false);
}

void CSongListPage::Insert(const SongRecord& song) {
    ShowTipText(kInsertTipItem, kTipMs, L"", kTipColour);
    auto entry = std::make_unique<CMissonSing>(song);
    AskKey(*entry);
    // The test is the reverse of the one in Order: the notice appears when songs are already
    // waiting, because this one goes in front of them.
    if (PendingCount() >= 1) Notice(song.m_strSongName);
    Queue(std::move(entry), true);
}

void CSongListPage::Record(const SongRecord& song) {
    if (Playing()) ShowTipText(kRecordTipItem, kTipMs, L"", kTipColour);
    auto entry = std::make_unique<CMissonRec>(song);
    AskKey(*entry);
    if (PendingCount() == 0) Notice(L"下一首：" + song.m_strSongName);
    Queue(std::move(entry), false);
}

void CSongListPage::OrderSong(bool graded) {
    if (!LoggedIn()) return;
    const std::vector<SongRecord>& rows = CurrentRows();
    // Focus on a button, or on a cell that a short page leaves empty, lies past the rows and
    // orders nothing.
    if (m_focus.focus >= int(rows.size())) return;
    // A copy, so that the key choice, the notice and the queue entry do not depend on the row
    // staying in the cache.
    const SongRecord song = rows[std::size_t(m_focus.focus)];
    Order(song, graded);
}

void CSongListPage::InsertSong() {
    if (!LoggedIn()) return;
    const std::vector<SongRecord>& rows = CurrentRows();
    if (m_focus.focus >= int(rows.size())) return;
    const SongRecord song = rows[std::size_t(m_focus.focus)];
    Insert(song);
}

void CSongListPage::RecordSong() {
    if (!LoggedIn()) return;
    const std::vector<SongRecord>& rows = CurrentRows();
    if (m_focus.focus >= int(rows.size())) return;
    const SongRecord song = rows[std::size_t(m_focus.focus)];
    Record(song);
}

void CSongListPage::RunChoice() {
    // The modal dialog keeps messages flowing, so another Return could arrive here; the flag stops
    // a second dialog from opening over the first.
    if (m_inChoice) return;
    const std::vector<SongRecord>& rows = CurrentRows();
    if (m_focus.focus < 0 || m_focus.focus >= int(rows.size())) return;
    // A copy: a page arriving during the modal choice must not change the song acted on.
    const SongRecord song = rows[std::size_t(m_focus.focus)];
    // Page numbers start at 1 and cache indexes at 0. Taken before the dialog opens, as the page
    // shown may change while it is up.
    const int pageIndex = PageOfRows() - 1;
    m_inChoice = true;
    int choice = CDlgRSSel::kNoChoice;
    {
        // The song book uses a dialog of its own, under another window name.
        CDlgRSSel dialog(m_listMode == kSongBookMode ? L"CListRSSelectDlgFavor" : L"CListRSSelectDlg", this);
        dialog.SetSongName(song.m_strSongName);
        dialog.DoModal();
        choice = dialog.Choice();
    }
    m_inChoice = false;
    // The page's window may have been closed during the dialog. The queue choices work from the
    // copied song, so the result matters just for updating the list after a removal.
    const bool pageAlive = GetSafeHwnd() != nullptr;
    switch (choice) {
    case kChoiceRecord:
        if (LoggedIn()) Record(song);
        break;
    case kChoiceSing:
        if (LoggedIn()) Order(song, false);
        break;
    case kChoiceFirst:
        if (LoggedIn()) Insert(song);
        break;
    case kChoiceScored:
        if (LoggedIn()) Order(song, true);
        break;
    case kChoiceKeep:
        if (CKarvonaPlayerApp* app = GetPlayerApp(); app != nullptr && app->m_pMainInterface != nullptr) {
            // The record is a local whose address is passed, so it lives only until the end of
            // this block.
            const SongInfoRecord record = MakeSongInfoRecord(song, false);
            app->m_pMainInterface->AndSongInfoToSongBook(&record);
        }
        break;
    case kChoiceRemove: {
        // Removal has a meaning in the song book alone; in other lists the answer is ignored.
        if (m_listMode != kSongBookMode) break;
        if (CKarvonaPlayerApp* app = GetPlayerApp(); app != nullptr && app->m_pMainInterface != nullptr) {
            app->m_pMainInterface->DeleteSongInfoFromSongBook(song.m_nRowId);
        }
        if (!pageAlive) break;
        // The row by its song book id: the page may have been refilled meanwhile.
        const std::vector<SongRecord>& page = m_cache.Rows(pageIndex);
        for (std::size_t i = 0; i < page.size(); ++i) {
            // Both ids must match, so a different song that now stands at the old position is left
            // alone.
            if (page[i].m_nRowId == song.m_nRowId && page[i].m_strSongId == song.m_strSongId) {
                m_cache.EraseRow(pageIndex, i);
                // Leaving at once matters: erasing changes the vector that the loop is walking.
                break;
            }
        }
        RedrawRect(nullptr);
        break;
    }
    default:
        break;
    }
}

}  // namespace selection
