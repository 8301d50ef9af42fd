#include "support/selection_fixture.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <deque>
#include <mutex>

#include "dialogs/dialog_parts.h"
#include "dialogs/multi_dlg_list.h"
#include "karvo/testing/allocation_counter.h"
#include "karvo/text_codec.h"
#include "karvonet/main_interface.h"
#include "karvonet/song_interface.h"
#include "karvonet/song_records.h"
#include "kvwin/msgbox.h"
#include "kvwin/qt_access.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"
#include "selection/song_selection_install.h"
#include "support/kvwin_test_support.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_accelerators.h"
#include "uikit/list_base.h"
#include "uikit/kit_context.h"
#include "uikit/message_box.h"
#include "uikit/skin_names.h"
#include "uikit/ui_definition.h"

namespace selection_test {

namespace {

using testing_support::ListHeader;
using testing_support::ScriptedAnswer;

// Both messages go to the relay window, whose handler in Start tells them apart.
constexpr UINT kRelayMessage = WM_USER + 410;
constexpr UINT kChooseMessage = WM_USER + 411;
// The button to press in the next choice dialog; 0 means that no choice is waiting.
int g_pendingChoice = 0;
std::function<void()> g_duringChoice;
int g_choiceTries = 0;
std::wstring g_choiceTitle;
// Lives as long as the process, because the kit is given its address and not a copy.
UIDefinitionTable g_definitions;
std::vector<std::wstring> g_kitMessages;

// One application object serves all tests, so Start has to reset the fields that tests change.
CKarvonaPlayerApp& TheApp() {
    static CKarvonaPlayerApp app;
    return app;
}

int FakePlayState() { return SelectionTest::PlayState(); }
void RecordKitMessage(const std::wstring& text) { g_kitMessages.push_back(text); }

// Skin paths are written with backslashes: "Data\UIXML\x" under "skin" becomes
// "skin/Data/UIXML/x". The folder itself is left as it was given.
std::wstring Under(const std::wstring& folder, std::wstring relative) {
    for (wchar_t& c : relative) {
        if (c == L'\\') c = L'/';
    }
    return folder + L"/" + relative;
}

// The main dialog without the lobby and without starting songs: entries stay pending.
class QuietMainDialog : public CKarvonaPlayerDlg {
protected:
    BOOL OnInitDialog() override {
        const BOOL result = CKarvonaPlayerDlg::OnInitDialog();
        // Stopped after the base class has run, so that timers it starts are caught as well.
        KillTimer(TIMER_LOBBY_WATCH);
        KillTimer(TIMER_SCENE_CHECK);
        EnableWindow(TRUE);
        return result;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Swallowed here, so an entry stays in the queue where the tests can look at it.
        if (message == UM_NEXT_SONG || message == UM_CLOSE_PAGE) return 0;
        return CKarvonaPlayerDlg::WindowProc(message, wParam, lParam);
    }
};

// What the player's result callback hands on: a copy of each reply, posted to the window
// thread, stored there into the page that is open then.
struct Reply {
    int event = 0;
    int result = 0;
    std::vector<SongRecord> songs;
    std::vector<player::SingerRecord> singers;
};
// Guards both the queue and g_relay, which the callback uses outside the window thread.
std::mutex g_replyLock;
std::deque<Reply> g_replies;
HWND g_relay = nullptr;

int RelayCallback(void* data, int /*count*/, int event, int result) {
    Reply reply{event, result, {}, {}};
    // The event decides what data points to, so the cast is right only for these three. Data is
    // read only when the result is 0.
    if ((event == 30000 || event == 2504 || event == 2507) && result == 0 && data != nullptr) {
        for (const SongInfoRecord& row : *static_cast<std::vector<SongInfoRecord>*>(data)) {
            reply.songs.push_back(MakeSongRecord(row));
        }
    } else if (event == 30003 && result == 0 && data != nullptr) {
        for (const SingerInfoRecord& row : *static_cast<std::vector<SingerInfoRecord>*>(data)) {
            reply.singers.push_back({row.currentPage, row.pageTotal, row.SINGERNAME, row.SINGERNO});
        }
    } else if (event != 30000 && event != 30003) {
        // Other events are dropped, and so are failures of 2504 and 2507. A failed 30000 or 30003
        // goes on without rows, so that the page learns of it.
        return 0;
    }
    std::lock_guard<std::mutex> lock(g_replyLock);
    g_replies.push_back(std::move(reply));
    // Posted while the lock is held: Stop clears g_relay under the same lock, so no message goes
    // to a window being destroyed.
    if (g_relay != nullptr) ::PostMessage(g_relay, kRelayMessage, 0, 0);
    return 0;
}

// Empties the whole queue at the first message; the messages of the other replies then find
// nothing and return.
void DeliverReplies() {
    for (;;) {
        Reply reply;
        {
            // The lock covers only the removal, so the callback can queue further replies while a
            // page stores this one.
            std::lock_guard<std::mutex> lock(g_replyLock);
            if (g_replies.empty()) return;
            reply = std::move(g_replies.front());
            g_replies.pop_front();
        }
        CKarvonaPlayerDlg* main = GetMainDialog();
        // Looked up anew for each reply: the rows go to the page open now, which need not be the
        // one that asked.
        CListBase* page = main != nullptr ? main->m_pListPage : nullptr;
        if (reply.event == 30003) {
            // A failed singer query has no rows and is passed on as page 0, which the store
            // refuses. Singers need no open song list page, so this comes before the null check.
            player::TheSongSelection().StoreSingerListPage(reply.singers, reply.singers.empty() ? 0 : reply.singers.front().page);
            continue;
        }
        if (page == nullptr) continue;
        if (reply.result != 0 || reply.songs.empty()) {
            // The 1 in lParam reports a failure; an empty list counts as one too.
            page->PostMessage(UM_LIST_DATA, 0, 1);
            continue;
        }
        // Stored before the message is posted, so the rows are in place when the page handles it.
        player::TheSongSelection().StoreSongListPage(reply.songs, page);
        page->PostMessage(UM_LIST_DATA, 0, 0);
    }
}

std::unique_ptr<kvwin::test::RecordingWnd> g_relayWindow;

// The choice dialogs are titled with their window names.
void ChooseNow() {
    // A leftover message after the choice was made ends here.
    if (g_pendingChoice == 0) return;
    for (const wchar_t* name : {L"CListRSSelectDlg", L"CListRSSelectDlgFavor", L"CMOrderedSelectDlg"}) {
        const HWND dialog = ::FindWindow(nullptr, name);
        if (dialog == nullptr || !::IsWindowVisible(dialog)) continue;
        const int button = g_pendingChoice;
        // Cleared before the action runs, since an action that pumps messages could otherwise
        // bring a second press.
        g_pendingChoice = 0;
        if (g_duringChoice) {
            auto action = std::move(g_duringChoice);
            // A moved-from function may still hold something, so it is emptied explicitly and the
            // action runs only once.
            g_duringChoice = nullptr;
            action();
        }
        g_choiceTitle = name;
        ::PostMessage(dialog, WM_COMMAND, WPARAM(button), 0);
        return;
    }
    // The message is posted before the dialog exists, so the search repeats itself. With 5 ms for
    // each of up to 199 repeats it gives up after about a second.
    if (++g_choiceTries < 200) {
        kvwin::test::PumpFor(5);
        if (g_relayWindow) g_relayWindow->PostMessage(kChooseMessage);
    }
}

}  // namespace

// Rows are numbered from firstRow: row 2 gets ID 102, SongID S2 and the name 曲2. A given longName
// replaces the name in every row.
std::string SongPageXml(int firstRow, int rows, const std::wstring& longName) {
    std::string xml = "<NewDataSet>";
    for (int i = firstRow; i < firstRow + rows; ++i) {
        const std::string n = std::to_string(i);
        const std::string name = longName.empty() ? "曲" + n : karvo::WideToUtf8(longName);
        xml += "<V_MusicList><ID>" + std::to_string(100 + i) + "</ID><SongID>S" + n + "</SongID><SONGNAME>" + name +
               "</SONGNAME><SONGPY>Q</SONGPY><languageCode>1</languageCode><SongNum>N" + n +
               "</SongNum><SongAddress>A</SongAddress><SongType>T</SongType><SongBh>8</SongBh><songerYg>3</songerYg>"
               "<singerName>歌手" + n + "</singerName><singerPy>GS</singerPy><FLASH1>f1</FLASH1><FLASH2>f2</FLASH2>"
               "<FLASH3>f3</FLASH3><FLASH4>f4</FLASH4><FLASH5>f5</FLASH5><singerNo>9" + n +
               "</singerNo><singerBh>7</singerBh></V_MusicList>";
    }
    return xml + "</NewDataSet>";
}

ScriptedAnswer SongPage(int page, int pageCount, int rows) {
    // Numbering runs on across pages of 12, so page 2 starts at row 13 even when fewer rows are
    // asked for.
    return ScriptedAnswer::Compressed(SongPageXml((page - 1) * 12 + 1, rows), testing_support::Compression::Zlib, 0,
                                      ListHeader(uint32_t(pageCount), uint32_t(page), 0));
}

ScriptedAnswer SingerPage(int page, int pageCount, int rows) {
    std::string xml = "<NewDataSet>";
    for (int i = 1; i <= rows; ++i) {
        // The singer's number follows the same count: the third singer of page 1 is "3", the first
        // of page 2 is "13".
        const std::string n = std::to_string((page - 1) * 12 + i);
        xml += "<T_MusicList><singerName>歌手" + n + "</singerName><singerNo>" + n + "</singerNo></T_MusicList>";
    }
    xml += "</NewDataSet>";
    return ScriptedAnswer::Compressed(xml, testing_support::Compression::Zlib, 0,
                                      ListHeader(uint32_t(pageCount), uint32_t(page), 0));
}

std::string Field(const std::string& body, const std::string& name) {
    const std::string open = "<" + name + ">";
    const size_t start = body.find(open);
    // Tells an empty element, which gives "", from an absent one, which gives "(none)", so a test
    // can expect either.
    if (start == std::string::npos) return body.find("<" + name + "/>") != std::string::npos ? "" : "(none)";
    const size_t end = body.find("</" + name + ">", start);
    // In "<TYPE>31</TYPE>" the opening tag is 6 long and the closing one begins at 8, so 2
    // characters are taken.
    return body.substr(start + open.size(), end - start - open.size());
}

// Page and page count travel in each row, so a list of 0 rows carries neither.
std::vector<SongRecord> MakeRows(int page, int pageCount, int rows) {
    std::vector<SongRecord> made;
    for (int i = 0; i < rows; ++i) {
        SongRecord row;
        row.m_nPage = page;
        row.m_nPageCount = pageCount;
        // Starts at 100 again on every page, unlike the song id and name: the first row of page 2
        // has row id 100 but the name 曲13.
        row.m_nRowId = 100 + i;
        row.m_strSongId = L"S" + std::to_wstring((page - 1) * 12 + i + 1);
        row.m_strSongName = L"曲" + std::to_wstring((page - 1) * 12 + i + 1);
        row.m_strSingerName = L"歌手" + std::to_wstring(i + 1);
        made.push_back(row);
    }
    return made;
}

void PrepareSelection() {
    // The skin, the definitions and the installed parts are shared by the whole process, so they
    // are loaded only once.
    static const bool ready = [] {
        kvwin::SetApplicationTitle(L"KarvonaPlayer");
        uikit::SetKitMessageBox(&RecordKitMessage);
        uikit::SetKitProfile(uikit::kPlayerKitProfile);
        TheApp().m_strFontName = L"微软雅黑";
        uikit::SetApplicationFontName(L"微软雅黑");
        const char* folder = std::getenv("KARVO_SKIN_DIR");
        const std::wstring skin = folder != nullptr ? karvo::Utf8ToWide(folder) : L".";
        CImageResManager::GetInstance()->Load(Under(skin, uikit::kSkinPackageFile), Under(skin, uikit::kImageListFile));
        LoadUIDefinitionFile(Under(skin, std::wstring(L"Data\\UIXML\\") + uikit::kUIDefinitionFile), g_definitions);
        uikit::SetUIDefinitionTable(&g_definitions);
        RegisterKitAccelerators();
        // Both sets of parts are gathered in one object and then installed together.
        player::Neighbours parts;
        player::dialogs::AddDialogParts(parts);
        selection::InstallSongSelection(parts);
        player::InstallNeighbours(std::move(parts));
        return true;
    }();
    (void)ready;
}

void SelectionTest::SetUp() {
    // Reads the table that PrepareSelection installs, so that function must have run before any
    // test.
    ASSERT_NE(uikit::GetUIDefinitionTable()->Find(L"CSongListPage"), nullptr) << "the shipped skin was not found";
    g_kitMessages.clear();
    PlayState() = 3;
    ASSERT_TRUE(m_world.Start());
    Settle();
}

bool SelectionWorld::Start() {
    g_menuState = player::kMenuStateMain;
    CKarvonaPlayerApp& app = TheApp();
    app.m_bLoggedIn = 1;
    app.m_toneState = ToneState();
    m_folder = std::make_unique<TempFolder>();
    // Kept so that Stop can return to it before the temporary folder goes.
    m_previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(m_folder->Path());
    m_server = std::make_unique<testing_support::StandInServer>();
    // All services are given the one server's address, before the interfaces are created.
    testing_support::WriteConfig({"KMS", "KIS", "KNS", "KPS", "KUS", "KDS", "SCENEKDS"}, m_server->IP(), m_server->Port());
    m_song = CSongInterface::CreateInstance();
    m_song->SetCallBackFunc(&RelayCallback);
    app.m_pSongInterface = m_song;
    m_mainService = CMainInterface::CreateInstance();
    m_mainService->SetSessionInfo("S-7", L"member");
    m_mainService->SetCallBackFunc(&RelayCallback);
    app.m_pMainInterface = m_mainService;
    m_queue = std::make_unique<CMissonManager>();
    m_main = std::make_unique<QuietMainDialog>();
    // An early return leaves the relay window unmade and g_relay null; Stop copes with such a
    // half-built world.
    if (!m_main->Create(kMainDialogTemplate, nullptr)) return false;
    uikit::KitHost& host = uikit::GetKitHost();
    host.playState = &FakePlayState;
    host.menuStacks[0] = &MainMenuStack();
    host.menuStacks[1] = &SingMenuStack();
    g_relayWindow = std::make_unique<kvwin::test::RecordingWnd>();
    g_relayWindow->CreateEx(0, L"SelectionReplies", L"", WS_POPUP, 0, 0, 10, 10, nullptr);
    g_relayWindow->SetHandler([](UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == kChooseMessage) {
            ChooseNow();
            return true;
        }
        if (message != kRelayMessage) return false;
        DeliverReplies();
        return true;
    });
    // The relay is published last and replies left from earlier are dropped, so nothing is
    // delivered before the dialog and the handler are ready.
    std::lock_guard<std::mutex> lock(g_replyLock);
    g_replies.clear();
    g_relay = g_relayWindow->GetSafeHwnd();
    return true;
}

