// The menus and dialogs in their surroundings: the shipped skin and definitions, the
// installed parts, the application object, a main dialog that notes what is posted to
// it, a play state and a play queue the test sets, and stand-in pages registered for
// every page the menus open.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/play_queue_view.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/neighbours/page_makers.h"
#include "uikit/list_base.h"

namespace dialogs_test {

// The main dialog, with the messages posted to it that the menus and dialogs send.
class TestMainDialog : public CKarvonaPlayerDlg {
public:
    struct Post {
        UINT message;
        WPARAM wParam;
        bool operator==(const Post&) const = default;
    };
    std::vector<Post> posts;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
};

// What a stand-in page was made with.
struct MadePage {
    std::wstring page;
    player::PageRequest request;
};

// A page of a later part of the player: it keeps its request; a click on its button 101
// runs the test's action.
class StandInPage : public CListBase {
public:
    StandInPage(const std::wstring& page, const player::PageRequest& request);
    ~StandInPage() override;
    void OnButtonClick(int id) override;

    static std::function<void(StandInPage&)>& OnClick();
    static int& Alive();
    std::wstring page;
    int clicks = 0;
};

// The play queue as the test sets it.
class FakeQueue : public player::dialogs::PlayQueueView {
public:
    int CurrentKind() override { return kind; }
    std::wstring CurrentSongId() override { return songId; }
    std::wstring CurrentSongName() override { return songName; }
    std::vector<CBaseMisson*> PendingEntries() override { return pending; }
    void InsertRecordingOfCurrentFirst(int keyChoice) override { recordings.push_back(keyChoice); }

    int kind = player::dialogs::kNoCurrentEntry;
    std::wstring songId;
    std::wstring songName;
    std::vector<CBaseMisson*> pending;
    std::vector<int> recordings;
};

class DialogsTest : public testing::Test {
public:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    TestMainDialog& Main() { return *m_main; }
    CKarvonaPlayerApp& App();
    FakeQueue& Queue();
    static int& PlayState();
    std::vector<MadePage>& Made();

    // Runs the event loop for a while (posts, layered updates).
    static void Settle(int ms = 40);
    // The window names of a stack's pages, top first.
    static std::vector<std::wstring> StackNames(int stack);
    // The window names of the visible windows of the menus and their pages.
    static std::vector<std::wstring> VisiblePages();
    // A real click (press and release) in the middle of a window's control.
    static void ClickControl(HWND dialog, int id);
    static void ClickAt(HWND window, int x, int y);
    // What a window shows (its layered image), as 32-bit ARGB.
    static QImage Shown(HWND window);
    // Runs the action from the event loop, after the messages posted before it: for a
    // modal dialog the test starts next.
    void Later(std::function<void()> action);
    // A key pressed and released in the window that has the focus.
    static void PressKey(int qtKey);

private:
    std::unique_ptr<TestMainDialog> m_main;
    std::unique_ptr<kvwin::Wnd> m_later;
    std::vector<std::function<void()>> m_actions;
};

// The window name of a page; a stand-in page's the name it was asked for by.
std::wstring NameOf(const CListBase* page);
// The play state the kit's host reports.
int& DialogsTestPlayState();

}  // namespace dialogs_test
