#include "selection/song_selection_install.h"

#include <memory>
#include <utility>

#include "kvwin/control_codes.h"
#include "player/neighbours/page_makers.h"
#include "selection/queue_list_page.h"
#include "selection/singer_list_page.h"
#include "selection/song_classify_page.h"
#include "selection/song_list_page.h"

namespace selection {

namespace {

std::function<INT_PTR(kvwin::Wnd*)>& BackgroundChooser() {
    static std::function<INT_PTR(kvwin::Wnd*)> chooser;
    return chooser;
}

class SelectionNeighbour : public player::SongSelection {
public:
    INT_PTR RunBackgroundChooser(kvwin::Wnd* parent) override {
        return BackgroundChooser() ? BackgroundChooser()(parent) : IDCANCEL;
    }
    void StoreSongListPage(const std::vector<SongRecord>& rows, CListBase* listPage) override {
        selection::StoreSongListPage(rows, listPage);
    }
    void StoreSingerListPage(const std::vector<player::SingerRecord>& rows, int currentPage) override {
        selection::StoreSingerListPage(rows, currentPage);
    }
    // No rows is how the singer page hears that its request failed.
    void SingerListFailed() override { selection::StoreSingerListPage({}, 0); }
};

CListBase* MakeClassPage(const player::PageRequest& request) {
    return new CSongClassifyPage(request.windowName.empty() ? player::kPageSongClassify : request.windowName,
                                 request.parent);
}

CListBase* MakeSongListPage(const player::PageRequest& request) {
    auto* page = new CSongListPage(player::kPageSongList, request.parent);
    if (request.listMode != 0) page->SetListMode(request.listMode);
    if (!request.titleImage.empty()) page->SetTypeImage(request.titleImage);
    return page;
}

CListBase* MakeQueuePage(const player::PageRequest& request) {
    auto* page = new CDlgMissonList(request.windowName.empty() ? L"CSingerListPage" : request.windowName, request.parent);
    if (!request.titleImage.empty()) page->SetTypeImage(request.titleImage);
    page->SetListMode(request.listMode);
    page->SetEntries(request.entries);
    page->ResetPages();
    return page;
}

}  // namespace

void SetBackgroundChooser(std::function<INT_PTR(kvwin::Wnd* parent)> chooser) { BackgroundChooser() = std::move(chooser); }

void InstallSongSelection(player::Neighbours& parts) {
    parts.songSelection = std::make_unique<SelectionNeighbour>();
    player::RegisterPageMaker(player::kPageSongClassify, MakeClassPage);
    player::RegisterPageMaker(player::kPageSongList, MakeSongListPage);
    player::RegisterPageMaker(player::kPageQueue, MakeQueuePage);
}

}  // namespace selection
