/*
 * Builds the surroundings in which the menu and dialog tests run. Skin, window definitions, dialog
 * parts, queue and page makers are installed once per process and stay; SetUp puts the shared
 * state back to known values before it creates a new main dialog, and TearDown empties both menu
 * stacks before that dialog goes. Page requests from the menus end in StandInPage objects, which
 * are counted while they live, so a leaked page fails the test that left it. The remaining helpers
 * send Qt input to windows, run the event loop and read back names and pixels.
 */
#include "support/dialogs_fixture.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>

#include "dialogs/dialog_parts.h"
#include "dialogs/multi_dlg_list.h"
#include "karvo/text_codec.h"
#include "kvwin/msgbox.h"
#include "kvwin/qt_access.h"
#include "kvwin/window_api.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"
#include "support/kvwin_test_support.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"
#include "uikit/message_box.h"
#include "uikit/skin_names.h"
#include "uikit/ui_definition.h"

namespace dialogs_test {

namespace {

// The pages of later parts, as small pages of their own with a button.
const char* const kStandInWindows = R"(<root><WND>
  <CSongClassifyPage><BACKGROUND IMAGEF="Page\BK" LEFT="-2" TOP="96" WIDTH="1024" HEIGHT="640"/>
    <BUTTON RESID="101" CONTENT="选择" LEFT="64" TOP="96" WIDTH="256" HEIGHT="72" NORMAL_IMAGE_RESID="Button\Normal"/>
  </CSongClassifyPage>
  <CSongListPage><BACKGROUND IMAGEF="Page\BK" LEFT="-2" TOP="96" WIDTH="1024" HEIGHT="640"/>
    <STRING RESID="DownLoadTip" CONTENT="正在下载……" LEFT="64" TOP="560" WIDTH="512" HEIGHT="56" SIZEFONT="30"
            RED="233" GREEN="249" BLUE="251" BISSHOW="0"/>
    <BUTTON RESID="101" CONTENT="选择" LEFT="64" TOP="96" WIDTH="256" HEIGHT="72" NORMAL_IMAGE_RESID="Button\Normal"/>
  </CSongListPage>
  <CSingerListPage><BACKGROUND IMAGEF="Page\BK" LEFT="-2" TOP="96" WIDTH="1024" HEIGHT="640"/>
    <BUTTON RESID="101" CONTENT="选择" LEFT="64" TOP="96" WIDTH="256" HEIGHT="72" NORMAL_IMAGE_RESID="Button\Normal"/>
  </CSingerListPage>
  <CMyAlbumDlg14><BACKGROUND IMAGEF="Page\BK" LEFT="-2" TOP="96" WIDTH="1024" HEIGHT="640"/></CMyAlbumDlg14>
  <CBKOfSongSetDlg><BACKGROUND IMAGEF="Page\BK" LEFT="-2" TOP="96" WIDTH="1024" HEIGHT="640"/></CBKOfSongSetDlg>
  <CTuningDlg><BACKGROUND IMAGEF="Page\BK" LEFT="-2" TOP="96" WIDTH="1024" HEIGHT="640"/></CTuningDlg>
  <CDingDiaoDlg><BACKGROUND IMAGEF="Page\BK" LEFT="-2" TOP="96" WIDTH="1024" HEIGHT="640"/></CDingDiaoDlg>
  <ChoiceOfEveryButton><BACKGROUND IMAGEF="Dialog\BK" LEFT="-2" TOP="160" WIDTH="960" HEIGHT="400"/>
    <STRING RESID="TitleTxt" CONTENT="歌曲：" LEFT="32" TOP="12" WIDTH="896" HEIGHT="64" SIZEFONT="32"
            RED="233" GREEN="249" BLUE="251" BISSHOW="1"/>
    <BUTTON RESID="801" LEFT="32" TOP="96" WIDTH="160" HEIGHT="64" NORMAL_IMAGE_RESID="Button\Normal"/>
    <BUTTON RESID="802" LEFT="208" TOP="96" WIDTH="160" HEIGHT="64" NORMAL_IMAGE_RESID="Button\Normal"/>
    <BUTTON RESID="803" LEFT="384" TOP="96" WIDTH="160" HEIGHT="64" NORMAL_IMAGE_RESID="Button\Normal"/>
    <BUTTON RESID="804" LEFT="560" TOP="96" WIDTH="160" HEIGHT="64" NORMAL_IMAGE_RESID="Button\Normal"/>
    <BUTTON RESID="805" LEFT="736" TOP="96" WIDTH="160" HEIGHT="64" NORMAL_IMAGE_RESID="Button\Normal"/>
    <BUTTON RESID="806" LEFT="32" TOP="192" WIDTH="160" HEIGHT="64" NORMAL_IMAGE_RESID="Button\Normal"/>
    <BUTTON RESID="807" LEFT="208" TOP="192" WIDTH="160" HEIGHT="64" NORMAL_IMAGE_RESID="Button\Normal"/>
    <BUTTON RESID="808" LEFT="384" TOP="192" WIDTH="160" HEIGHT="64" NORMAL_IMAGE_RESID="Button\Normal"/>
    <BUTTON RESID="809" LEFT="560" TOP="192" WIDTH="160" HEIGHT="64" NORMAL_IMAGE_RESID="Button\Normal"/>
    <BUTTON RESID="810" LEFT="736" TOP="192" WIDTH="160" HEIGHT="64" NORMAL_IMAGE_RESID="Button\Normal"/>
  </ChoiceOfEveryButton>
</WND></root>)";

const wchar_t* const kStandInPages[] = {
    player::kPageSongClassify, player::kPageSongList,       player::kPageQueue,       player::kPageAlbum,
    player::kPageBackgroundSettings, player::kPageTuningConsole, player::kPageVoiceKeyTest,
};

// Posted by Later to the m_later window, one message for each queued action.
constexpr UINT kLaterMessage = WM_USER + 300;

UIDefinitionTable g_definitions;
// Not the owner: the object belongs to the installed play queue view, and this pointer is set in
// SetUpTestSuite, so Queue() may be used only after that.
FakeQueue* g_queue = nullptr;
std::vector<MadePage> g_made;
std::vector<std::wstring> g_kitMessages;

// The kit's host is given a plain function, which reads the state anew at every call, so a test
// may change it at any time.
int FakePlayState() { return DialogsTestPlayState(); }

void RecordKitMessage(const std::wstring& text) { g_kitMessages.push_back(text); }

// The skin's relative names are written with backslashes; these become slashes while the folder
// stays as given: "/skin" and "Data\UIXML\a.xml" give "/skin/Data/UIXML/a.xml".
std::wstring Under(const std::wstring& folder, std::wstring relative) {
    for (wchar_t& c : relative) {
        if (c == L'\\') c = L'/';
    }
    return folder + L"/" + relative;
}

// Built at the first call and then shared by the tests of the process, which is why SetUp resets
// its fields one by one.
CKarvonaPlayerApp& TheApp() {
    static CKarvonaPlayerApp app;
    return app;
}

}  // namespace

