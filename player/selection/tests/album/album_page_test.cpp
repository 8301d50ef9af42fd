// The album page against the main service's stand-in on loopback: the album page request,
// the reply's header, the page cache, the page number the tabs share, deleting an entry
// with its reply and tip, hostile replies, the recording page and the share dialog's page
// opened through a stand-in browser; and the upload tasks' rows: their progress, waiting
// mark and buttons, on a stand-in queue and on the real upload queue.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QGuiApplication>
#include <QStyleHints>

#include <atomic>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "dialogs/menus.h"
#include "dialogs/multi_dlg_list.h"
#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "karvonet/main_interface.h"
#include "karvonet/upload_interface.h"
#include "kvwin/keys.h"
#include "kvwin/qt_access.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"
#include "player/neighbours/page_makers.h"
#include "recording/share_dialog.h"
#include "recording/upload_manager.h"
#include "selection/album/album_rows.h"
#include "selection/album/album_uploads.h"
#include "selection/album/my_album_dlg.h"
#include "selection/album/recording_parts.h"
#include "support/kvwin_test_support.h"
#include "support/rank_album_fixture.h"
#include "support/stand_in_opener.h"
#include "support/stand_in_server.h"

namespace {

using namespace selection;
using rank_album_test::RankAlbumTest;
using testing_support::ListHeader;
using testing_support::ScriptedAnswer;
using testing_support::StandInServer;

// The album page's window, for the stand-in of the player's result callback.
std::atomic<HWND> g_albumWindow{nullptr};

// What the player's result callback does with the album replies: a new vector of the
// rows (empty for a failure) as UM_ALBUM_LIST, the delete reply's result as UM_ALBUM_DELETED.
int AlbumCallback(void* data, int, int event, int result) {
    const HWND window = g_albumWindow.load();
    if (window == nullptr) return result;
    if (event == 2549) {
        auto* rows = new std::vector<AlbumMicRecord>;
        if (result == 0 && data != nullptr) *rows = *static_cast<std::vector<AlbumMicRecord>*>(data);
        if (!::PostMessage(window, UM_ALBUM_LIST, reinterpret_cast<WPARAM>(rows), result)) delete rows;
    } else if (event == 6312 || event == 2550) {
        ::PostMessage(window, UM_ALBUM_DELETED, WPARAM(result), 0);
    }
    return result;
}

// The tips the page shows.
class TipRecorder : public player::MessageDialogs {
public:
    std::unique_ptr<player::NoticeWindow> NewNotice(kvwin::Wnd*, const std::wstring&, int) override { return nullptr; }
    void ShowTipText(int itemId, int displayMs, const std::wstring& text, std::uint32_t argb) override {
        tips.push_back({itemId, displayMs, text, argb});
    }
    INT_PTR RunOkCancel(kvwin::Wnd*, const std::wstring&) override { return IDCANCEL; }
    INT_PTR RunNoticeOkCancel(kvwin::Wnd*, const std::wstring&, int) override { return IDCANCEL; }
    struct Tip {
        int item;
        int ms;
        std::wstring text;
        std::uint32_t argb;
        bool operator==(const Tip&) const = default;
    };
    static std::vector<Tip> tips;
};
std::vector<TipRecorder::Tip> TipRecorder::tips;

// The upload queue as the test sets it, with the calls the page made.
class FakeUploads : public AlbumUploads {
public:
    std::vector<AlbumUploadRecord> records;
    std::vector<std::wstring> calls;
    bool busy = false;

