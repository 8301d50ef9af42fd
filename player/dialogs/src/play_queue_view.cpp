/*
 * Gives the dialogs a narrow view of the play queue, answered by the application's queue unless
 * another view is installed. The default view looks the queue manager up on each call, so a
 * missing queue or current entry yields an empty answer instead of a failure.
 */
#include "dialogs/play_queue_view.h"

#include "player/play_queue.h"
#include "player/play_queue_entries.h"

namespace player::dialogs {

namespace {

// The application's play queue (none before it is made and after it went).
class ApplicationQueue : public PlayQueueView {
public:
    int CurrentKind() override {
        CBaseMisson* current = Current();
        return current != nullptr ? current->GetKind() : kNoCurrentEntry;
    }
    std::wstring CurrentSongId() override {
        CBaseMisson* current = Current();
        return current != nullptr ? current->m_song.m_strSongId : std::wstring();
    }
    std::wstring CurrentSongName() override {
        CBaseMisson* current = Current();
        return current != nullptr ? current->m_song.m_strSongName : std::wstring();
    }
    std::vector<CBaseMisson*> PendingEntries() override {
        std::vector<CBaseMisson*> entries;
        CMissonManager* queue = CMissonManager::GetInstance();
        // The range includes its last index: 5 pending entries ask for 0 to 4. The count check
        // keeps an empty queue from asking for 0 to -1.
        if (queue != nullptr && queue->GetPendingCount() > 0) queue->GetPendingRange(0, queue->GetPendingCount() - 1, entries);
        return entries;
    }
    void InsertRecordingOfCurrentFirst(int keyChoice) override {
        CMissonManager* queue = CMissonManager::GetInstance();
        CBaseMisson* current = Current();
        // Checked before the allocation, so no entry is made that the queue could not take.
        if (queue == nullptr || current == nullptr) return;
        auto* recording = new CMissonRec(current->m_song);
        // Set before the insertion, so the entry is complete when the queue receives it.
        recording->m_nKeyChoice = keyChoice;
        queue->InsertMissonFirst(recording);
    }

private:
    static CBaseMisson* Current() {
        CMissonManager* queue = CMissonManager::GetInstance();
        return queue != nullptr ? queue->GetCurrentMisson() : nullptr;
    }
};

std::unique_ptr<PlayQueueView>& Installed() {
    static std::unique_ptr<PlayQueueView> view = std::make_unique<ApplicationQueue>();
    return view;
}

}  // namespace

void InstallPlayQueueView(std::unique_ptr<PlayQueueView> view) {
    // Null is ignored, so there is a view to return at any time. Replacing the view destroys the
    // former one, and references to it taken earlier become invalid.
    if (view) Installed() = std::move(view);
}

PlayQueueView& ThePlayQueueView() { return *Installed(); }

}  // namespace player::dialogs
