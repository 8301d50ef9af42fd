// The play queue's sequences: pending, current and played entries.
#include <algorithm>

#include "kvwin/queue.h"
#include "player/karvona_player_dlg.h"
#include "player/main_dialog_messages.h"
#include "player/play_queue.h"
#include "player/song_data_cache.h"

namespace {

template <class Sequence>
int CopyRange(const Sequence& entries, int first, int last, std::vector<CBaseMisson*>& out) {
    // A negative first position would read before the sequence.
    if (first < 0 || last < first || static_cast<size_t>(last) >= entries.size()) return 0;
    out.assign(entries.begin() + first, entries.begin() + last + 1);
    return 1;
}

}  // namespace

CMissonManager::~CMissonManager() {
    for (CBaseMisson* entry : m_pending) delete entry;
    for (CBaseMisson* entry : m_played) delete entry;
    // The current entry is the queue's too; at exit nothing else holds it.
    delete m_pCurrent;
}

int CMissonManager::Queue(CBaseMisson* entry, bool atFront) {
    if (entry == nullptr) return 0;
    if (atFront) m_pending.push_front(entry);
    else m_pending.push_back(entry);
    CKarvonaPlayerDlg* dialog = GetMainDialog();
    if (dialog != nullptr && dialog->m_songCache != nullptr)
        dialog->m_songCache->Request(entry->m_song.m_strSongId, dialog->GetSafeHwnd());
    // One call for the next entry while the queue is idle: a second one, for an entry
    // added before the first was handled, would pass the first entry over.
    if (m_pCurrent == nullptr && !m_bNextSongPosted) {
        if (HWND window = GetMainDialogWindow()) m_bNextSongPosted = ::PostMessage(window, UM_NEXT_SONG, 0, 0) != FALSE;
    }
    return 1;
}

int CMissonManager::AddMisson(CBaseMisson* entry) { return Queue(entry, false); }

int CMissonManager::InsertMissonFirst(CBaseMisson* entry) { return Queue(entry, true); }

int CMissonManager::NextMisson() {
    m_bNextSongPosted = false;
    if (m_pCurrent != nullptr) {
        m_played.push_back(m_pCurrent);
        m_pCurrent = nullptr;
    }
    if (m_pending.empty()) return 0;
    m_pCurrent = m_pending.front();
    m_pending.pop_front();
    return 1;
}

int CMissonManager::GetPendingRange(int first, int last, std::vector<CBaseMisson*>& out) const {
    return CopyRange(m_pending, first, last, out);
}

int CMissonManager::GetPlayedRange(int first, int last, std::vector<CBaseMisson*>& out) const {
    return CopyRange(m_played, first, last, out);
}

int CMissonManager::RemovePending(CBaseMisson* entry) {
    const auto found = std::find(m_pending.begin(), m_pending.end(), entry);
    if (found == m_pending.end()) return 0;
    m_pending.erase(found);
    // The entry's use of its song goes with it (queued again, it counts again): songs
    // dropped from the queue would otherwise fill the cache for good.
    CKarvonaPlayerDlg* dialog = GetMainDialog();
    if (dialog != nullptr && dialog->m_songCache != nullptr) dialog->m_songCache->Release(entry->m_song.m_strSongId);
    return 1;
}
