// The lobby's skinned button and text field in a layered lobby page: the button's pictures
// per state, the press that follows the pointer, focus, the refusal of null pictures; the
// field's caret view of long texts, its backgrounds and its keys.
#include "lobbykit/lobby_skin_button.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "kvwin/control_codes.h"
#include "kvwin/dialog.h"
#include "kvwin/keys.h"
#include "kvwin/styles.h"
#include "lobbykit/lobby_alpha_edit.h"
#include "uikit/bitmap_slider.h"
#include "kvwin/qt_access.h"
#include "kvwin/window_api.h"
#include "lobby_fixture.h"
#include "support/kvwin_test_support.h"

namespace {

using lobbykit::test::LobbyWindowTest;
using lobbykit::test::TestLobbyPage;
using uikit::test::PixelAt;
using uikit::test::Settle;

// Shows a lobby page and gives its button 101 distinct down and over pictures, so that one pixel
// of the page's image tells which state was drawn.
class LobbyButtonTest : public LobbyWindowTest {
protected:
    void SetUp() override {
        LobbyWindowTest::SetUp();
        // The page reads its records from the definition table in its constructor, which is why it
        // is created here and not held as a plain member.
        m_pagePtr = std::make_unique<TestLobbyPage>();   // after the definitions
        ASSERT_TRUE(m_page().Create());
        m_page().ShowWindow(SW_SHOW);
        Settle();
        UIButtonDef* record = m_page().Strings().FindButton(101);
        ASSERT_NE(record, nullptr);
        // The cast gives null if the definition's button was built by a factory other than the
        // lobby's.
        m_button = dynamic_cast<CLobbySkinButton*>(record->button.get());
        ASSERT_NE(m_button, nullptr) << "the lobby's definition buttons are the lobby's kind";
        m_widget = kvwin::WidgetOf(m_button->GetSafeHwnd());
        CImageResManager* store = CImageResManager::GetInstance();
        m_button->SetImage(store->GetImage(L"Button\\Down"), CxSkinButton::kDown);
        m_button->SetImage(store->GetImage(L"Button\\Over"), CxSkinButton::kOver);
    }
    void TearDown() override {
        // The page goes before the base fixture is torn down, and m_button and m_widget must not
        // be used after this.
        m_pagePtr.reset();
        LobbyWindowTest::TearDown();
    }
    // Positions are relative to the button. The first button argument is the one that changed, the
    // second the set held down. The wait lets posted repaints arrive before a test reads pixels.
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        kvwin::test::SendMouse(m_widget, type, at, button, buttons);
        Settle(20);
    }
    // Reads page pixel (13, 153), three pixels inside the button's corner.
    unsigned FacePixel() const { return PixelAt(m_page().Image(), 10 + 3, 150 + 3); }   // button 101 at (10, 150)
    // The pushed flag is separate from the skin state, and the drag test depends on the two
    // differing.
    bool Pushed() const { return (m_button->SendMessage(BM_GETSTATE) & BST_PUSHED) != 0; }

    TestLobbyPage& m_page() const { return *m_pagePtr; }
    std::unique_ptr<TestLobbyPage> m_pagePtr;
    CLobbySkinButton* m_button = nullptr;
    QWidget* m_widget = nullptr;
};