// Handed out by reference so that tests can write it; SetUp returns it to 3.
int& DialogsTestPlayState() {
    static int state = 3;
    return state;
}

// --- the main dialog ---

BOOL TestMainDialog::OnInitDialog() {
    // The base runs first, so that timers it sets during its own start are there to be stopped
    // below.
    const BOOL result = CKarvonaPlayerDlg::OnInitDialog();
    // No lobby watches over the test; the test opens the menus itself.
    KillTimer(TIMER_LOBBY_WATCH);
    KillTimer(TIMER_SCENE_CHECK);
    EnableWindow(TRUE);
    return result;
}

// Messages meet four fates: a request for the menu buttons is noted and still handled by the
// player's dialog, quit and stop are noted and end here, closing a page ends here without a note,
// and the rest goes straight to the base.
LRESULT TestMainDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case UM_SHOW_MENU_BUTTONS:
        posts.push_back({message, wParam});
        break;
    case UM_QUIT_PLAYER:
    case UM_STOP_SONG:
        posts.push_back({message, wParam});
        return 0;
    case UM_CLOSE_PAGE:
        return 0;
    default:
        break;
    }
    return CKarvonaPlayerDlg::WindowProc(message, wParam, lParam);
}

// --- stand-in pages ---

StandInPage::StandInPage(const std::wstring& name, const player::PageRequest& request)
    : CListBase(0, request.windowName, request.parent), page(name) {
    ++Alive();
}

StandInPage::~StandInPage() { --Alive(); }

