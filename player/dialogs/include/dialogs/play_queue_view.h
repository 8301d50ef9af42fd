// What the menus and the charge dialogs need of the play queue: the current entry's kind
// and song, the pending entries, and a recording of the current song put first. The
// application's queue (CMissonManager) answers, unless a test installs another.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CBaseMisson;

namespace player::dialogs {

inline constexpr int kNoCurrentEntry = -1;
inline constexpr int kEntryRecording = 1;

class PlayQueueView {
public:
    virtual ~PlayQueueView() = default;
    // CBaseMisson::GetKind of the current entry (0 sing, 1 record, 2 scored), or -1.
    virtual int CurrentKind() = 0;
    // The current entry's song id and name; both empty without a current entry.
    virtual std::wstring CurrentSongId() = 0;
    virtual std::wstring CurrentSongName() = 0;
    // The pending entries, first to last (CMissonManager::GetPendingRange of all of them).
    virtual std::vector<CBaseMisson*> PendingEntries() = 0;
    // A new recording entry (CMissonRec) of a copy of the current entry's song, with the
    // key choice, put first in the pending queue (CMissonManager::InsertMissonFirst);
    // nothing without a current entry.
    virtual void InsertRecordingOfCurrentFirst(int keyChoice) = 0;
};

// Replaces the application's queue (a test's); null keeps what is there.
void InstallPlayQueueView(std::unique_ptr<PlayQueueView> view);
PlayQueueView& ThePlayQueueView();

}  // namespace player::dialogs