    std::vector<std::wstring> Keys() override {
        std::vector<std::wstring> keys;
        for (const AlbumUploadRecord& record : records) keys.push_back(record.fileKey);
        return keys;
    }
    std::optional<AlbumUploadRecord> GetRecord(const std::wstring& key) override {
        for (const AlbumUploadRecord& record : records)
            if (record.fileKey == key) return record;
        return std::nullopt;
    }
    bool IsBusy() override { return busy; }
    void SetBusy(bool value) override {
        busy = value;
        calls.push_back(value ? L"busy" : L"idle");
    }
    void StartUpload(const std::wstring& key) override { calls.push_back(L"start " + key); }
    void SaveRecordList() override { calls.push_back(L"save"); }
    void DeleteRecord(const std::wstring& key) override {
        calls.push_back(L"delete " + key);
        std::erase_if(records, [&](const AlbumUploadRecord& record) { return record.fileKey == key; });
    }
    void PauseUpload() override { calls.push_back(L"pause"); }
    void CancelUpload() override { calls.push_back(L"cancel"); }
    void SongFileUpload(int id, const std::wstring& path) override {
        calls.push_back(L"send " + std::to_wstring(id) + L" " + path);
    }
};

std::string AlbumRows(int count, const std::string& name = "歌", const std::string& playId = "") {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ROOT>";
    for (int i = 1; i <= count; ++i) {
        xml += "<ITEM><ID>" + std::to_string(i) + "</ID><ALBUMNAME>" + name + std::to_string(i) +
               "</ALBUMNAME><ALBUMTIME>2026-12-01 20:00:0" + std::to_string(i % 10) + "</ALBUMTIME><PLAYID>" +
               (playId.empty() ? std::to_string(700 + i) : playId) + "</PLAYID></ITEM>";
    }
    return xml + "</ROOT>";
}

ScriptedAnswer AlbumReply(uint32_t pages, uint32_t page, int rows, const std::string& name = "歌",
                          const std::string& playId = "") {
    return ScriptedAnswer::Compressed(AlbumRows(rows, name, playId), testing_support::Compression::Zlib, 0,
                                      ListHeader(pages, page, 0));
}

// A field of a request body (the service's element may carry a blank before its ">").
std::string Field(const std::string& body, const std::string& name) {
    std::smatch match;
    const std::regex field("<" + name + R"(\s*>([^<]*)</)" + name + R"(\s*>)");
    return std::regex_search(body, match, field) ? match[1].str() : "";
}

class AlbumPage : public RankAlbumTest {
public:
    void SetUp() override {
        RankAlbumTest::SetUp();
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_folder.Path());
        testing_support::WriteConfig({"KMS", "KIS", "KNS", "KPS", "KUS", "KDS", "SCENEKDS"}, m_server.IP(),
                                     m_server.Port());
        m_main = CMainInterface::CreateInstance();
        m_main->SetDevType(L"6");
        m_main->SetSessionInfo("S-1", L"1001");
        m_main->SetCallBackFunc(&AlbumCallback);
        App().m_pMainInterface = m_main;
        App().m_strUserID = L"1001";
        App().m_serviceAddresses[12] = L"http://share.example/u/";
        auto uploads = std::make_unique<FakeUploads>();
        m_uploads = uploads.get();
        InstallAlbumUploads(std::move(uploads));
        player::Neighbours parts;
        parts.messageDialogs = std::make_unique<TipRecorder>();
        player::InstallNeighbours(std::move(parts));
        TipRecorder::tips.clear();
    }
    void TearDown() override {
        MainMenuStack().Clear();
        Settle();
        g_albumWindow = nullptr;
        App().m_pMainInterface = nullptr;
        m_main->SetCallBackFunc(nullptr);
        CMainInterface::ReleaseInstance();
        m_server.Stop();
        InstallAlbumUploads(nullptr);
        std::filesystem::current_path(m_previousFolder);
        RankAlbumTest::TearDown();
    }