TEST_F(LobbyButtonTest, APressShowsDownAndFollowsThePointerAndReleasedOutsideReportsNoClick) {
    Mouse(QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(m_button->GetSkinState(), CxSkinButton::kOver);
    // The pixel is checked beside the state to prove that the repaint reached the page's image.
    EXPECT_EQ(FacePixel(), uikit::test::kOverColor);
    Mouse(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(m_button->GetSkinState(), CxSkinButton::kDown);
    EXPECT_EQ(FacePixel(), uikit::test::kDownColor);
    EXPECT_TRUE(Pushed());
    // Dragged off: no longer pushed, but the down picture stays.
    Mouse(QEvent::MouseMove, {200, 5}, Qt::NoButton, Qt::LeftButton);
    // During capture OnMouseMove sends BM_SETSTATE but leaves the skin state alone, so the flag
    // clears while the picture stays.
    EXPECT_FALSE(Pushed());
    EXPECT_EQ(m_button->GetSkinState(), CxSkinButton::kDown);
    EXPECT_EQ(FacePixel(), uikit::test::kDownColor);
    // Back in, pushed again; out again and released there: no click.
    Mouse(QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::LeftButton);
    // Coming back inside sets the flag again without a new press.
    EXPECT_TRUE(Pushed());
    Mouse(QEvent::MouseMove, {200, 5}, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, {200, 5}, Qt::LeftButton, Qt::NoButton);
    // The release comes while the flag is clear, so the button reports nothing to the page.
    EXPECT_TRUE(m_page().clicks.empty());
    // Pressed and released over it: one click.
    Mouse(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    // Comparing the whole list also shows that the abandoned press added no click.
    EXPECT_EQ(m_page().clicks, std::vector<int>{101});
}

TEST_F(LobbyButtonTest, NullPicturesAreRefusedAndTheStatesPictureStays) {
    // The first button has the focus, so it shows its over picture.
    EXPECT_EQ(m_button->GetSkinState(), CxSkinButton::kOver);
    EXPECT_EQ(m_button->SetImage(nullptr, CxSkinButton::kOver), 0);
    // The picture is a usable one, so the state number 6, beyond kSpare, is what gets refused.
    EXPECT_EQ(m_button->SetImage(CImageResManager::GetInstance()->GetImage(L"Button\\Over"), 6), 0);
    // Forces a fresh drawing, so the pixel cannot be left over from before the refused calls.
    m_page().RedrawRect(nullptr);
    Settle();
    EXPECT_EQ(FacePixel(), uikit::test::kOverColor);
}

TEST_F(LobbyButtonTest, LosingTheFocusToItselfKeepsTheLook) {
    Mouse(QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(m_button->GetSkinState(), CxSkinButton::kOver);
    // The message is sent by hand and the focus does not move, so OnKillFocus still finds the
    // focus on this button and returns early.
    m_button->SendMessage(WM_KILLFOCUS, 0);   // the focus is still on the button
    EXPECT_EQ(m_button->GetSkinState(), CxSkinButton::kOver);
    // This time the focus really moves to another control, and the button falls back to its normal
    // look.
    m_page().GetDlgItem(107)->SetFocus();
    Settle(20);
    EXPECT_EQ(m_button->GetSkinState(), CxSkinButton::kNormal);
}

// The first call creates the tip window and the second takes the update path, so the handle has to
// stay the same.
TEST_F(LobbyButtonTest, ToolTipIsMadeOnceAndItsTextReplaced) {
    m_button->SetToolTipText(L"商城");
    const HWND tip = m_button->GetToolTip().GetSafeHwnd();
    EXPECT_NE(tip, nullptr);
    m_button->SetToolTipText(L"充值");
    EXPECT_EQ(m_button->GetToolTip().GetSafeHwnd(), tip);
}

}  // namespace

namespace {

constexpr UINT kEditPageTemplate = 9301;
constexpr int kEditId = 2001;
// Edges in the order left, top, right, bottom: an edit of 200 x 30 at (10, 20).
constexpr RECT kEditRect{10, 20, 210, 50};
// The tests tell the two backgrounds apart by this colour, so it must differ from kEditColor.
constexpr unsigned kActiveEditColor = 0xFF505050;
constexpr int kSliderId = 2002;
constexpr RECT kSliderRect{10, 80, 230, 100};

// Builds a page from its own template with an edit and a static control at known places. The edit
// is attached to m_edit in SetUp; the static becomes a slider in tests that call OpenSlider.
class LobbyEditTest : public LobbyWindowTest {
protected:
    void SetUp() override {
        LobbyWindowTest::SetUp();
        kvwin::DialogTemplate dialog;
        dialog.width = 300;
        dialog.height = 200;
        // Templates take a position and a size, so the width and height are worked out from the
        // rectangle's edges.
        dialog.controls.push_back({L"Edit", UINT(kEditId), L"", WS_VISIBLE | WS_TABSTOP, kEditRect.left, kEditRect.top,
                                   kEditRect.right - kEditRect.left, kEditRect.bottom - kEditRect.top});
        // A static control without SS_NOTIFY lets mouse input pass through it, which a slider
        // could not work with.
        dialog.controls.push_back({L"Static", UINT(kSliderId), L"", WS_VISIBLE | WS_TABSTOP | SS_NOTIFY, kSliderRect.left,
                                   kSliderRect.top, kSliderRect.right - kSliderRect.left,
                                   kSliderRect.bottom - kSliderRect.top});
        // Registered before the page is created, because the page refers to its template by id.
        kvwin::RegisterDialogTemplate(kEditPageTemplate, dialog);
        // One solid colour, so a sample at any place in the picture identifies it.
        auto active = std::make_unique<kvgdi::Bitmap>(16, 16);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) active->SetPixel(x, y, kvgdi::Color(kActiveEditColor));
        }
        // The store takes ownership here, and the edit later receives the plain pointer that
        // GetImage returns.
        CImageResManager::GetInstance()->SetImage(L"Edit\\Active", std::move(active));
        m_page = std::make_unique<TestLobbyPage>(L"CTestPage", kEditPageTemplate);
        ASSERT_TRUE(m_page->Create());
        // Subclassing attaches to a control that already exists, so the page has to be created
        // first.
        ASSERT_TRUE(m_edit.SubclassDlgItem(kEditId, m_page.get()));
        CImageResManager* store = CImageResManager::GetInstance();
        m_edit.SetBackgrounds(store->GetImage(L"Edit\\ImageBK"), store->GetImage(L"Edit\\Active"));
        m_page->ShowWindow(SW_SHOW);
        Settle();
    }
    void TearDown() override {
        // Both controls are members attached to child windows of the page, so they are destroyed
        // before it. The slider call also runs in tests that never opened it.
        m_edit.DestroyWindow();
        m_slider.DestroyWindow();
        m_page.reset();
        LobbyWindowTest::TearDown();
    }
    // Sends just the key release, so the caret index moves while the edit's text stays the same.
    void KeyUp(UINT key) { m_edit.SendMessage(WM_KEYUP, key, 0); }
    void OpenSlider() {
        // A failed assertion here leaves this helper but does not stop the test that called it.
        ASSERT_TRUE(m_slider.SubclassDlgItem(kSliderId, m_page.get()));
        CImageResManager* store = CImageResManager::GetInstance();
        m_slider.SetChannelImages(store->GetImage(L"SliderBar"), nullptr);
        m_slider.SetThumbImage(store->GetImage(L"PLAY_Thumb_ACTIVED"), store->GetImage(L"PLAY_Thumb_NORMAL"));
    }

    std::unique_ptr<TestLobbyPage> m_page;
    CLobbyAlphaEdit m_edit;
    CBitmapSlider m_slider;
};

TEST_F(LobbyEditTest, CaretIndexFollowsTheKeysWithinTheView) {
    // The text stays three characters long throughout, since the steps send key releases and type
    // nothing.
    m_edit.SetWindowText(L"abc");
    // The rows form one continuous walk, each starting from the index the row before left. The
    // digit, keypad, letter and minus keys take it from 0 to 4, past the text's length; space
    // leaves it at 4. Left then gives 3, and right stays there because it stops at the text's
    // length.
    const struct {
        UINT key;
        int index;
    } steps[] = {
        {VK_LEFT, 0},   {'7', 1},        {VK_NUMPAD0 + 3, 2}, {'Q', 3},  {VK_OEM_MINUS, 4}, {VK_SPACE, 4},
        {VK_LEFT, 3},   {VK_RIGHT, 3},   // the index has reached the text's length (3)
        {VK_LEFT, 2},   {VK_LEFT, 1},    {VK_LEFT, 0},        {VK_LEFT, 0}, {VK_RIGHT, 1},  {VK_RIGHT, 2},
        {VK_RIGHT, 3},  {VK_RIGHT, 3},
    };
    for (const auto& step : steps) {
        KeyUp(step.key);
        EXPECT_EQ(m_edit.CaretViewIndex(), step.index) << step.key;
    }
    // The walk ended at 3, so thirty more keys would reach 33 if the view's length did not stop
    // the index.
    for (int i = 0; i < 30; ++i) KeyUp('A');
    EXPECT_EQ(m_edit.CaretViewIndex(), CLobbyAlphaEdit::kViewLength);
}

TEST_F(LobbyEditTest, LongTextShowsTwentyCharactersEndingAtTheCaret) {
    const std::wstring text = L"ABCDEFGHIJKLMNOPQRSTUVWXY";   // 25
    m_edit.SetWindowText(text.c_str());
    // Puts the caret behind the last of the 25 characters, so the view has to end there.
    m_edit.SetSel(25, 25);
    for (int i = 0; i < 25; ++i) KeyUp('A');   // typed: the index stops at 20
    // Twenty characters ending at position 25 start at position 5, which shows F to Y.
    EXPECT_EQ(m_edit.VisibleText(), text.substr(5, 20));
    m_edit.SetWindowText(L"short");
    // A text shorter than the view is shown whole.
    EXPECT_EQ(m_edit.VisibleText(), L"short");
    // The style is added to the existing edit, so the text stays in place and the visible part is
    // masked.
    m_edit.ModifyStyle(0, ES_PASSWORD);
    m_edit.SetWindowText(text.c_str());
    m_edit.SetSel(25, 25);
    // The mask has the view's twenty characters, not the text's 25.
    EXPECT_EQ(m_edit.VisibleText(), std::wstring(20, m_edit.GetPasswordChar()));
}

// Checks each cause of the active background in turn: the pointer, the focus, and the end of the
// focus look by Tab.
TEST_F(LobbyEditTest, FocusAndPointerShowTheActiveBackgroundAndTabTakesTheCaret) {
    // The pointer: active while over the edit, normal once it leaves.
    m_edit.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(m_edit.ShowsActiveBackground());
    // The edit handles the leave in PreTranslateMessage, so the message is passed there directly;
    // TRUE means it was consumed.
    MSG leave{m_edit.GetSafeHwnd(), WM_MOUSELEAVE, 0, 0, 0, {}};
    EXPECT_TRUE(m_edit.PreTranslateMessage(&leave));
    EXPECT_FALSE(m_edit.ShowsActiveBackground());
    // The pointer is not really over the edit, so its leave tracking has posted a leave of
    // its own: let it arrive before the focus part.
    Settle();

    // The focus: normal while elsewhere, active on the edit, drawn so into the page's image.
    m_page->GetDlgItem(101)->SetFocus();
    // The focus change is awaited by running the message loop, so the checks that follow do not
    // depend on timing.
    ASSERT_TRUE(kvwin::test::PumpUntil([&] { return ::GetFocus() == m_page->GetDlgItem(101)->GetSafeHwnd(); }));
    EXPECT_FALSE(m_edit.ShowsActiveBackground());
    m_edit.SetFocus();
    ASSERT_TRUE(kvwin::test::PumpUntil([&] { return ::GetFocus() == m_edit.GetSafeHwnd(); }));
    EXPECT_TRUE(m_edit.ShowsActiveBackground());
    // Asks the edit to draw itself into the page's image at once, so the pixel below shows the
    // active background.
    m_edit.SendMessage(uikit::GetKitProfile().messages.layeredRedraw);
    Settle();
    EXPECT_EQ(PixelAt(m_page->Image(), kEditRect.left + 2, kEditRect.top + 2), kActiveEditColor);

    // Tab takes the caret away, lets the dialog have the key, and ends the active look.
    if (!m_edit.CaretShown()) m_edit.SendMessage(WM_TIMER, TIMER_CARET_BLINK);
    ASSERT_TRUE(m_edit.CaretShown());
    MSG tab{m_edit.GetSafeHwnd(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    // FALSE leaves the key unconsumed, and the dialog can move the focus with it.
    EXPECT_FALSE(m_edit.PreTranslateMessage(&tab));
    EXPECT_FALSE(m_edit.CaretShown());
    // The active look ends after the key has been handled, hence the wait of up to five seconds.
    EXPECT_TRUE(kvwin::test::PumpUntil([&] { return !m_edit.ShowsActiveBackground(); }, 5000));
    MSG escape{m_edit.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    // Unlike Tab, Escape is consumed by the edit and goes no further.
    EXPECT_TRUE(m_edit.PreTranslateMessage(&escape));
}

TEST_F(LobbyEditTest, ThePointerAloneRepaintsTheBackgroundIntoThePage) {
    // Away from the focus nothing else changes, so only the background tells the looks apart.
    m_page->GetDlgItem(101)->SetFocus();
    ASSERT_TRUE(kvwin::test::PumpUntil([&] { return ::GetFocus() == m_page->GetDlgItem(101)->GetSafeHwnd(); }));
    Settle();
    // A lambda, so that every poll reads the page's current image again.
    const auto edgePixel = [&] { return PixelAt(m_page->Image(), kEditRect.left + 2, kEditRect.top + 2); };
    // Establishes the normal background first; without it the later change of colour would prove
    // nothing.
    ASSERT_EQ(edgePixel(), uikit::test::kEditColor);
    // A real Qt event for the edit's widget, so the whole path from pointer to repaint is
    // exercised without a redraw request from the test.
    kvwin::test::SendMouse(kvwin::WidgetOf(m_edit.GetSafeHwnd()), QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(kvwin::test::PumpUntil([&] { return edgePixel() == kActiveEditColor; }, 5000));
    MSG leave{m_edit.GetSafeHwnd(), WM_MOUSELEAVE, 0, 0, 0, {}};
    ASSERT_TRUE(m_edit.PreTranslateMessage(&leave));
    // The way back is checked too: leaving has to repaint the normal background into the page.
    EXPECT_TRUE(kvwin::test::PumpUntil([&] { return edgePixel() == uikit::test::kEditColor; }, 5000));
}

TEST_F(LobbyEditTest, SliderDrawsItsThumbAtItsNaturalSize) {
    OpenSlider();
    m_slider.SetPos(0);
    Settle();
    const POINT thumb = m_slider.LastThumbPosition();
    const QImage* image = m_page->Image();
    // The thumb's position is relative to the slider, so the slider's own origin is added to get
    // page coordinates.
    const int left = kSliderRect.left + thumb.x;
    const int top = kSliderRect.top + thumb.y;
    EXPECT_EQ(PixelAt(image, left + 1, top + 1), uikit::test::kThumbColor);
    EXPECT_EQ(PixelAt(image, left + 14, top + 14), uikit::test::kThumbColor);   // not cut to 10 x 10
    // With the sample at 14 still thumb and the one at 17 not, the thumb is between 15 and 17
    // pixels wide, so it is neither cut nor stretched.
    EXPECT_NE(PixelAt(image, left + 17, top + 5), uikit::test::kThumbColor);
}

}  // namespace
