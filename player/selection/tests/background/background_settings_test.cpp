// The song background settings: the start state and its marks, the camera choice with a
// camera and without, the photo albums of the program folder (listing, use, delete), the
// key walk through the items and the open album list, the real album maker's new album and
// the names it gives, and the chooser that only OK ends.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/menus.h"
#include "dialogs/multi_dlg_list.h"
#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "kvwin/keys.h"
#include "kvwin/qt_access.h"
#include "kvwin/window_api.h"
#include "player/neighbours/page_makers.h"
#include "player/neighbours/song_selection.h"
#include "recording/picture_record_dialog.h"
#include "selection/background/bk_of_song_set_dlg.h"
#include "selection/album/recording_parts.h"
#include "selection/rank_album_parts.h"
#include "support/kvwin_test_support.h"
#include "support/rank_album_fixture.h"

namespace {

using rank_album_test::RankAlbumTest;

constexpr QRgb kAccent = qRgb(46, 196, 214);

class BackgroundSettings : public RankAlbumTest {
public:
    void TearDown() override {
        ::unsetenv("KARVO_FAKE_CAMERAS");
        // The real album maker again, for the tests that follow in this process.
        selection::InstallRecordingParts();
        RankAlbumTest::TearDown();
    }

    // The page as the advanced functions open it, on the main menu's stack.
    CBKOfSongSetDlg& Open() {
        player::PageRequest request;
        request.parent = &Main();
        request.windowName = player::kPageBackgroundSettings;
        CListBase* page = player::MakePage(player::kPageBackgroundSettings, request);
        ::OpenPage(page, player::kBackgroundSettingsTemplate, &Main(), MainMenuStack(), {});
        Settle();
        auto* settings = dynamic_cast<CBKOfSongSetDlg*>(MainMenuStack().Top());
        EXPECT_NE(settings, nullptr);
        return *settings;
    }

    static void WriteAlbum(const std::string& file) {
        std::filesystem::create_directories(AlbumFolder());
        std::ofstream(AlbumFolder() / file) << "PHOTO_LEFT\nPHOTO_RIGHT\n";
    }
    static std::wstring Message(CBKOfSongSetDlg& page) { return page.Records().FindStringByKey(L"MSGTXT")->text; }

    // Accent pixels where a mark is drawn: 25 pixels wide from the item's left + 25.
    int MarkPixels(CBKOfSongSetDlg& page, const RECT& rect, int offset, int width) {
        const QImage shown = Shown(page.GetSafeHwnd());
        int count = 0;
        // The focus picture's edge rows are the accent too: only the inside is counted.
        for (int y = rect.top + 2; y < rect.bottom - 2; ++y)
            for (int x = rect.left + offset; x < rect.left + offset + width; ++x)
                if (Near(shown.pixel(x, y), kAccent, 25)) ++count;
        return count;
    }
};

TEST_F(BackgroundSettings, StartsOnTheMusicVideoWithTheSwitchOnAndTheAlbumsClosed) {
    CBKOfSongSetDlg& page = Open();
    EXPECT_EQ(page.GetWindowText(), L"CBKOfSongSetDlg");
    EXPECT_EQ(App().m_nBackgroundMode, 4);
    EXPECT_FALSE(page.Expanded());
    EXPECT_EQ(page.FocusedItem(), 0);
    EXPECT_EQ(Message(page), L"Karvo精美真人MV");
    // The choice mark stands on the music video only, the switch's mark in its box.
    EXPECT_GT(MarkPixels(page, page.ItemRect(0), 25, 25), 10);
    for (int item = 1; item <= 3; ++item) EXPECT_EQ(MarkPixels(page, page.ItemRect(item), 25, 25), 0) << item;
    EXPECT_GT(MarkPixels(page, page.ItemRect(4), 30, 40), 10);

    // Enter on the switch turns it off, and its mark goes.
    for (int i = 0; i < 4; ++i) Key(page, VK_DOWN);
    Key(page, VK_RETURN);
    Settle();
    EXPECT_EQ(App().m_bAskBackground, 0);
    EXPECT_EQ(MarkPixels(page, page.ItemRect(4), 30, 40), 0);
}

TEST_F(BackgroundSettings, TheCameraStaysOnlyWhenThereIsOne) {
    const struct {
        const char* cameras;
        const wchar_t* atOnce;
        int modeLater;
        const wchar_t* later;
    } cases[] = {
        {"Cam A", L"摄像头已安装！", 1, L"摄像头已安装！"},
        {"", L"未安装摄像头,重新选择默认选项", 2, L"Karvo精美动画"},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.cameras);
        ::setenv("KARVO_FAKE_CAMERAS", check.cameras, 1);
        CBKOfSongSetDlg& page = Open();
        Key(page, VK_DOWN);
        Key(page, VK_DOWN);
        Key(page, VK_RETURN);
        EXPECT_EQ(App().m_nBackgroundMode, 1);
        EXPECT_EQ(Message(page), check.atOnce);
        Settle(350);
        EXPECT_EQ(App().m_nBackgroundMode, 1) << "the second look waits 500 ms";
        EXPECT_TRUE(kvwin::test::PumpUntil([&] { return Message(page) == check.later; }, 3000));
        Settle(100);
        EXPECT_EQ(App().m_nBackgroundMode, check.modeLater);
        MainMenuStack().Clear();
        App().m_nBackgroundMode = 4;
    }
}