    // The page as the main menu opens it.
    CMyAlbumDlg14& Open() {
        player::PageRequest request;
        request.parent = &Main();
        request.windowName = player::kPageAlbum;
        ::OpenPage(player::MakePage(player::kPageAlbum, request), player::kAlbumPageTemplate, &Main(), MainMenuStack(),
                   {});
        Settle();
        auto* page = dynamic_cast<CMyAlbumDlg14*>(MainMenuStack().Top());
        EXPECT_NE(page, nullptr);
        g_albumWindow = page->GetSafeHwnd();
        EXPECT_EQ(Main().m_pAlbumDlg, page);
        return *page;
    }
    void ClickTab(CMyAlbumDlg14& page, const RECT& tab) {
        ClickAt(page.GetSafeHwnd(), (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
        Settle();
    }
    // Waits for the requests of a command to reach the count and the replies to land.
    bool Requests(uint16_t command, std::size_t count) {
        const bool reached = kvwin::test::PumpUntil([&] { return m_server.RequestsFor(command).size() >= count; }, 5000);
        Settle(150);
        return reached && m_server.RequestsFor(command).size() == count;
    }
    std::string LastBody(uint16_t command) { return m_server.RequestsFor(command).back().body; }
    // Moves the mouse over a row at x, then clicks there.
    void ClickRow(CMyAlbumDlg14& page, int row, int x) {
        const RECT rect = page.RowRect(row);
        QWidget* widget = kvwin::WidgetOf(page.GetSafeHwnd());
        const QPoint point(x, (rect.top + rect.bottom) / 2);
        kvwin::test::SendMouse(widget, QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton);
        Settle();
        ClickAt(page.GetSafeHwnd(), point.x(), point.y());
        Settle();
    }
    StandInServer m_server;
    StandInOpener m_browser;
    TempFolder m_folder;
    std::filesystem::path m_previousFolder;
    CMainInterface* m_main = nullptr;
    FakeUploads* m_uploads = nullptr;
};

TEST_F(AlbumPage, AsksForSixRowsOfTheSharedPageAndBelievesTheReplysHeader) {
    for (int i = 0; i < 7; ++i) m_uploads->records.push_back({.fileKey = L"k" + std::to_wstring(i), .songName = L"歌"});
    m_server.Script(2549, AlbumReply(5, 2, 6));
    CMyAlbumDlg14& page = Open();
    EXPECT_EQ(page.PageCount(), 2);
    ClickControl(page.GetSafeHwnd(), 301);
    Settle();
    ASSERT_EQ(page.Page(), 2);
    // The uploaded tab asks for the page the task list was on.
    ClickTab(page, CMyAlbumDlg14::UploadedTab());
    ASSERT_TRUE(Requests(2549, 1));
    const std::string body = LastBody(2549);
    EXPECT_EQ(Field(body, "PAGECOUNT"), "6");
    EXPECT_EQ(Field(body, "CURRPAGE"), "2");
    EXPECT_EQ(Field(body, "SESSIONID"), "S-1");
    EXPECT_EQ(page.Page(), 2);
    EXPECT_EQ(page.PageCount(), 5);
    EXPECT_EQ(page.AlbumPage().size(), 6u);

    // Page 3 is asked once; back to 2 and on to 3 come from the cache.
    m_server.Script(2549, AlbumReply(5, 3, 2));
    ClickControl(page.GetSafeHwnd(), 301);
    ASSERT_TRUE(Requests(2549, 2));
    EXPECT_EQ(Field(LastBody(2549), "CURRPAGE"), "3");
    ClickControl(page.GetSafeHwnd(), 302);
    ClickControl(page.GetSafeHwnd(), 301);
    EXPECT_TRUE(Requests(2549, 2));
    EXPECT_EQ(page.Page(), 3);
    EXPECT_EQ(page.AlbumPage().size(), 2u);

    // Back on the uploading tab the task list starts again at page 1.
    ClickTab(page, CMyAlbumDlg14::UploadingTab());
    EXPECT_EQ(page.Mode(), CMyAlbumDlg14::kModeTasks);
    EXPECT_EQ(page.Page(), 1);
    EXPECT_FALSE(page.IsPageCached(3));
}

TEST_F(AlbumPage, DeletingAnEntrySendsItsPlayIdAndAsksForThePageAgain) {
    const struct {
        const char* name;
        int16_t result;
        const wchar_t* tip;
        std::uint32_t colour;
    } replies[] = {{"deleted", 0, L"专辑删除成功", 0xFE1C6AAD}, {"refused", -1, L"专辑删除失败", 0xFEFF0000}};
    for (const auto& reply : replies) {
        SCOPED_TRACE(reply.name);
        const std::size_t asked = m_server.RequestsFor(2549).size();
        const std::size_t deletes = m_server.RequestsFor(6312).size();
        TipRecorder::tips.clear();
        m_server.Script(2549, AlbumReply(1, 1, 2));
        m_server.Script(6312, ScriptedAnswer::Packet(reply.result));
        CMyAlbumDlg14& page = Open();
        ClickTab(page, CMyAlbumDlg14::UploadedTab());
        ASSERT_TRUE(Requests(2549, asked + 1));
        ASSERT_EQ(page.AlbumPage().size(), 2u);
        ClickRow(page, 1, 530);   // btnDel
        ASSERT_TRUE(Requests(6312, deletes + 1));
        EXPECT_EQ(Field(LastBody(6312), "ID"), "702");
        EXPECT_TRUE(m_server.RequestsFor(2550).empty());
        // The reply asks for the page again and tells the member.
        ASSERT_TRUE(Requests(2549, asked + 2));
        EXPECT_EQ(TipRecorder::tips, (std::vector<TipRecorder::Tip>{{1024, 3000, reply.tip, reply.colour}}));
        MainMenuStack().Clear();
        Settle();
    }
}

TEST_F(AlbumPage, DeletingTheOnlyEntryOfTheLastPageStepsBack) {
    m_server.Script(2549, AlbumReply(3, 3, 1));
    m_server.Script(6312, ScriptedAnswer::Packet(0));
    CMyAlbumDlg14& page = Open();
    ClickTab(page, CMyAlbumDlg14::UploadedTab());
    ASSERT_TRUE(Requests(2549, 1));
    ASSERT_EQ(page.Page(), 3);
    m_server.Script(2549, AlbumReply(2, 2, 6));
    ClickRow(page, 0, 530);
    EXPECT_TRUE(page.AlbumPage().empty() || page.Page() == 2);
    ASSERT_TRUE(Requests(2549, 2));
    EXPECT_EQ(Field(LastBody(2549), "CURRPAGE"), "2");
}

TEST_F(AlbumPage, HostileRepliesLeaveThePagingAsItWas) {
    const struct {
        const char* name;
        uint32_t pages;
        uint32_t page;
        std::size_t rows;
    } replies[] = {
        {"no pages", 0, 0, 0},
        {"minus one", UINT32_MAX, 1, 0},
        {"2^31-1 pages", INT32_MAX, 1, 0},
        {"a page past the count", 4, 9, 0},
        {"sound", 4, 2, 3},
    };
    CMyAlbumDlg14& page = Open();
    for (const auto& reply : replies) {
        SCOPED_TRACE(reply.name);
        const std::size_t asked = m_server.RequestsFor(2549).size();
        const int before = page.Page();
        const int countBefore = page.PageCount();
        m_server.Script(2549, AlbumReply(reply.pages, reply.page, 3));
        // A fresh look at the current page: the cache is cleared by the uploading tab.
        ClickTab(page, CMyAlbumDlg14::UploadingTab());
        ClickTab(page, CMyAlbumDlg14::UploadedTab());
        ASSERT_TRUE(Requests(2549, asked + 1));
        EXPECT_EQ(page.AlbumPage().size(), reply.rows);
        if (reply.rows == 0) {
            EXPECT_EQ(page.Page(), before == 0 ? 1 : before);
            EXPECT_EQ(page.PageCount(), countBefore);
        } else {
            EXPECT_EQ(page.Page(), 2);
            EXPECT_EQ(page.PageCount(), 4);
        }
    }
}

TEST_F(AlbumPage, LongNamesAndAPlayIdThatIsNoNumberOpenThePageOfAlbumZero) {
    m_server.Script(2549, AlbumReply(1, 1, 2, std::string(10000, 'x'), "abc"));
    CMyAlbumDlg14& page = Open();
    ClickTab(page, CMyAlbumDlg14::UploadedTab());
    ASSERT_TRUE(Requests(2549, 1));
    ASSERT_EQ(page.AlbumPage().size(), 2u);
    EXPECT_EQ(page.AlbumPage()[0].ALBUMNAME.size(), 10001u);
    // x 446 lies in both "BtnPlay" and "btnShare": the first in the table's order wins.
    ClickRow(page, 0, 446);
    EXPECT_EQ(page.HoveredButton(), kBtnPlay);
    EXPECT_EQ(m_browser.Opened(), "1\nhttp://share.example/u/1001/0.shtml\n");
}

TEST_F(AlbumPage, ShareRunsTheShareDialogOnTheAlbumsTitleAndId) {
    // The one share site the program's settings name.
    std::ofstream settings(DataFolder() / "SystemConfg.ini");
    settings << "[Share]\r\nHost5002=https://k.example\r\n";
    settings.close();
    ASSERT_TRUE(settings) << "the settings file was not written";
    m_server.Script(2549, AlbumReply(1, 1, 2));
    CMyAlbumDlg14& page = Open();
    ClickTab(page, CMyAlbumDlg14::UploadedTab());
    ASSERT_TRUE(Requests(2549, 1));
    ASSERT_EQ(page.AlbumPage().size(), 2u);

    // Over the second album's share button, the dialog ticks its site and shares.
    const RECT row = page.RowRect(1);
    const QPoint share(480, (row.top + row.bottom) / 2);
    kvwin::test::SendMouse(kvwin::WidgetOf(page.GetSafeHwnd()), QEvent::MouseMove, share, Qt::NoButton, Qt::NoButton);
    Settle();
    ASSERT_EQ(page.HoveredButton(), kBtnShare);
    // The click becomes a posted key press that runs the dialog: the test's part comes after.
    ClickAt(page.GetSafeHwnd(), share.x(), share.y());
    bool shown = false;
    Later([&] {
        auto* dialog = dynamic_cast<CShareDlg*>(kvwin::Wnd::FromHandle(::GetActiveWindow()));
        if (dialog == nullptr) return;
        shown = dialog->IsWindowVisible() != FALSE;
        const RECT& site = dialog->ClickRect(0);
        const LPARAM at = MAKELPARAM((site.left + site.right) / 2, (site.top + site.bottom) / 2);
        dialog->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        dialog->SendMessage(WM_LBUTTONUP, 0, at);
        dialog->OnButtonClick(201);
    });
    Settle();
    EXPECT_TRUE(shown) << "no share dialog";
    // The recording page of album 702 of member 1001, titled with the album's name.
    const std::string opened = m_browser.Opened();
    EXPECT_NE(opened.find("rurl=http%3A%2F%2Fshare.example%2Fu%2F1001%2F702.shtml&"), std::string::npos) << opened;
    EXPECT_TRUE(opened.starts_with("1\n")) << opened;
    EXPECT_TRUE(opened.ends_with("&rtitle=%E6%AD%8C2\n")) << opened;   // 歌2
    EXPECT_EQ(page.AlbumPage().size(), 2u);
    EXPECT_TRUE(page.IsWindowVisible());
}

TEST(AlbumRows, TheRowButtonsAnswerInTheirTablesOrder) {
    const struct {
        int x;
        const wchar_t* album;
        const wchar_t* task;
    } cases[] = {
        {4, L"", L""},          {5, L"", kBtnTaskIdle},  {20, L"", kBtnTaskIdle}, {25, L"", L""},
        {30, L"", kBtnSongInfo}, {390, kBtnPlay, L""},   {446, kBtnPlay, L""},    {447, kBtnShare, L""},
        {480, kBtnShare, kBtnPause}, {506, kBtnDel, kBtnPause}, {510, kBtnDel, kBtnTaskDel}, {560, L"", L""},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.x);
        EXPECT_EQ(RowButtonAt(AlbumRowButtons(), check.x), check.album);
        EXPECT_EQ(RowButtonAt(TaskRowButtons(), check.x), check.task);
    }
}

TEST(AlbumRows, TheFillCoversTheShareOfAcknowledgedBlocksAndNoMore) {
    const struct {
        int packets;
        int blocks;
        float width;
    } cases[] = {{10, 40, 20}, {0, 40, 0}, {10, 0, 0}, {-3, 40, 0}, {50, 40, 80}, {40, 40, 80}, {1, INT_MAX, 80.0f / INT_MAX}};
    for (const auto& check : cases) {
        SCOPED_TRACE(testing::Message() << check.packets << " of " << check.blocks);
        EXPECT_FLOAT_EQ(UploadFillWidth(80, check.packets, check.blocks), check.width);
    }
    EXPECT_EQ(AlbumIdOf(L"789"), 789);
    EXPECT_EQ(AlbumIdOf(L"abc"), 0);
    EXPECT_EQ(AlbumIdOf(L"99999999999"), INT_MAX);
}

TEST_F(AlbumPage, TaskRowsShowProgressAndActOnTheirButtons) {
    m_uploads->records = {
        {.fileKey = L"a", .songName = L"等待", .filePath = L"/r/a.wmv", .uploadId = 0, .blockTotal = 40, .packets = 10},
        {.fileKey = L"b", .songName = L"续传", .filePath = L"/r/b.wmv", .uploadId = 17, .blockTotal = 40, .attempts = 3},
        {.fileKey = L"c", .songName = L"上传", .filePath = L"/r/c.wmv", .uploadId = 9, .blockTotal = 0, .packets = 5,
         .uploading = true},
    };
    CMyAlbumDlg14& page = Open();
    ASSERT_EQ(page.RowsDrawn(), 3);
    ASSERT_EQ(page.FocusRow(), 0);
    // A quarter of the first row's track is filled; none on the others.
    const QImage shown = Shown(page.GetSafeHwnd());
    const auto filled = [&](int row) {
        const RECT rect = page.RowRect(row);
        int count = 0;
        for (int x = 320; x < 420; ++x)
            if (Near(shown.pixel(x, (rect.top + rect.bottom - 3) / 2), qRgb(46, 196, 214), 30)) ++count;
        return count;
    };
    EXPECT_NEAR(filled(0), 20, 3);
    EXPECT_EQ(filled(1), 0);
    EXPECT_EQ(filled(2), 0);
    // The waiting mark stands on the record asked for three times only.
    const auto marked = [&](int row) {
        const RECT rect = page.RowRect(row);
        int count = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = 5; x <= 20; ++x)
                if (Near(shown.pixel(x, y), qRgb(0x8A, 0x93, 0xA3), 20)) ++count;
        return count;
    };
    EXPECT_EQ(marked(0), 0);
    EXPECT_GT(marked(1), 10);