// The id is ignored, so any button of the page runs the action. During a page's first click the
// action reads clicks as 1; after the handler it is 2.
void StandInPage::OnButtonClick(int) {
    ++clicks;
    if (OnClick()) OnClick()(*this);
    // The page's own state after whatever the action did: it must still be there.
    ++clicks;
}

std::function<void(StandInPage&)>& StandInPage::OnClick() {
    static std::function<void(StandInPage&)> action;
    return action;
}

int& StandInPage::Alive() {
    static int alive = 0;
    return alive;
}

// --- the fixture ---

void DialogsTest::SetUpTestSuite() {
    // GoogleTest calls SetUpTestSuite for each suite, derived fixtures included; the static
    // initialiser makes the installation happen only at the first call.
    static const bool ready = [] {
        kvwin::SetApplicationTitle(L"KarvonaPlayer");
        // Kit messages are recorded in place of a box that would wait for an answer.
        uikit::SetKitMessageBox(&RecordKitMessage);
        uikit::SetKitProfile(uikit::kPlayerKitProfile);
        TheApp().m_strFontName = L"微软雅黑";
        TheApp().m_strAltFontName = L"微软雅黑";
        uikit::SetApplicationFontName(L"微软雅黑");
        // Without KARVO_SKIN_DIR the current folder is tried; if the skin is not there, the first
        // assertion in SetUp reports it.
        const char* folder = std::getenv("KARVO_SKIN_DIR");
        const std::wstring skin = folder != nullptr ? karvo::Utf8ToWide(folder) : L".";
        CImageResManager::GetInstance()->Load(Under(skin, uikit::kSkinPackageFile), Under(skin, uikit::kImageListFile));
        LoadUIDefinitionText(kStandInWindows, g_definitions);
        LoadUIDefinitionFile(Under(skin, std::wstring(L"Data\\UIXML\\") + uikit::kUIDefinitionFile), g_definitions);
        uikit::SetUIDefinitionTable(&g_definitions);

        player::Neighbours parts;
        player::dialogs::AddDialogParts(parts);
        player::InstallNeighbours(std::move(parts));
        auto queue = std::make_unique<FakeQueue>();
        // Taken before the move below, which leaves queue empty.
        g_queue = queue.get();
        player::dialogs::InstallPlayQueueView(std::move(queue));
        for (const wchar_t* page : kStandInPages) {
            const std::wstring name = page;
            // The name is captured by value because the maker is called long after this loop has
            // ended.
            player::RegisterPageMaker(name, [name](const player::PageRequest& request) {
                g_made.push_back({name, request});
                return new StandInPage(name, request);
            });
        }
        return true;
    }();
    (void)ready;
}

void DialogsTest::SetUp() {
    // A failed assertion here leaves SetUp at once, and GoogleTest then skips the test body but
    // still runs TearDown.
    ASSERT_NE(uikit::GetUIDefinitionTable()->Find(L"MainMenu"), nullptr) << "the shipped skin was not found";
    g_menuState = player::kMenuStateMain;
    g_prevMenuState = player::kMenuStateMain;
    g_hFocusPage = nullptr;
    *g_queue = FakeQueue();
    g_made.clear();
    g_kitMessages.clear();
    PlayState() = 3;
    StandInPage::OnClick() = nullptr;
    CKarvonaPlayerApp& app = TheApp();
    app.m_bLoggedIn = 0;
    app.m_settings.language = 1;
    app.m_toneState = ToneState();
    app.m_accountState = karvo::copydata::AccountStateRecord{};
    app.m_serviceAddresses = {};
    app.m_strSecretKey.clear();
    app.m_pMainInterface = nullptr;

    // Created only after the resets above, so its start-up code sees the default state and not
    // what the last test left.
    m_main = std::make_unique<TestMainDialog>();
    ASSERT_TRUE(m_main->Create(kMainDialogTemplate, nullptr));
    uikit::KitHost& host = uikit::GetKitHost();
    host.playState = &FakePlayState;
    // The same numbering as in StackNames: 0 is the main stack, 1 the sing stack.
    host.menuStacks[0] = &MainMenuStack();
    host.menuStacks[1] = &SingMenuStack();
    auto later = std::make_unique<kvwin::test::RecordingWnd>();
    later->CreateEx(0, L"DialogsTestLater", L"", WS_POPUP, 0, 0, 10, 10, nullptr);
    later->SetHandler([this](UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message != kLaterMessage || m_actions.empty()) return false;
        // The action leaves the list before it runs: it may start a modal loop in which the next
        // message arrives here, and that one must find its own action in front, not this one
        // again.
        auto action = std::move(m_actions.front());
        m_actions.erase(m_actions.begin());
        action();
        return true;
    });
    m_later = std::move(later);
    Settle();
    // Whatever the dialog's start posted has been delivered by now and is forgotten, so posts
    // holds only what the test causes.
    m_main->posts.clear();
}