void SelectionWorld::Stop() {
    // Pages are closed while the main dialog, the queue and the interfaces they use still exist.
    MainMenuStack().Clear();
    SingMenuStack().Clear();
    CKarvonaPlayerApp& app = TheApp();
    app.m_pSongInterface = nullptr;
    app.m_pMainInterface = nullptr;
    // The server stops before the interfaces are released, which also ends answers it was holding
    // back.
    if (m_server) m_server->Stop();
    if (m_song != nullptr) CSongInterface::ReleaseInstance();
    if (m_mainService != nullptr) CMainInterface::ReleaseInstance();
    m_song = nullptr;
    m_mainService = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_replyLock);
        // From here on the callback finds no relay, so its window can be destroyed below.
        g_relay = nullptr;
        g_replies.clear();
    }
    g_relayWindow.reset();
    g_duringChoice = nullptr;
    m_main.reset();
    m_queue.reset();
    // Lets messages still queued run out before the folder and the server object go.
    kvwin::test::PumpFor(10);
    // Has to come before the folder is released, as Windows does not remove a folder that is the
    // current one.
    if (m_folder) std::filesystem::current_path(m_previousFolder);
    m_server.reset();
    m_folder.reset();
}

CKarvonaPlayerApp& SelectionTest::App() { return TheApp(); }