    // x 480 acts as the pause button: a waiting record without an id asks for one.
    ClickRow(page, 0, 480);
    EXPECT_EQ(m_uploads->calls, (std::vector<std::wstring>{L"save", L"pause", L"start a"}));
    // With an id the record's file is sent; while another uploads nothing starts.
    m_uploads->calls.clear();
    ClickRow(page, 1, 480);
    EXPECT_EQ(m_uploads->calls, (std::vector<std::wstring>{L"save", L"pause", L"busy", L"send 17 /r/b.wmv"}));
    m_uploads->calls.clear();
    ClickRow(page, 0, 480);
    EXPECT_EQ(m_uploads->calls, (std::vector<std::wstring>{L"save", L"pause"}));
    // Deleting the uploading record cancels its transfer first.
    m_uploads->busy = false;
    m_uploads->calls.clear();
    ClickRow(page, 2, 520);
    EXPECT_EQ(m_uploads->calls, (std::vector<std::wstring>{L"save", L"cancel", L"idle", L"save", L"delete c"}));
    Settle();
    EXPECT_EQ(page.RowsDrawn(), 2);
}

// What the real queue asks of the upload service.
class TransferCalls : public CUploadInterface {
public:
    void SetCallBackFunc(NetCallback) override {}
    void SetSessionID(const std::string&) override {}
    int CreateUpLoadLongLink() override { return -1; }
    void CloseUpLoadLongLink() override {}
    int RequestUploadID(const wchar_t*, const wchar_t*, const wchar_t* key) override {
        requested.push_back(key);
        return 0;
    }
    int SongFileUpload(int uploadId, const std::string& path) override {
        transfers.emplace_back(uploadId, path);
        return 0;
    }
    int SaveBreakInfo() override { return 0; }
    int SetBreakInfoFile(const std::string&) override { return 0; }
    void DeleteBreakInfo(int) override {}
    int PauseUpload() override { return ++pauses; }
    int CancelUpload() override { return ++cancels; }

