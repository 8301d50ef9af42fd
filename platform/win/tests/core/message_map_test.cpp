// Message tables: entries answer their messages (ranges included) and everything else
// reaches the base class's procedure exactly once.
#include <gtest/gtest.h>

#include <vector>

#include "kvwin/message_map.h"
#include "kvwin/wnd.h"

namespace {

// Sends messages to a page that hands its WindowProc to RouteMessage, and checks both the answers
// and what falls through. A message listed in the page's table is answered by the member function
// of its entry. Another one goes to BasePage, which records it before passing it on to Wnd, so the
// record lists just what the table did not take.
constexpr UINT kSongListReady = WM_USER + 5;

class BasePage : public kvwin::Wnd {
public:
    std::vector<UINT> reachedBase;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        reachedBase.push_back(message);
        return Wnd::WindowProc(message, wParam, lParam);
    }
};

class SongPage : public BasePage {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSongListReady(WPARAM wParam, LPARAM) { return static_cast<LRESULT>(wParam) + 1; }
    LRESULT OnReserved(WPARAM, LPARAM) { return 77; }

    static const kvwin::MessageEntry<SongPage> kMessages[];
};

// The optional third field is the last message of a range and belongs to it: WM_USER + 11 and + 12
// both give 77, while + 13 falls through and gives 0.
const kvwin::MessageEntry<SongPage> SongPage::kMessages[] = {
    {kSongListReady, &SongPage::OnSongListReady},
    {WM_USER + 10, &SongPage::OnReserved, WM_USER + 12},
};

LRESULT SongPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return kvwin::RouteMessage<BasePage>(this, kMessages, message, wParam, lParam);
}

TEST(MessageMap, EntriesAnswerTheirMessagesAndTheRestReachesTheBase) {
    SongPage page;
    ASSERT_TRUE(page.CreateMessageWindow(L"SongPage"));
    // Drops whatever reached the base during creation, so that the final comparison covers the
    // four sends alone.
    page.reachedBase.clear();
    EXPECT_EQ(page.SendMessage(kSongListReady, 41), 42);
    EXPECT_EQ(page.SendMessage(WM_USER + 11), 77);
    EXPECT_EQ(page.SendMessage(WM_USER + 12), 77);
    EXPECT_EQ(page.SendMessage(WM_USER + 13), 0);
    EXPECT_EQ(page.reachedBase, (std::vector<UINT>{WM_USER + 13}));
}

}  // namespace