TEST_F(BackgroundSettings, ListsTheFirstFourAlbumFilesByName) {
    const struct {
        const char* name;
        std::vector<std::string> files;
        std::vector<std::string> folders;
        std::vector<std::wstring> listed;
        const wchar_t* status;
    } cases[] = {
        {"none", {}, {}, {}, L"没有可用相册"},
        {"three", {"海边.kvpt", "b.kvpt", "a.kvpt"}, {}, {L"a", L"b", L"海边"}, L"3相册可用"},
        {"five", {"e.kvpt", "d.kvpt", "c.kvpt", "b.kvpt", "a.kvpt"}, {}, {L"a", L"b", L"c", L"d"}, L"4相册可用"},
        {"dots, case and a folder", {"a.b.kvpt", "X.KVPT", "notes.txt", ".kvpt"}, {"d.kvpt"}, {L"X", L"a.b"},
         L"2相册可用"},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        std::filesystem::remove_all(AlbumFolder());
        std::filesystem::create_directories(AlbumFolder());
        for (const std::string& file : check.files) WriteAlbum(file);
        for (const std::string& folder : check.folders) std::filesystem::create_directories(AlbumFolder() / folder);
        CBKOfSongSetDlg& page = Open();
        std::vector<std::wstring> listed;
        for (int i = 0; i < page.AlbumCount(); ++i) listed.push_back(page.AlbumNames()[i]);
        EXPECT_EQ(listed, check.listed);
        for (int i = page.AlbumCount(); i < CBKOfSongSetDlg::kAlbumSlots; ++i) EXPECT_TRUE(page.AlbumNames()[i].empty());
        // Enter on the photo item opens the list on "新建相册" and tells the count.
        for (int i = 0; i < 3; ++i) Key(page, VK_DOWN);
        Key(page, VK_RETURN);
        EXPECT_TRUE(page.Expanded());
        EXPECT_EQ(page.AlbumCursor(), 0);
        EXPECT_EQ(Message(page), check.status);
        MainMenuStack().Clear();
    }
}

