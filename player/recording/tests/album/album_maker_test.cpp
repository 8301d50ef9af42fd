// The photo album maker offscreen with the shipped skin, browsing a temporary home by keys:
// the desktop, a folder of eleven pictures over two pages, choosing, the tip for too few
// pictures, and the album written with its composed pictures.
#include "recording/picture_record_dialog.h"

#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <cstdlib>
#include <fstream>
#include <filesystem>

#include "picture_browser.h"
#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "kvcom/plugin_module.h"
#include "player/karvona_player_app.h"
#include "recording/photo_album.h"
#include "kvwin/keys.h"
#include "support/kvwin_test_support.h"
#include "support/when_open.h"
#include "uikit/kit_context.h"

namespace {

namespace fs = std::filesystem;

class AlbumMaker : public ::testing::Test {
protected:
    void SetUp() override {
        m_app.ChooseFonts();
        ASSERT_EQ(LoadUIDefinitionFile(karvo::Utf8ToWide(PLAYER_PROGRAM_FOLDER "/Data/UIXML/Chs.xml"), m_app.m_texts), 1);
        uikit::SetUIDefinitionTable(&m_app.m_texts);
        m_savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
        ::setenv("HOME", m_home.Path().c_str(), 1);
        const fs::path trip = m_home.Path() / "Desktop" / "trip";
        fs::create_directories(trip / "sub");
        fs::create_directories(trip / ".hidden");
        for (int i = 0; i < 11; ++i) {
            QImage picture(64, 48, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(i * 30, 200, 200));
            picture.save(QString::fromStdString((trip / ("p" + std::to_string(i) + (i % 2 ? ".JPG" : ".png"))).string()));
        }
        std::ofstream(trip / "notes.txt") << "no picture";
        std::ofstream(trip / ".dot.png") << "a system file";
    }
    void TearDown() override {
        ::setenv("HOME", m_savedHome.c_str(), 1);
        std::error_code error;
        // Only what the album made: other tests of this folder keep their files in Record/.
        fs::remove_all(fs::path(kvcom::ProgramFolder()) / "Record" / "photoslider", error);
        const fs::path temp = fs::path(kvcom::ProgramFolder()) / "Temp";
        for (const auto& entry : fs::directory_iterator(temp, error))
            if (entry.path().filename().string().starts_with("旅行_")) fs::remove(entry.path(), error);
    }

    static void Key(CPictureRecordDlg& maker, UINT key) {
        MSG message{};
        message.hwnd = maker.GetSafeHwnd();
        message.message = WM_KEYDOWN;
        message.wParam = key;
        maker.PreTranslateMessage(&message);
    }

    CKarvonaPlayerApp m_app;
    TempFolder m_home;
    std::string m_savedHome;
};

TEST_F(AlbumMaker, BrowsesByKeysChoosesAndWritesTheAlbum) {
    CPictureRecordDlg maker(L"CPictureView", nullptr);
    std::vector<std::wstring> tips;
    maker.SetTip([&](int, int, const std::wstring& text, unsigned) { tips.push_back(text); });
    maker.SetNameQuestion([](CPictureRecordDlg&) { return std::optional<std::wstring>(L"旅行"); });
    recording_test::WhenOpen(maker, [&] {
        recording::PictureBrowser& browser = maker.Browser();
        ASSERT_TRUE(browser.AtDesktop());
        ASSERT_EQ(browser.EntryCount(), 2) << "my computer and the folder";
        Key(maker, VK_RIGHT);
        EXPECT_EQ(maker.FocusIndex(), 1);
        Key(maker, VK_RETURN);
        // The way back, the folder without its dot entries, eleven pictures in name order: two
        // pages.
        ASSERT_EQ(browser.EntryCount(), 13);
        EXPECT_EQ(browser.Entries()[1].name, L"sub");
        EXPECT_EQ(browser.PageCount(), 2);
        EXPECT_TRUE(maker.GridPageButtonsShown());
        Key(maker, VK_NEXT);
        EXPECT_EQ(browser.Page(), 2);
        EXPECT_EQ(browser.EntriesOnPage(), 3);
        Key(maker, VK_PRIOR);
        // Two pictures chosen: the tip only.
        Key(maker, VK_RIGHT);
        Key(maker, VK_RIGHT);
        Key(maker, VK_RETURN);
        Key(maker, VK_RIGHT);
        Key(maker, VK_RETURN);
        ASSERT_EQ(browser.Chosen().size(), 2u);
        maker.OnButtonClick(105);
        EXPECT_EQ(tips, std::vector<std::wstring>{L"提示：必须至少选择3张图片！"});
        EXPECT_TRUE(maker.IsWindowVisible());
        // Enter again unchooses; choosing it and one more makes three.
        Key(maker, VK_RETURN);
        EXPECT_EQ(browser.Chosen().size(), 1u);
        Key(maker, VK_RETURN);
        Key(maker, VK_RIGHT);
        Key(maker, VK_RETURN);
        ASSERT_EQ(browser.Chosen().size(), 3u);
        maker.OnButtonClick(105);
    });
    EXPECT_EQ(maker.DoModal(), IDOK);
    EXPECT_EQ(maker.AlbumName(), L"旅行");

    const std::wstring program = karvo::Utf8ToWide(kvcom::ProgramFolder());
    const std::string album = FileText(karvo::WideToUtf8(recording::PhotoAlbumPath(program, L"旅行")));
    const std::string expected = recording::PhotoAlbumText({
        recording::ComposedPicturePath(program, L"旅行", 0, L"p0.png"),
        recording::ComposedPicturePath(program, L"旅行", 1, L"p1.JPG"),
        recording::ComposedPicturePath(program, L"旅行", 2, L"p10.png"),
    });
    EXPECT_EQ(album, expected);
    for (int i = 0; i < 3; ++i) {
        unsigned char* bits = nullptr;
        const std::wstring picture = recording::ComposedPicturePath(program, L"旅行", static_cast<size_t>(i),
                                                                    std::array<const wchar_t*, 3>{L"p0.png", L"p1.JPG", L"p10.png"}[static_cast<size_t>(i)]);
        EXPECT_TRUE(LoadBitmapBits(picture, &bits)) << karvo::WideToUtf8(picture);
        delete[] bits;
    }
}

TEST_F(AlbumMaker, MyComputerListsItsPlacesAndLeadsBack) {
    CPictureRecordDlg maker(L"CPictureView", nullptr);
    recording_test::WhenOpen(maker, [&] {
        recording::PictureBrowser& browser = maker.Browser();
        Key(maker, VK_RETURN);   // the first cell: my computer
        ASSERT_TRUE(browser.AtComputer());
        ASSERT_GE(browser.EntryCount(), 3);
        EXPECT_EQ(browser.Entries()[1].path, karvo::Utf8ToWide(m_home.Path().string()));
        EXPECT_EQ(browser.Entries()[2].path, L"/");
        Key(maker, VK_RETURN);   // back
        EXPECT_TRUE(browser.AtDesktop());
        maker.OnButtonClick(106);
    });
    EXPECT_EQ(maker.DoModal(), IDOK);
    EXPECT_EQ(maker.AlbumName(), L"");
}

}  // namespace