// Call it before the key or click that opens the dialog; the search then goes on while the dialog
// is open.
void SelectionTest::ChooseLater(int button) {
    g_pendingChoice = button;
    g_choiceTries = 0;
    g_choiceTitle.clear();
    g_relayWindow->PostMessage(kChooseMessage);
}

const std::wstring& SelectionTest::ChoiceTitle() const { return g_choiceTitle; }

// The action runs once, when the next dialog is found and just before its button is pressed.
void SelectionTest::DuringChoice(std::function<void()> action) { g_duringChoice = std::move(action); }

// Returns a reference, so a test sets the state through the same function that the kit's callback
// reads.
int& SelectionTest::PlayState() {
    static int state = 3;
    return state;
}

std::vector<testing_support::RecordedRequest> SelectionTest::WaitFor(uint16_t command, size_t count, int timeoutMs) {
    // A timeout is not reported here. The full list is returned either way, so callers compare its
    // size themselves.
    PumpUntil([&] { return Server().RequestsFor(command).size() >= count; }, timeoutMs);
    return Server().RequestsFor(command);
}

std::vector<long> TickAllocations(CListBase& page, UINT_PTR timer, int ticks) {
    ::KillTimer(page.GetSafeHwnd(), timer);
    std::vector<long> allocations;
    for (int tick = 0; tick < ticks; ++tick) {
        // SendMessage returns after the tick is done, so the difference is what that tick
        // allocated on this thread.
        const long before = karvo::testing::ThreadAllocations();
        page.SendMessage(WM_TIMER, timer);
        // The difference is taken before push_back can grow the list, and the next start value
        // after it, so the list's own allocations are not counted. Without counting the result
        // stays empty.
        if (karvo::testing::AllocationsCounted()) allocations.push_back(karvo::testing::ThreadAllocations() - before);
    }
    return allocations;
}