TEST_F(BackgroundSettings, UsesAndDeletesAlbumsByTheirOwnFiles) {
    for (const char* file : {"a.kvpt", "B.KVPT", "c.kvpt"}) WriteAlbum(file);
    CBKOfSongSetDlg& page = Open();
    ASSERT_EQ(page.AlbumCount(), 3);
    ASSERT_EQ(page.AlbumNames()[0], L"B");   // by name, capitals first
    for (int i = 0; i < 3; ++i) Key(page, VK_DOWN);
    Key(page, VK_RETURN);
    // Use the first album ("B").
    Key(page, VK_DOWN);
    Key(page, VK_RIGHT);
    ASSERT_EQ(page.AlbumAction(), 0);
    Key(page, VK_RETURN);
    EXPECT_EQ(App().m_nBackgroundMode, 3);
    EXPECT_EQ(App().m_strPhotoAlbum, L"B");

    // Delete it: its own file goes, the rows move up, mode 3 and the name stay.
    Key(page, VK_RIGHT);
    ASSERT_EQ(page.AlbumAction(), 1);
    Key(page, VK_RETURN);
    EXPECT_FALSE(std::filesystem::exists(AlbumFolder() / "B.KVPT"));
    EXPECT_EQ(page.AlbumCount(), 2);
    EXPECT_EQ(page.AlbumNames()[0], L"a");
    EXPECT_EQ(page.AlbumNames()[1], L"c");
    EXPECT_EQ(page.AlbumCursor(), 0);
    EXPECT_EQ(App().m_nBackgroundMode, 3);
    EXPECT_EQ(App().m_strPhotoAlbum, L"B");
    EXPECT_TRUE(page.Expanded());

    // A file gone behind the page's back cannot be deleted: its row stays.
    Key(page, VK_DOWN);
    std::filesystem::remove(AlbumFolder() / "a.kvpt");
    Key(page, VK_RETURN);
    EXPECT_EQ(page.AlbumCount(), 2);
    EXPECT_EQ(page.AlbumNames()[0], L"a");

    // The last album gone brings the music video back.
    WriteAlbum("a.kvpt");
    Key(page, VK_RETURN);
    Key(page, VK_DOWN);
    Key(page, VK_RETURN);
    EXPECT_EQ(page.AlbumCount(), 0);
    EXPECT_EQ(App().m_nBackgroundMode, 4);
    EXPECT_TRUE(std::filesystem::is_empty(AlbumFolder()));
}

TEST_F(BackgroundSettings, KeysWalkTheItemsAndTheOpenAlbumList) {
    for (const char* file : {"a.kvpt", "b.kvpt", "c.kvpt"}) WriteAlbum(file);
    struct Step {
        UINT key;
        int item;
        int cursor;
        bool expanded;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } walks[] = {
        {"up from the first item reaches OK, down comes back",
         {{VK_UP, 5, -1, false}, {VK_DOWN, 0, -1, false}}},
        {"down through the open list and out to the switch",
         {{VK_DOWN, 1, -1, false}, {VK_DOWN, 2, -1, false}, {VK_DOWN, 3, 0, false}, {VK_RETURN, 3, 0, true},
          {VK_DOWN, 3, 1, true}, {VK_DOWN, 3, 2, true}, {VK_DOWN, 3, 3, true}, {VK_DOWN, 4, -1, false},
          {VK_DOWN, 5, -1, false}}},
        {"up out of the open list",
         {{VK_UP, 5, -1, false}, {VK_UP, 4, -1, false}, {VK_UP, 3, 3, false}, {VK_RETURN, 3, 0, true},
          {VK_UP, 2, -1, false}}},
        {"up from the switch into the open list's last row",
         {{VK_DOWN, 1, -1, false}, {VK_DOWN, 2, -1, false}, {VK_DOWN, 3, 0, false}, {VK_RETURN, 3, 0, true},
          {VK_DOWN, 3, 1, true}, {VK_DOWN, 3, 2, true}, {VK_DOWN, 3, 3, true}, {VK_DOWN, 4, -1, false},
          {VK_UP, 3, 3, false}}},
    };
    for (const auto& walk : walks) {
        SCOPED_TRACE(walk.name);
        CBKOfSongSetDlg& page = Open();
        int index = 0;
        for (const Step& step : walk.steps) {
            SCOPED_TRACE(index++);
            EXPECT_TRUE(Key(page, step.key));
            EXPECT_EQ(page.FocusedItem(), step.item);
            EXPECT_EQ(page.AlbumCursor(), step.cursor);
            EXPECT_EQ(page.Expanded(), step.expanded);
        }
        if (page.FocusedItem() == CBKOfSongSetDlg::kOkByKey) {
            EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), CBKOfSongSetDlg::kOkButton);
        }
        MainMenuStack().Clear();
    }
}

