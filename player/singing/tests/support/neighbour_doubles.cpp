/*
 * Gives the singing view's tests the shell parts it calls. The real dialog parts and singing view
 * are gathered in one Neighbours object, whose message dialogs are then a recorder that writes
 * tips to the log Seen hands out. UseTestNeighbours installs them once, then empties the log and
 * both menu stacks on every call, so no test starts with another's tips or pages.
 */
#include "support/neighbour_doubles.h"

#include <memory>

#include "dialogs/dialog_parts.h"
#include "player/neighbours/neighbours.h"
#include "singing/singing_view.h"
#include "uikit/kit_context.h"

namespace singing::test {

namespace {

NeighbourLog g_log;

class RecordedTips : public player::MessageDialogs {
public:
    std::unique_ptr<player::NoticeWindow> NewNotice(kvwin::Wnd*, const std::wstring&, int) override { return nullptr; }
    void ShowTipText(int itemId, int displayMs, const std::wstring& text, std::uint32_t argb) override {
        g_log.tips.push_back({itemId, displayMs, text, argb});
    }
    // Answers cancel at once, so a test never waits in a modal loop.
    INT_PTR RunOkCancel(kvwin::Wnd*, const std::wstring&) override { return IDCANCEL; }
    INT_PTR RunNoticeOkCancel(kvwin::Wnd*, const std::wstring&, int) override { return IDCANCEL; }
};

}  // namespace

void UseTestNeighbours() {
    static const bool installed = [] {
        player::Neighbours parts;
        player::dialogs::AddDialogParts(parts);
        singing::AddSingingView(parts);
        // Set after both Add calls, so the recorder stands whatever they put there.
        parts.messageDialogs = std::make_unique<RecordedTips>();
        player::InstallNeighbours(std::move(parts));
        return true;
    }();
    (void)installed;
    g_log = {};
    MainMenuStack().Clear();
    SingMenuStack().Clear();
    uikit::GetKitHost().menuStacks[player::kMainMenuStack] = &MainMenuStack();
    uikit::GetKitHost().menuStacks[player::kSingMenuStack] = &SingMenuStack();
}

NeighbourLog& Seen() { return g_log; }
MultiDlgList& MainStack() { return MainMenuStack(); }

}  // namespace singing::test