bool SelectionTest::PumpUntil(const std::function<bool()>& condition, int timeoutMs) {
    return kvwin::test::PumpUntil(condition, timeoutMs);
}

void SelectionTest::Settle(int ms) { kvwin::test::PumpFor(ms); }

QImage SelectionTest::Shown(HWND window) {
    QWidget* widget = kvwin::WidgetOf(window);
    // A window without a widget gives a null image; the fixed format lets tests read pixels the
    // same way everywhere.
    return widget != nullptr ? widget->grab().toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
}

void SelectionTest::PressKey(int qtKey, bool autoRepeat) {
    QWidget* widget = kvwin::WidgetOf(::GetFocus());
    if (widget == nullptr) widget = QApplication::focusWidget();
    // The assertion leaves only this helper: the test is marked as failed but its next line still
    // runs.
    ASSERT_NE(widget, nullptr) << "no window has the focus";
    kvwin::test::SendKey(widget, QEvent::KeyPress, qtKey, QString(), Qt::NoModifier, autoRepeat);
}

void SelectionTest::ReleaseKey(int qtKey, bool autoRepeat) {
    // The focus is looked up again, because the press may have opened a page that took it.
    QWidget* widget = kvwin::WidgetOf(::GetFocus());
    if (widget == nullptr) widget = QApplication::focusWidget();
    ASSERT_NE(widget, nullptr) << "no window has the focus";
    kvwin::test::SendKey(widget, QEvent::KeyRelease, qtKey, QString(), Qt::NoModifier, autoRepeat);
}

}  // namespace selection_test
