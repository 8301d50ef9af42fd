// The menu button over the main dialog: its pictures as the pointer comes and goes, and
// the menu it brings back.
#include <gtest/gtest.h>

#include <QWidget>

#include <cstdlib>

#include "dialogs/multi_dlg_list.h"
#include "dialogs/side_panels.h"
#include "kvgdi/image.h"
#include "kvwin/qt_access.h"
#include "kvwin/window_api.h"
#include "support/dialogs_fixture.h"
#include "support/kvwin_test_support.h"
#include "uikit/image_res_manager.h"
#include "uikit/skin_names.h"

namespace {

using dialogs_test::DialogsTest;

// A point on the button's face, away from its marks.
constexpr int kFaceX = 24;
constexpr int kFaceY = 10;

// Alpha is left out: red, green and blue may each differ by up to 4 steps, so a picture's 100
// matches 96 to 104 in the window.
bool Near(QRgb shown, kvgdi::ARGB picture) {
    const kvgdi::Color colour(picture);
    return std::abs(qRed(shown) - colour.GetR()) <= 4 && std::abs(qGreen(shown) - colour.GetG()) <= 4 &&
           std::abs(qBlue(shown) - colour.GetB()) <= 4;
}

// Read from the loaded skin at the very point the test samples in the window, so the expected
// colour follows the skin; this counts on the picture being drawn unscaled from the window's top
// left corner.
kvgdi::ARGB PictureFace(const wchar_t* name) {
    kvgdi::Color colour;
    CImageResManager::GetInstance()->GetImage(name)->GetPixel(kFaceX, kFaceY, &colour);
    return colour.GetValue();
}

TEST_F(DialogsTest, TheMenuButtonLightsUnderThePointerAndBringsTheMenuBack) {
    auto* button = dynamic_cast<CMenuCtlBtn*>(Main().m_pMenuButtons);
    ASSERT_NE(button, nullptr);
    button->ShowWindow(SW_SHOW);
    Settle();
    const HWND window = button->GetSafeHwnd();
    QWidget* widget = kvwin::WidgetOf(window);
    ASSERT_NE(widget, nullptr);
    const kvgdi::ARGB normal = PictureFace(uikit::kPictureMenuButtonNormal);
    const kvgdi::ARGB hover = PictureFace(uikit::kPictureMenuButtonHover);
    // With one colour in both pictures the checks below could not tell the states apart; the mask
    // drops alpha, which Near does not compare.
    ASSERT_NE(normal & 0xFFFFFFu, hover & 0xFFFFFFu);

    EXPECT_TRUE(Near(Shown(window).pixel(kFaceX, kFaceY), normal));
    kvwin::test::SendEnter(widget, {kFaceX, kFaceY});
    kvwin::test::SendMouse(widget, QEvent::MouseMove, {kFaceX, kFaceY}, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(kvwin::test::PumpUntil([&] { return button->State() == CMenuCtlBtn::kHovered; }, 3000));
    // The state can change before the new picture is in the window, so the event loop gets another
    // 40 ms before the pixel is read.
    Settle();
    EXPECT_TRUE(Near(Shown(window).pixel(kFaceX, kFaceY), hover));
    kvwin::test::SendLeave(widget);
    ASSERT_TRUE(kvwin::test::PumpUntil([&] { return button->State() == CMenuCtlBtn::kNormal; }, 3000));
    Settle();
    EXPECT_TRUE(Near(Shown(window).pixel(kFaceX, kFaceY), normal));

    // Pressed, it asks for the menu that fits the play state and goes.
    kvwin::test::SendMouse(widget, QEvent::MouseButtonPress, {kFaceX, kFaceY}, Qt::LeftButton, Qt::LeftButton);
    // On release the left button is the one that changed, while none is held any longer.
    kvwin::test::SendMouse(widget, QEvent::MouseButtonRelease, {kFaceX, kFaceY}, Qt::LeftButton, Qt::NoButton);
    Settle();
    EXPECT_FALSE(button->IsWindowVisible());
    EXPECT_EQ(VisiblePages(), std::vector<std::wstring>{L"MainMenu"});
}

}  // namespace
