// The lobby's skinned button in a layered lobby page: its pictures per state, the press
// that follows the pointer, focus, and the refusal of null pictures.
#include "lobbykit/lobby_skin_button.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "kvwin/control_codes.h"
#include "kvwin/qt_access.h"
#include "kvwin/window_api.h"
#include "lobby_fixture.h"
#include "support/kvwin_test_support.h"

namespace {

using lobbykit::test::LobbyWindowTest;
using lobbykit::test::TestLobbyPage;
using uikit::test::PixelAt;
using uikit::test::Settle;

class LobbyButtonTest : public LobbyWindowTest {
protected:
    void SetUp() override {
        LobbyWindowTest::SetUp();
        m_pagePtr = std::make_unique<TestLobbyPage>();   // after the definitions
        ASSERT_TRUE(m_page().Create());
        m_page().ShowWindow(SW_SHOW);
        Settle();
        UIButtonDef* record = m_page().Strings().FindButton(101);
        ASSERT_NE(record, nullptr);
        m_button = dynamic_cast<CLobbySkinButton*>(record->button.get());
        ASSERT_NE(m_button, nullptr) << "the lobby's definition buttons are the lobby's kind";
        m_widget = kvwin::WidgetOf(m_button->GetSafeHwnd());
        CImageResManager* store = CImageResManager::GetInstance();
        m_button->SetImage(store->GetImage(L"Button\\Down"), CxSkinButton::kDown);
        m_button->SetImage(store->GetImage(L"Button\\Over"), CxSkinButton::kOver);
    }
    void TearDown() override {
        m_pagePtr.reset();
        LobbyWindowTest::TearDown();
    }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        kvwin::test::SendMouse(m_widget, type, at, button, buttons);
        Settle(20);
    }
    unsigned FacePixel() const { return PixelAt(m_page().Image(), 10 + 3, 150 + 3); }   // button 101 at (10, 150)
    bool Pushed() const { return (m_button->SendMessage(BM_GETSTATE) & BST_PUSHED) != 0; }

    TestLobbyPage& m_page() const { return *m_pagePtr; }
    std::unique_ptr<TestLobbyPage> m_pagePtr;
    CLobbySkinButton* m_button = nullptr;
    QWidget* m_widget = nullptr;
};

TEST_F(LobbyButtonTest, APressShowsDownAndFollowsThePointerAndReleasedOutsideReportsNoClick) {
    Mouse(QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(m_button->GetSkinState(), CxSkinButton::kOver);
    EXPECT_EQ(FacePixel(), uikit::test::kOverColor);
    Mouse(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(m_button->GetSkinState(), CxSkinButton::kDown);
    EXPECT_EQ(FacePixel(), uikit::test::kDownColor);
    EXPECT_TRUE(Pushed());
    // Dragged off: no longer pushed, but the down picture stays.
    Mouse(QEvent::MouseMove, {200, 5}, Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(Pushed());
    EXPECT_EQ(m_button->GetSkinState(), CxSkinButton::kDown);
    EXPECT_EQ(FacePixel(), uikit::test::kDownColor);
    // Back in, pushed again; out again and released there: no click.
    Mouse(QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(Pushed());
    Mouse(QEvent::MouseMove, {200, 5}, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, {200, 5}, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(m_page().clicks.empty());
    // Pressed and released over it: one click.
    Mouse(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(m_page().clicks, std::vector<int>{101});
}

TEST_F(LobbyButtonTest, NullPicturesAreRefusedAndTheStatesPictureStays) {
    // The first button has the focus, so it shows its over picture.
    EXPECT_EQ(m_button->GetSkinState(), CxSkinButton::kOver);
    EXPECT_EQ(m_button->SetImage(nullptr, CxSkinButton::kOver), 0);
    EXPECT_EQ(m_button->SetImage(CImageResManager::GetInstance()->GetImage(L"Button\\Over"), 6), 0);
    m_page().RedrawRect(nullptr);
    Settle();
    EXPECT_EQ(FacePixel(), uikit::test::kOverColor);
}

TEST_F(LobbyButtonTest, LosingTheFocusToItselfKeepsTheLook) {
    Mouse(QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(m_button->GetSkinState(), CxSkinButton::kOver);
    m_button->SendMessage(WM_KILLFOCUS, 0);   // the focus is still on the button
    EXPECT_EQ(m_button->GetSkinState(), CxSkinButton::kOver);
    m_page().GetDlgItem(107)->SetFocus();
    Settle(20);
    EXPECT_EQ(m_button->GetSkinState(), CxSkinButton::kNormal);
}

TEST_F(LobbyButtonTest, ToolTipIsMadeOnceAndItsTextReplaced) {
    m_button->SetToolTipText(L"商城");
    const HWND tip = m_button->GetToolTip().GetSafeHwnd();
    EXPECT_NE(tip, nullptr);
    m_button->SetToolTipText(L"充值");
    EXPECT_EQ(m_button->GetToolTip().GetSafeHwnd(), tip);
}

}  // namespace
