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
#include "kvgdi/graphics.h"
#include "support/kvwin_test_support.h"
#include "support/pixels.h"
#include "support/when_open.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"

namespace {

namespace fs = std::filesystem;
using kvgdi::test::CountNear;
using kvgdi::test::InkCount;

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
            picture.fill(PictureColor(i));
            picture.save(QString::fromStdString((trip / ("p" + std::to_string(i) + (i % 2 ? ".JPG" : ".png"))).string()));
        }
        std::ofstream(trip / "notes.txt") << "no picture";
        std::ofstream(trip / ".dot.png") << "a system file";
    }
    void TearDown() override {
        ::setenv("HOME", m_savedHome.c_str(), 1);
        if (!m_makesAlbum) return;
        std::error_code error;
        // Only what the album made: the other tests of this folder use its folders at the
        // same time, this file's other cases too.
        fs::remove(fs::path(kvcom::ProgramFolder()) / "Record" / "photoslider" / "旅行.kvpt", error);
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

    // The picture of the folder's n-th picture file (p<n>): a plain colour.
    static QColor PictureColor(int n) { return QColor::fromHsv(n * 30, 200, 200); }

    static QImage Drawn(CPictureRecordDlg& maker) {
        kvgdi::Bitmap canvas(800, 400, kvgdi::PixelFormat32bppARGB);
        {
            kvgdi::Graphics graphics(&canvas);
            maker.DrawContent(&graphics);
        }
        return canvas.GetQImage().convertToFormat(QImage::Format_ARGB32);
    }

    CKarvonaPlayerApp m_app;
    TempFolder m_home;
    bool m_makesAlbum = false;
    std::string m_savedHome;
};

TEST_F(AlbumMaker, BrowsesByKeysChoosesAndWritesTheAlbum) {
    m_makesAlbum = true;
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
        // A save that failed keeps the maker open.
        if (maker.AlbumName().empty()) {
            ADD_FAILURE() << "no album saved";
            maker.EndDialog(IDABORT);
        }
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

// The cells of a page as painted: the skin's icons for the way back and a folder, each
// picture's own thumbnail with its mark (chosen or not) and its label, the focus picture
// behind the focused cell only; the next page paints its own pictures and nothing past
// them. The skin's pictures are plain colours here, none of them a picture file's.
TEST_F(AlbumMaker, TheCellsPaintIconsThumbnailsMarksLabelsAndTheFocus) {
    constexpr QRgb kBack = 0xFFFF0000, kFolder = 0xFF00FF00, kFocus = 0xFF0000FF, kChosen = 0xFFFFFF00, kNotChosen = 0xFF00FFFF;
    for (const auto& [name, colour] : {std::pair{L"Back", kBack}, std::pair{L"Documents", kFolder}, std::pair{L"SelectBK", kFocus},
                                       std::pair{L"OK", kChosen}, std::pair{L"NoCheck", kNotChosen}}) {
        QImage plain(20, 20, QImage::Format_ARGB32);
        plain.fill(colour);
        CImageResManager::GetInstance()->SetImage(name, std::make_unique<kvgdi::Bitmap>(plain));
    }
    CPictureRecordDlg maker(L"CPictureView", nullptr);
    QImage firstPage, secondPage;
    recording_test::WhenOpen(maker, [&] {
        Key(maker, VK_RIGHT);
        Key(maker, VK_RETURN);   // into the folder: back, sub, p0, p1, p10, p2 ... p6 | p7, p8, p9
        Key(maker, VK_RIGHT);
        Key(maker, VK_RIGHT);
        Key(maker, VK_RETURN);   // p0 chosen, and focused
        firstPage = Drawn(maker);
        Key(maker, VK_NEXT);
        secondPage = Drawn(maker);
        maker.OnButtonClick(106);
    });
    EXPECT_EQ(maker.DoModal(), IDOK);
    ASSERT_FALSE(firstPage.isNull());

    // Inside the icon, clear of its stretched edges and of the mark over its lower left.
    const auto icon = [&](int cell) {
        const RECT r = maker.CellRect(cell);
        return QRect(r.left + 23, r.top + 7, 26, 28);
    };
    const auto mark = [&](int cell) {
        const RECT r = maker.CellRect(cell);
        return QRect(r.left + 5, r.bottom - 28, 14, 14);
    };
    const auto label = [&](int cell) {
        const RECT r = maker.CellRect(cell);
        return QRect(r.left + 22, r.top + 42, 30, r.bottom - r.top - 42);
    };
    const auto focusStrip = [&](int cell) {
        const RECT r = maker.CellRect(cell);
        return QRect(r.left + 1, r.top + 1, r.right - r.left - 2, 3);
    };
    const auto all = [](const QRect& area) { return area.width() * area.height(); };
    struct Cell {
        const char* name;
        int cell;
        QRgb icon;
        std::optional<QRgb> mark;
        bool focused;
    };
    const Cell firstCells[] = {
        {"the way back", 0, kBack, std::nullopt, false},
        {"the folder", 1, kFolder, std::nullopt, false},
        {"p0, chosen and focused", 2, PictureColor(0).rgb(), kChosen, true},
        {"p1", 3, PictureColor(1).rgb(), kNotChosen, false},
        {"p10", 4, PictureColor(10).rgb(), kNotChosen, false},
        {"p6", 9, PictureColor(6).rgb(), kNotChosen, false},
    };
    for (const Cell& c : firstCells) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CountNear(firstPage, icon(c.cell), c.icon, 12), all(icon(c.cell)));
        if (c.mark) {
            EXPECT_EQ(CountNear(firstPage, mark(c.cell), *c.mark, 12), all(mark(c.cell)));
        }
        EXPECT_EQ(CountNear(firstPage, focusStrip(c.cell), kFocus, 12), c.focused ? all(focusStrip(c.cell)) : 0);
        // The name in white, the focused one's in the highlight.
        EXPECT_GT(CountNear(firstPage, label(c.cell), c.focused ? 0xFFB3FFFF : 0xFFFFFFFF, 40), 5);
    }
    for (int cell = 0; cell < 3; ++cell) {
        SCOPED_TRACE("second page, cell " + std::to_string(cell));
        EXPECT_EQ(CountNear(secondPage, icon(cell), PictureColor(7 + cell).rgb(), 12), all(icon(cell)));
        EXPECT_EQ(CountNear(secondPage, mark(cell), kNotChosen, 12), all(mark(cell)));
    }
    const RECT past = maker.CellRect(3);
    EXPECT_EQ(InkCount(secondPage, QRect(past.left, past.top, past.right - past.left, past.bottom - past.top)), 0)
        << "a cell past the page's pictures is painted";
}

}  // namespace