TEST_F(BackgroundSettings, ClicksOnThePhotoItemOpenItsListThenTheAlbumMaker) {
    for (const char* file : {"a.kvpt", "b.kvpt", "c.kvpt"}) WriteAlbum(file);
    std::vector<int> countsSeen;
    CBKOfSongSetDlg::SetAlbumMaker([&](CBKOfSongSetDlg& opener) {
        countsSeen.push_back(opener.AlbumCount());
        return std::wstring(L"新相册");
    });
    CBKOfSongSetDlg& page = Open();
    const RECT item = page.ItemRect(CBKOfSongSetDlg::kPhotoItem);
    QPoint point(item.left + 60, (item.top + item.bottom) / 2);
    QWidget* widget = kvwin::WidgetOf(page.GetSafeHwnd());
    // Each click a little further along, so that two are never one double click.
    const auto click = [&] {
        point.rx() += 40;
        kvwin::test::SendMouse(widget, QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton);
        Settle();
        ClickAt(page.GetSafeHwnd(), point.x(), point.y());
        Settle();
    };
    click();
    EXPECT_TRUE(page.Expanded());
    EXPECT_EQ(page.AlbumCursor(), 0);
    EXPECT_EQ(Message(page), L"3相册可用");
    click();
    EXPECT_EQ(countsSeen, std::vector<int>{3});
    EXPECT_EQ(page.AlbumCount(), 4);
    EXPECT_EQ(page.AlbumNames()[3], L"新相册");
    EXPECT_TRUE(page.IsWindowVisible());
    // With four albums the new-album row makes none.
    click();
    EXPECT_EQ(countsSeen.size(), 1u);
    CBKOfSongSetDlg::SetAlbumMaker(nullptr);
}

TEST_F(BackgroundSettings, TheAlbumMakersNewAlbumJoinsTheListAndPlays) {
    // Three pictures on the member's desktop for the real album maker.
    const TempFolder home;
    const std::string savedHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    ::setenv("HOME", home.Path().c_str(), 1);
    const std::filesystem::path trip = home.Path() / "Desktop" / "trip";
    std::filesystem::create_directories(trip);
    for (int i = 0; i < 3; ++i) {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 90, 200, 200));
        picture.save(QString::fromStdString((trip / ("p" + std::to_string(i) + ".png")).string()));
    }
    for (const char* file : {"a.kvpt", "b.kvpt"}) WriteAlbum(file);
    CBKOfSongSetDlg& page = Open();
    for (int i = 0; i < 3; ++i) Key(page, VK_DOWN);
    Key(page, VK_RETURN);
    ASSERT_EQ(page.AlbumCursor(), 0) << "on the new album row";

    // The maker runs over the hidden page and the disabled main dialog, knows the listed
    // names, and the member chooses the folder's three pictures and saves them as "旅行".
    std::vector<std::wstring> known;
    bool pageHidden = false;
    bool mainDisabled = false;
    Later([&] {
        auto* maker = dynamic_cast<CPictureRecordDlg*>(kvwin::Wnd::FromHandle(::GetActiveWindow()));
        if (maker == nullptr) return;
        known = maker->KnownAlbumNames();
        pageHidden = !page.IsWindowVisible();
        mainDisabled = !Main().IsWindowEnabled();
        maker->SetNameQuestion([](CPictureRecordDlg&) { return std::optional<std::wstring>(L"旅行"); });
        // Into the folder, then each picture chosen.
        for (UINT key : {VK_RIGHT, VK_RETURN, VK_RIGHT, VK_RETURN, VK_RIGHT, VK_RETURN, VK_RIGHT, VK_RETURN})
            Key(*maker, key);
        maker->OnButtonClick(105);
    });
    Key(page, VK_RETURN);
    Settle();
    ::setenv("HOME", savedHome.c_str(), 1);
    EXPECT_EQ(known, (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_TRUE(pageHidden);
    EXPECT_TRUE(mainDisabled);
    EXPECT_TRUE(page.IsWindowVisible());
    EXPECT_TRUE(Main().IsWindowEnabled());
    ASSERT_EQ(page.AlbumCount(), 3);
    EXPECT_EQ(page.AlbumNames()[2], L"旅行");
    EXPECT_TRUE(std::filesystem::is_regular_file(AlbumFolder() / "旅行.kvpt"));

    // Used, its three composed pictures become the background.
    for (int i = 0; i < 3; ++i) Key(page, VK_DOWN);
    Key(page, VK_RIGHT);
    Key(page, VK_RETURN);
    EXPECT_EQ(App().m_nBackgroundMode, 3);
    EXPECT_EQ(App().m_strPhotoAlbum, L"旅行");
    EXPECT_EQ(App().m_photoList.size(), 3u);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(ProgramFolder() / "Temp", error))
        if (entry.path().filename().string().starts_with("旅行_")) std::filesystem::remove(entry.path(), error);
}

