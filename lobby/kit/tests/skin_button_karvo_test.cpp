// The lobby's resource-picture button on a plain dialog: its kind from the template's
// style, check boxes and radio groups, and the pictures it paints.
#include "lobbykit/skin_button_karvo.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "kvwin/dialog.h"
#include "kvwin/keys.h"
#include "kvwin/qt_access.h"
#include "kvwin/window_api.h"
#include "lobby_fixture.h"
#include "support/kvwin_test_support.h"

namespace {

using uikit::test::PixelAt;
using uikit::test::Settle;

// Each test drives four skin buttons on a real dialog with window messages and synthetic mouse
// events. The fixture registers the template and pictures, creates the dialog, then attaches a
// button object to each control, so every test starts from fresh, unchecked buttons. Results are
// read as check state, or as one pixel of the grabbed widget that tells which picture was painted.
// Painting and the unchecks within a radio group go through the event loop, so tests let it run
// before looking at them.
constexpr UINT kButtonsTemplate = 9302;
enum : UINT { kCheckId = 3001, kRadioA = 3002, kRadioB = 3003, kPlainId = 3004 };
enum : UINT { kNormalBitmap = 501, kDownBitmap = 502, kOverBitmap = 503 };

class KarvoButtonTest : public lobbykit::test::LobbyWindowTest {
protected:
    void SetUp() override {
        LobbyWindowTest::SetUp();
        kvwin::DialogTemplate dialog;
        dialog.style = WS_POPUP | WS_VISIBLE;
        dialog.width = 300;
        dialog.height = 100;
        // Order matters here: a group runs from one WS_GROUP control to the next, so it holds
        // kRadioA and kRadioB, and ends at kPlainId.
        dialog.controls = {
            {L"Button", kCheckId, L"记住", BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP, 10, 10, 60, 24},
            {L"Button", kRadioA, L"甲", BS_AUTORADIOBUTTON | WS_VISIBLE | WS_GROUP, 80, 10, 60, 24},
            {L"Button", kRadioB, L"乙", BS_AUTORADIOBUTTON | WS_VISIBLE, 150, 10, 60, 24},
            {L"Button", kPlainId, L"测试", BS_PUSHBUTTON | WS_VISIBLE | WS_GROUP, 220, 10, 60, 24},
        };
        kvwin::RegisterDialogTemplate(kButtonsTemplate, dialog);
        lobbykit::RegisterBitmapResource(kNormalBitmap, L"Button\\Normal");
        lobbykit::RegisterBitmapResource(kDownBitmap, L"Button\\Down");
        lobbykit::RegisterBitmapResource(kOverBitmap, L"Button\\Over");
        m_dialog = std::make_unique<kvwin::Dialog>(kButtonsTemplate, nullptr);
        ASSERT_TRUE(m_dialog->Create());
        // The position in this list is the index the tests use: 0 the check box, 1 and 2 the
        // radios, 3 the plain button.
        const UINT ids[] = {kCheckId, kRadioA, kRadioB, kPlainId};
        for (int i = 0; i < 4; ++i) {
            // A failed assertion leaves SetUp at once; the test body is then skipped, but TearDown
            // still runs.
            ASSERT_TRUE(m_buttons[i].SubclassDlgItem(int(ids[i]), m_dialog.get()));
            m_buttons[i].SetSkin(kNormalBitmap, kDownBitmap, kOverBitmap);
        }
        Settle();
    }
    void TearDown() override {
        // The button windows go first, while their parent dialog still exists.
        for (CxSkinButtonKarvo& button : m_buttons) button.DestroyWindow();
        m_dialog.reset();
        LobbyWindowTest::TearDown();
    }
    // The press is always at (5, 5); only the release point varies. The move between them carries
    // the held left button, so the button sees the pointer leave before the release.
    void Click(CxSkinButtonKarvo& button, QPoint releaseAt) {
        QWidget* widget = kvwin::WidgetOf(button.GetSafeHwnd());
        kvwin::test::SendMouse(widget, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
        kvwin::test::SendMouse(widget, QEvent::MouseMove, releaseAt, Qt::NoButton, Qt::LeftButton);
        kvwin::test::SendMouse(widget, QEvent::MouseButtonRelease, releaseAt, Qt::LeftButton, Qt::NoButton);
        Settle(20);
    }
    // Converting to ARGB32 fixes the pixel layout, so the value compares with the colour constants
    // whatever format the grab returns.
    unsigned Face(CxSkinButtonKarvo& button) {
        const QImage image = kvwin::WidgetOf(button.GetSafeHwnd())->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        return PixelAt(&image, 2, 2);
    }

    std::unique_ptr<kvwin::Dialog> m_dialog;
    CxSkinButtonKarvo m_buttons[4];
};

TEST_F(KarvoButtonTest, KindComesFromTheTemplatesStyle) {
    EXPECT_EQ(m_buttons[0].GetCheckStyle(), CxSkinButtonKarvo::kCheckBox);
    EXPECT_EQ(m_buttons[1].GetCheckStyle(), CxSkinButtonKarvo::kRadio);
    EXPECT_EQ(m_buttons[3].GetCheckStyle(), CxSkinButtonKarvo::kPlain);
    m_buttons[3].SendMessage(BM_SETCHECK, BST_CHECKED);   // a plain button never checks
    EXPECT_EQ(m_buttons[3].SendMessage(BM_GETCHECK), 0);
}

TEST_F(KarvoButtonTest, CheckBoxTogglesOnSpaceAndOnAClickReleasedOverIt) {
    CxSkinButtonKarvo& check = m_buttons[0];
    EXPECT_EQ(Face(check), uikit::test::kNormalColor);
    // The toggle is expected on the key press, so it is checked before WM_KEYUP is sent.
    check.SendMessage(WM_KEYDOWN, VK_SPACE);
    EXPECT_TRUE(check.IsChecked());
    check.SendMessage(WM_KEYUP, VK_SPACE);
    Settle(20);
    EXPECT_EQ(Face(check), uikit::test::kDownColor);   // checked shows the down picture
    Click(check, {5, 5});
    EXPECT_FALSE(check.IsChecked());
    Click(check, {200, 5});   // released elsewhere: no toggle
    EXPECT_FALSE(check.IsChecked());
}

TEST_F(KarvoButtonTest, CheckingARadioClearsTheOthersOfItsGroup) {
    m_buttons[1].SendMessage(BM_SETCHECK, BST_CHECKED);
    EXPECT_EQ(m_buttons[1].SendMessage(BM_GETCHECK), LRESULT(BST_CHECKED));
    // An uncheck still pending for the second radio could otherwise land after the click and clear
    // it again.
    Settle(20);   // the others' unchecks arrive
    Click(m_buttons[2], {5, 5});
    EXPECT_TRUE(kvwin::test::PumpUntil([&] { return !m_buttons[1].IsChecked(); }, 5000));
    EXPECT_TRUE(m_buttons[2].IsChecked());
    EXPECT_FALSE(m_buttons[0].IsChecked());   // another group
}

TEST_F(KarvoButtonTest, ThePointerShowsTheOverPictureAndADisabledButtonShowsItsNormalOne) {
    CxSkinButtonKarvo& plain = m_buttons[3];
    QWidget* widget = kvwin::WidgetOf(plain.GetSafeHwnd());
    kvwin::test::SendMouse(widget, QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
    Settle(20);
    EXPECT_EQ(Face(plain), uikit::test::kOverColor);
    plain.SendMessage(WM_MOUSELEAVE);
    Settle(20);
    EXPECT_EQ(Face(plain), uikit::test::kNormalColor);
    // The pointer is put back over the button first, so the normal picture below comes from
    // disabling and not from the earlier leave.
    kvwin::test::SendMouse(widget, QEvent::MouseMove, {6, 6}, Qt::NoButton, Qt::NoButton);
    plain.EnableWindow(FALSE);
    Settle(20);
    EXPECT_EQ(Face(plain), uikit::test::kNormalColor);   // even under the pointer
}

}  // namespace