    std::vector<std::wstring> requested;
    std::vector<std::pair<int, std::string>> transfers;
    int pauses = 0;
    int cancels = 0;
};

TEST_F(AlbumPage, TaskRowsWorkTheRealUploadQueue) {
    const TempFolder folder;
    const std::filesystem::path listFile = folder.Path() / "1001_File.xml";
    TransferCalls transfer;
    UploadManagerSetup setup;
    setup.recordListPath = [&] { return karvo::Utf8ToWide(listFile.string()); };
    setup.recordFolder = [&] { return karvo::Utf8ToWide(folder.Path().string()); };
    setup.uploadInterface = [&]() -> CUploadInterface* { return &transfer; };
    setup.mainWindow = [] { return HWND(nullptr); };
    setup.submitAlbumInfo = [] {};
    setup.messageBox = [](const wchar_t*) {};
    CUploadManager queue(setup);
    const auto add = [&](const wchar_t* key, int uploadId, bool uploading) {
        UploadRecord record;
        record.FileKey = key;
        record.SongName = std::wstring(L"歌") + key;
        record.FilePath = karvo::Utf8ToWide((folder.Path() / (karvo::WideToUtf8(key) + ".wmv")).string());
        std::ofstream(karvo::WideToUtf8(record.FilePath)) << "video";
        record.FileuploadID = uploadId;
        record.FileBlockTotal = 40;
        queue.PutRecord(record);
        if (uploading) queue.MarkUploading(key);
        return record.FilePath;
    };
    add(L"a", 0, false);
    const std::wstring second = add(L"b", 17, false);
    const std::wstring third = add(L"c", 9, true);
    InstallAlbumUploads(NewQueueUploads([&]() -> CUploadManager& { return queue; }, [&] { return &transfer; }));

    CMyAlbumDlg14& page = Open();
    ASSERT_EQ(page.RowsDrawn(), 3);
    // A waiting record without an id asks the service for one, and the queue is busy.
    ClickRow(page, 0, 480);
    EXPECT_EQ(transfer.requested, (std::vector<std::wstring>{L"a"}));
    EXPECT_TRUE(queue.IsBusy());
    // While the queue is busy no file is sent; once idle the record's file goes under its id.
    ClickRow(page, 1, 480);
    EXPECT_TRUE(transfer.transfers.empty());
    queue.SetBusy(0);
    // A second click at the same place within the double-click time would be a double click.
    Settle(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    ClickRow(page, 1, 480);
    EXPECT_EQ(transfer.transfers, (std::vector<std::pair<int, std::string>>{{17, karvo::WideToUtf8(second)}}));
    EXPECT_EQ(transfer.pauses, 3);
    // Deleting the uploading record cancels the transfer, then its file and record go and
    // the list file keeps the other two.
    queue.SetBusy(0);
    ClickRow(page, 2, 520);
    Settle();
    EXPECT_EQ(transfer.cancels, 1);
    EXPECT_EQ(queue.Keys(), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_FALSE(std::filesystem::exists(karvo::WideToUtf8(third)));
    EXPECT_EQ(page.RowsDrawn(), 2);
    CUploadManager reread(setup);
    reread.LoadRecordList();
    EXPECT_EQ(reread.Keys(), (std::vector<std::wstring>{L"a", L"b"}));
}

}  // namespace
