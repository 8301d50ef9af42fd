// The system head pictures: which cell a click picks, what OK leaves for the upload, and
// the pictures of the skin being the very files that are uploaded.
#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include <functional>

#include "karvo/text_codec.h"
#include "kvwin/messages.h"
#include "kvwin/queue.h"
#include "lobby/lobby_state.h"
#include "lobby/page_resources.h"
#include "lobby/sys_head_icon.h"
#include "lobbykit/lobby_kit.h"
#include "support/page_fixture.h"
#include "uikit/image_res_manager.h"

namespace {

using lobby::CSysHeadIcon;
using lobby::LockLobby;
using uikit::test::Settle;

// The cases describe a grid of 7 columns and 4 rows that starts at (32, 73), with cells 40 pixels
// wide and high and a step of 55. So x 71 is the last column of pixels of cell 0, 72 to 86 is a
// gap and 87 begins cell 1. For (200, 200) the offsets 168 and 127 give column 3 and row 2, which
// is 2 * 7 + 3 = 17.
TEST(SysHeadIconGrid, ClicksOnCellsPickThemAndClicksBetweenOrAroundPickNothing) {
    const struct {
        POINT point;
        int cell;
    } cases[] = {
        {{32, 73}, 0},     {{71, 112}, 0},   {{72, 73}, -1},   {{86, 73}, -1},  {{87, 73}, 1},
        {{32, 113}, -1},   {{32, 128}, 7},   {{362, 73}, 6},   {{401, 277}, 27}, {{402, 277}, -1},
        {{401, 278}, -1},  {{31, 73}, -1},   {{32, 72}, -1},   {{200, 200}, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        EXPECT_EQ(CSysHeadIcon::CellAt(c.point), c.cell);
    }
}

class SysHeadIconTest : public lobby::test::PageTest {
protected:
    // Runs the window modally; the steps act on it while it runs.
    INT_PTR Run(std::function<void(CSysHeadIcon&)> steps) {
        CSysHeadIcon icons(nullptr, L"CSysHeadIcon", *m_main);
        // The timer fires inside the modal loop, while the window and the steps it refers to are
        // still alive. The steps have to close the window themselves, as DoModal returns only
        // after that.
        QTimer::singleShot(50, [&] {
            steps(icons);
        });
        return icons.DoModal();
    }
};

TEST_F(SysHeadIconTest, OkLeavesThePickedPictureAndItsFileAndWithoutAPickChangesNothing) {
    OpenMain();
    m_main->m_chosenHeadPicturePath = L"earlier.png";
    // OK without a pick still ends with IDOK, but the earlier path stays and no upload is marked
    // as pending.
    EXPECT_EQ(Run([](CSysHeadIcon& icons) { icons.OnButtonClick(101); }), IDOK);
    EXPECT_EQ(m_main->m_chosenHeadPicturePath, L"earlier.png");
    EXPECT_FALSE(LockLobby()->pendingHeadPicture);

    // A click between cells keeps the earlier pick; cancel leaves everything.
    EXPECT_EQ(Run([](CSysHeadIcon& icons) {
                  // x is 197, which is 165 or three steps from the left edge, so cell 3 is picked.
                  icons.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(87 + 55 * 2, 73));
                  // x 80 is 48 from the left edge, past the 40 pixels of cell 0 and short of cell
                  // 1.
                  icons.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(80, 73));
                  EXPECT_EQ(icons.ChosenIndex(), 3);
                  icons.OnButtonClick(102);
              }),
              IDCANCEL);
    EXPECT_EQ(m_main->m_chosenHeadPicturePath, L"earlier.png");

    EXPECT_EQ(Run([](CSysHeadIcon& icons) {
                  // Column 0 of row 3 is cell 3 * 7 = 21, the number in the file name expected
                  // below.
                  icons.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 73 + 55 * 3));
                  icons.OnButtonClick(101);
              }),
              IDOK);
    EXPECT_EQ(m_main->m_chosenHeadPicturePath,
              lobby::test::ProgramFolder().wstring() + L"/Picture/PersonalInfor/headIcon/HeadIcon21.png");
    EXPECT_TRUE(LockLobby()->pendingHeadPicture);
}

TEST_F(SysHeadIconTest, WithoutAPickThePreviewShowsTheCurrentHeadPicture) {
    OpenMain();
    {
        // The block gives the lobby state back before the window is created and painted.
        auto lobby = LockLobby();
        lobby->headPicture = uikit::test::SolidPicture(100, 100, 0xFF123456);
    }
    CSysHeadIcon icons(nullptr, L"CSysHeadIcon", *m_main);
    // Created without a modal loop, so the test can look at the painted image between its own
    // steps.
    ASSERT_TRUE(icons.Create(lobby::IDD_SYS_HEAD_ICON, nullptr));
    icons.ShowWindow(SW_SHOW);
    Settle(80);
    const QImage* image = icons.MemoryImage().GetImage();
    ASSERT_NE(image, nullptr);
    // Two points of the preview are checked, so the picture has to fill the area and not just
    // touch one spot.
    EXPECT_EQ(uikit::test::PixelAt(image, 475, 222), 0xFF123456u);
    EXPECT_EQ(uikit::test::PixelAt(image, 476, 120), 0xFF123456u);
    // This click lands in cell 0, whose picture must take the place of the plain colour in the
    // preview.
    icons.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 90));
    Settle(50);
    EXPECT_NE(uikit::test::PixelAt(icons.MemoryImage().GetImage(), 475, 222), 0xFF123456u);
}

// The skin's pictures and the files the chosen one is uploaded from show the same pictures.
TEST(SysHeadIconData, EverySkinPictureEqualsItsFilePixelForPixel) {
    const std::wstring folder = L"" KARVO_PROGRAM_FOLDER;
    CImageResManager* store = CImageResManager::GetInstance();
    // The store is loaded from the real skin and its image list, so the comparison covers what the
    // program itself shows.
    ASSERT_EQ(store->Load(folder + L"/KarvoSkin.kvsk", folder + L"/Data/UIXML/ImageResMain.xml"), 1);
    for (int index = 0; index < lobbykit::kHeadIconCount; ++index) {
        SCOPED_TRACE(index);
        kvgdi::Bitmap* picture = store->GetImage(L"HeadIcon" + std::to_wstring(index));
        ASSERT_NE(picture, nullptr);
        const QImage file(QString::fromStdString(std::string(KARVO_PROGRAM_FOLDER) +
                                                 "/Picture/PersonalInfor/headIcon/HeadIcon" + std::to_string(index) +
                                                 ".png"));
        ASSERT_FALSE(file.isNull());
        // Both sides are brought to one pixel format first, because images of different formats
        // would compare unequal even with the same colours.
        EXPECT_EQ(picture->GetQImage().convertToFormat(QImage::Format_ARGB32),
                  file.convertToFormat(QImage::Format_ARGB32));
    }
    // The store is a single shared instance, so it is dropped here to keep these pictures out of
    // whatever runs next.
    CImageResManager::DestroyInstance();
}

}  // namespace