TEST_F(BackgroundSettings, AMakersNameWithAFolderPartReachesNoFileBesideTheAlbums) {
    // An album file beside the album folder, naming a picture that is there.
    std::filesystem::create_directories(AlbumFolder());
    const std::filesystem::path beside = ProgramFolder() / "Record" / "beside.kvpt";
    std::ofstream(beside) << beside.string() << "\n";
    const std::wstring names[] = {L"../beside", karvo::Utf8ToWide((ProgramFolder() / "Record" / "beside").string())};
    for (const std::wstring& name : names) {
        SCOPED_TRACE(karvo::WideToUtf8(name));
        CBKOfSongSetDlg::SetAlbumMaker([&](CBKOfSongSetDlg&) { return name; });
        App().m_nBackgroundMode = 4;
        CBKOfSongSetDlg& page = Open();
        for (int i = 0; i < 3; ++i) Key(page, VK_DOWN);
        Key(page, VK_RETURN);
        Key(page, VK_RETURN);
        ASSERT_EQ(page.AlbumCount(), 1);
        ASSERT_EQ(page.AlbumNames()[0], name);
        // Used, it loads no pictures; deleted, the file stays and so does its row.
        Key(page, VK_DOWN);
        Key(page, VK_RIGHT);
        Key(page, VK_RETURN);
        EXPECT_TRUE(App().m_photoList.empty());
        Key(page, VK_RIGHT);
        ASSERT_EQ(page.AlbumAction(), 1);
        Key(page, VK_RETURN);
        EXPECT_TRUE(std::filesystem::exists(beside));
        EXPECT_EQ(page.AlbumCount(), 1);
        MainMenuStack().Clear();
    }
}

TEST_F(BackgroundSettings, TheChooserClosesOnlyByOk) {
    bool openAfterEscape = false;
    std::wstring title;
    Later([&] {
        HWND chooser = ::FindWindow(nullptr, L"CDlgBKSel");
        title = chooser != nullptr ? L"CDlgBKSel" : L"";
        PressKey(Qt::Key_Escape);
        PressKey(Qt::Key_Backspace);
        Settle();
        openAfterEscape = chooser != nullptr && ::IsWindowVisible(chooser);
        ClickControl(chooser, CBKOfSongSetDlg::kOkButton);
    });
    EXPECT_EQ(selection::RunBackgroundChooser(&Main()), IDOK);
    EXPECT_EQ(title, L"CDlgBKSel");
    EXPECT_TRUE(openAfterEscape);
}

}  // namespace
