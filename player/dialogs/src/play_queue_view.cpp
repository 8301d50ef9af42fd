#include "dialogs/play_queue_view.h"

namespace player::dialogs {

namespace {

class EmptyQueue : public PlayQueueView {
public:
    int CurrentKind() override { return kNoCurrentEntry; }
    std::wstring CurrentSongId() override { return {}; }
    std::wstring CurrentSongName() override { return {}; }
    std::vector<CBaseMisson*> PendingEntries() override { return {}; }
    void InsertRecordingOfCurrentFirst(int) override {}
};

std::unique_ptr<PlayQueueView>& Installed() {
    static std::unique_ptr<PlayQueueView> view = std::make_unique<EmptyQueue>();
    return view;
}

}  // namespace

void InstallPlayQueueView(std::unique_ptr<PlayQueueView> view) {
    if (view) Installed() = std::move(view);
}

PlayQueueView& ThePlayQueueView() { return *Installed(); }

}  // namespace player::dialogs