// The action is queued before its message is posted, so the handler finds it when the message
// comes; actions run in the order they were given.
void DialogsTest::Later(std::function<void()> action) {
    m_actions.push_back(std::move(action));
    m_later->PostMessage(kLaterMessage);
}

void DialogsTest::PressKey(int qtKey) {
    QWidget* widget = kvwin::WidgetOf(::GetFocus());
    if (widget == nullptr) widget = QApplication::focusWidget();
    ASSERT_NE(widget, nullptr) << "no window has the focus";
    kvwin::test::SendKey(widget, QEvent::KeyPress, qtKey);
    kvwin::test::SendKey(widget, QEvent::KeyRelease, qtKey);
}

// The helper window goes first, so no waiting action can run while the pages are taken down. The
// stacks are cleared while the main dialog still exists.
void DialogsTest::TearDown() {
    m_later.reset();
    m_actions.clear();
    MainMenuStack().Clear();
    SingMenuStack().Clear();
    StandInPage::OnClick() = nullptr;
    m_main.reset();
    // Gives pages whose deletion is still pending in the event loop time to go before they are
    // counted.
    Settle(10);
    EXPECT_EQ(StandInPage::Alive(), 0);
}

CKarvonaPlayerApp& DialogsTest::App() { return TheApp(); }
FakeQueue& DialogsTest::Queue() { return *g_queue; }
int& DialogsTest::PlayState() { return DialogsTestPlayState(); }
std::vector<MadePage>& DialogsTest::Made() { return g_made; }

void DialogsTest::Settle(int ms) { kvwin::test::PumpFor(ms); }

std::vector<std::wstring> DialogsTest::StackNames(int stack) {
    std::vector<std::wstring> names;
    for (const CListBase* page : (stack == 0 ? MainMenuStack() : SingMenuStack()).Pages()) names.push_back(NameOf(page));
    return names;
}

// Lists the main stack's pages before the sing stack's; a page without a window is passed over
// before its visibility is asked for.
std::vector<std::wstring> DialogsTest::VisiblePages() {
    std::vector<std::wstring> names;
    for (MultiDlgList* stack : {&MainMenuStack(), &SingMenuStack()}) {
        for (const CListBase* page : stack->Pages()) {
            if (page->GetSafeHwnd() != nullptr && page->IsWindowVisible()) names.push_back(NameOf(page));
        }
    }
    return names;
}

void DialogsTest::ClickAt(HWND window, int x, int y) {
    QWidget* widget = kvwin::WidgetOf(window);
    ASSERT_NE(widget, nullptr);
    kvwin::test::SendMouse(widget, QEvent::MouseButtonPress, {x, y}, Qt::LeftButton, Qt::LeftButton);
    kvwin::test::SendMouse(widget, QEvent::MouseButtonRelease, {x, y}, Qt::LeftButton, Qt::NoButton);
}

// A client rectangle starts at 0, 0, so half its right and bottom is the middle: a 160 by 64
// button is clicked at 80, 32. A failed assertion leaves only this helper, and the calling test
// goes on.
void DialogsTest::ClickControl(HWND dialog, int id) {
    const HWND control = ::GetDlgItem(dialog, id);
    ASSERT_NE(control, nullptr) << "no control " << id;
    RECT rect{};
    ::GetClientRect(control, &rect);
    ClickAt(control, rect.right / 2, rect.bottom / 2);
}

// A window without a widget gives a null image, so a caller should be sure of the window before
// reading pixels.
QImage DialogsTest::Shown(HWND window) {
    QWidget* widget = kvwin::WidgetOf(window);
    return widget != nullptr ? widget->grab().toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
}

std::wstring NameOf(const CListBase* page) {
    if (const auto* standIn = dynamic_cast<const StandInPage*>(page)) return standIn->page;
    return page->WindowName();
}

}  // namespace dialogs_test
