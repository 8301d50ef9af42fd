/*
 * Exercises pages that paint themselves into an image, from their XML definition through creation,
 * redraw, input and resizing to closing. A test creates a page, drives it with messages or mouse
 * events, lets Settle run what was posted, and reads pixels, button states or recorded clicks.
 * RedrawRect paints into the page's image at once, while showing it waits for a posted message, so
 * the order of redraws and Settle matters. Host settings, the picture store and the accelerators
 * lie outside the pages, so tests set them before creating the page that uses them.
 */
#include "uikit/list_base.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "kvgdi/brush.h"
#include "kvgdi/graphics.h"
#include "kvwin/keys.h"
#include "kvwin/qt_access.h"
#include "kvwin/window_api.h"
#include "support/kit_window_fixture.h"
#include "support/kvwin_test_support.h"
#include "support/pixels.h"
#include "support/test_page.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_accelerators.h"
#include "uikit/layered_child.h"
#include "uikit/skin_button.h"

namespace {

using uikit::test::KitWindowTest;
using uikit::test::PixelAt;
using uikit::test::Settle;
using uikit::test::TestPage;

// The tests see these sizes times 0.625: 640 x 480 becomes a 400 x 300 page, and button 102 at
// 224, 320 lies at 140, 200 and measures 100 x 40. In this raw string Page\BK needs one backslash,
// where an ordinary literal needs two.
const char* const kPageDefinition = R"(<TestPage>
    <BACKGROUND IMAGEF="Page\BK" LEFT="0" TOP="80" WIDTH="640" HEIGHT="480"/>
    <ImageEX Name="Logo" SRC="Logo" LEFT="32" TOP="32" WIDTH="32" HEIGHT="32"/>
    <ImageEX Name="Gone" SRC="NotInTheStore" LEFT="96" TOP="32" WIDTH="32" HEIGHT="32"/>
    <BUTTON RESID="101" CONTENT="一" LEFT="32" TOP="320" WIDTH="160" HEIGHT="64" NORMAL_IMAGE_RESID="Button\Normal"
            OVER_IMAGE_RESID="Button\Over" DOWN_IMAGE_RESID="Button\Down" DISABLE_IMAGE_RESID="Button\Disable"/>
    <BUTTON RESID="102" CONTENT="二" LEFT="224" TOP="320" WIDTH="160" HEIGHT="64" NORMAL_IMAGE_RESID="Button\Normal"
            OVER_IMAGE_RESID="Button\Over" DOWN_IMAGE_RESID="Button\Down" DISABLE_IMAGE_RESID="Button\Disable"/>
    <BUTTON RESID="103" CONTENT="三" LEFT="416" TOP="320" WIDTH="160" HEIGHT="64" NORMAL_IMAGE_RESID="Button\Normal"
            OVER_IMAGE_RESID="Button\Over" DOWN_IMAGE_RESID="Button\Down" DISABLE_IMAGE_RESID="Button\Disable"/>
    <STRING RESID="1000" CONTENT="歌曲" LEFT="160" TOP="16" WIDTH="320" HEIGHT="80" SIZEFONT="40" RED="255" GREEN="255" BLUE="255" BISSHOW="1"/>
  </TestPage>)";

class LayeredPage : public KitWindowTest {
protected:
    // The definition is in place before a test body runs, so the body can create a TestPage at
    // once. A test that needs other pages calls Define again.
    void SetUp() override {
        KitWindowTest::SetUp();
        Define(kPageDefinition);
    }
};

// Counts exact matches only, so the blended edge pixels of text are left out. QRect's right and
// bottom are the last pixels inside it, hence <= in both loops.
int InkOf(const QImage* image, const QRect& area, unsigned color) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) count += PixelAt(image, x, y) == color ? 1 : 0;
    }
    return count;
}

TEST_F(LayeredPage, ComposesItsBackgroundPicturesTextsContentAndButtonsIntoItsImage) {
    TestPage page(L"TestPage", true);
    // Set before Create, so that the first painting already includes this content.
    page.drawContent = [](kvgdi::Graphics* graphics) {
        const kvgdi::SolidBrush brush(kvgdi::Color(0xFF112233));
        graphics->FillRectangle(&brush, 300, 20, 10, 10);
    };
    ASSERT_TRUE(page.Create());
    Settle();
    EXPECT_NE(page.GetExStyle() & WS_EX_LAYERED, 0u);
    const QImage* image = page.Image();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), QSize(400, 300));
    EXPECT_EQ(PixelAt(image, 5, 5), uikit::test::kPageColor);
    EXPECT_EQ(PixelAt(image, 25, 25), uikit::test::kLogoColor);
    EXPECT_EQ(PixelAt(image, 65, 25), uikit::test::kPageColor);   // a picture the store lacks draws nothing
    EXPECT_EQ(PixelAt(image, 305, 25), 0xFF112233u);              // the page's own content
    // Each point lies 3 pixels inside a button's top left corner, where the picture shows and not
    // the caption.
    for (int left : {20, 140, 260}) EXPECT_EQ(PixelAt(image, left + 3, 203), uikit::test::kNormalColor) << left;
    // Only a lower bound is asked for, since the exact count depends on the font.
    EXPECT_GT(InkOf(image, QRect(100, 10, 200, 50), 0xFFFFFFFF), 20);   // the text
    EXPECT_GT(InkOf(image, QRect(20, 200, 100, 40), 0xFFFFFFFF), 10);   // a caption in the normal colour
    // The window shows the image through its layered updates, with the buttons in it.
    const QImage shown = kvwin::WidgetOf(page.GetSafeHwnd())->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The grab goes through the widget, so these checks can fail while the page's own image is
    // right, for instance if the present never reached the window.
    ASSERT_EQ(shown.size(), QSize(400, 300));
    EXPECT_EQ(PixelAt(&shown, 5, 5), uikit::test::kPageColor);
    EXPECT_EQ(PixelAt(&shown, 305, 25), 0xFF112233u);
    EXPECT_EQ(PixelAt(&shown, 143, 203), uikit::test::kNormalColor);
}

TEST_F(LayeredPage, ButtonsShowTheirStateAndNeverTheDownPicture) {
    TestPage page(L"TestPage", true);
    ASSERT_TRUE(page.Create());
    page.ShowWindow(SW_SHOW);
    // Focus alone turns a button to kOver, as a step below shows. Waiting for it here keeps a late
    // focus change from altering a state in the middle of the steps.
    ASSERT_TRUE(kvwin::test::PumpUntil([&] { return ::GetFocus() != nullptr; }));
    Settle();
    auto* button = dynamic_cast<CxSkinButton*>(page.GetDlgItem(102));
    ASSERT_NE(button, nullptr);
    QWidget* widget = kvwin::WidgetOf(button->GetSafeHwnd());
    const QImage* image = page.Image();
    // Reads the page's image, not the button's widget: (143, 203) in the page is (3, 3) in button
    // 102. The mouse positions in the steps are in the button's own coordinates.
    auto face = [&] { return PixelAt(image, 143, 203); };
    struct Step {
        const char* what;
        std::function<void()> act;
        int state;
        unsigned color;
    };
    // Each step starts from the state the one before it left, so their order matters. Press and
    // release keep kOver. Enabling gives kNormal with no new mouse move sent, and WM_MOUSELEAVE
    // gives kNormal although the button still has the focus.
    const Step steps[] = {
        {"at rest", [] {}, CxSkinButton::kNormal, uikit::test::kNormalColor},
        {"the mouse moves over it", [&] { kvwin::test::SendMouse(widget, QEvent::MouseMove, {5, 5}, Qt::NoButton, {}); },
         CxSkinButton::kOver, uikit::test::kOverColor},
        {"pressed", [&] { kvwin::test::SendMouse(widget, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton); },
         CxSkinButton::kOver, uikit::test::kOverColor},
        {"released", [&] { kvwin::test::SendMouse(widget, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, {}); },
         CxSkinButton::kOver, uikit::test::kOverColor},
        {"disabled", [&] { button->EnableWindow(FALSE); }, CxSkinButton::kDisabled, uikit::test::kDisabledColor},
        {"enabled with the mouse over it", [&] { button->EnableWindow(TRUE); }, CxSkinButton::kNormal,
         uikit::test::kNormalColor},
        {"focused", [&] { button->SetFocus(); }, CxSkinButton::kOver, uikit::test::kOverColor},
        {"the mouse leaves", [&] { button->SendMessage(WM_MOUSELEAVE); }, CxSkinButton::kNormal, uikit::test::kNormalColor},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        Settle();
        EXPECT_EQ(button->GetSkinState(), step.state);
        EXPECT_EQ(face(), step.color);
    }
    // Press and release make one click between them; the focus, enable and leave steps add none.
    EXPECT_EQ(page.clicks, std::vector<int>{102});
    // The hot caption colour while over, the normal one at rest.
    page.GetDlgItem(103)->SetFocus();
    // The button still had the focus from the steps, so it has to lose it to 103 first. Only then
    // does this call bring a fresh focus change that turns it to kOver.
    button->SetFocus();
    Settle();
    EXPECT_GT(InkOf(image, QRect(140, 200, 100, 40), 0xFF95FFFF), 10);
    EXPECT_EQ(InkOf(image, QRect(140, 200, 100, 40), 0xFFFFFFFF), 0);
}

TEST_F(LayeredPage, ADoubleClickIsTwoPressesAndTwoClicks) {
    // The second press comes soon enough to be a double click.
    TestPage page(L"TestPage", true);
    ASSERT_TRUE(page.Create());
    page.ShowWindow(SW_SHOW);
    QWidget* widget = kvwin::WidgetOf(page.GetDlgItemHandle(103));
    // The times are given, not taken from a clock, so the two presses are 20 apart however slowly
    // the test runs.
    unsigned long time = 500000;
    kvwin::test::SendMouse(widget, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, time);
    kvwin::test::SendMouse(widget, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, time + 10);
    kvwin::test::SendMouse(widget, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, time + 20);
    kvwin::test::SendMouse(widget, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, time + 30);
    Settle();
    EXPECT_EQ(page.clicks, (std::vector<int>{103, 103}));
}

TEST_F(LayeredPage, RadioButtonsClearTheirGroupAndImagesKeepToTheirStates) {
    TestPage page(L"TestPage", true);
    ASSERT_TRUE(page.Create());
    page.ShowWindow(SW_SHOW);   // the dialog group holds visible controls only
    // Declared after the page, these buttons are destroyed before their parent.
    CxSkinButton radios[3];
    CxSkinButton check;
    for (int i = 0; i < 3; ++i) {
        // WS_GROUP starts a group that runs up to the next control with that style. So 301 to 303
        // form one group, and the check box at 310 starts another.
        const DWORD group = i == 0 ? WS_GROUP : 0;
        ASSERT_TRUE(radios[i].Create(L"", WS_VISIBLE | group | BS_AUTORADIOBUTTON, RECT{0, 40 * i, 30, 40 * i + 30}, &page,
                                     UINT(301 + i)));
        EXPECT_EQ(radios[i].GetCheckStyle(), CxSkinButton::kRadio);
    }
    ASSERT_TRUE(check.Create(L"", WS_VISIBLE | WS_GROUP | BS_AUTOCHECKBOX, RECT{50, 0, 80, 30}, &page, 310));
    EXPECT_EQ(check.GetCheckStyle(), CxSkinButton::kCheckBox);
    // Checking a radio button posts clears to the others in its group. Without a Settle before the
    // next check, the clears from button 0 would still be queued when button 1 is checked, and
    // would then undo it.
    radios[0].SendMessage(BM_SETCHECK, BST_CHECKED);
    Settle();   // the clears are posted
    radios[1].SendMessage(BM_SETCHECK, BST_CHECKED);
    Settle();
    EXPECT_EQ(radios[0].SendMessage(BM_GETCHECK), BST_UNCHECKED);
    EXPECT_EQ(radios[1].SendMessage(BM_GETCHECK), BST_CHECKED);
    radios[1].SendMessage(BM_SETCHECK, BST_UNCHECKED);   // clearing posts nothing
    radios[2].PostMessage(BM_SETCHECK, BST_CHECKED);
    Settle();
    EXPECT_EQ(radios[2].SendMessage(BM_GETCHECK), BST_CHECKED);
    EXPECT_EQ(check.SendMessage(BM_GETCHECK), BST_UNCHECKED);   // another group
    check.SendMessage(BM_SETCHECK, BST_CHECKED);
    EXPECT_EQ(check.SendMessage(BM_GETCHECK), BST_CHECKED);
    CxSkinButton* plain = dynamic_cast<CxSkinButton*>(page.GetDlgItem(103));
    plain->SendMessage(BM_SETCHECK, BST_CHECKED);
    EXPECT_EQ(plain->SendMessage(BM_GETCHECK), BST_UNCHECKED);   // a push button keeps no check

    kvgdi::Bitmap picture(2, 2);
    // Slots 0 and 6 are refused. The null picture for kNormal returns 0 as well, yet it does take
    // the picture away: (263, 203), which is (3, 3) in button 103, shows the page afterwards. A
    // return of 0 therefore does not mean that nothing changed.
    EXPECT_EQ(plain->SetImage(&picture, 0), 0);
    EXPECT_EQ(plain->SetImage(&picture, 6), 0);
    EXPECT_EQ(plain->SetImage(&picture, CxSkinButton::kSpare), 1);
    EXPECT_EQ(plain->SetImage(nullptr, CxSkinButton::kNormal), 0);
    Settle();
    page.RedrawRect(nullptr);
    Settle();
    EXPECT_EQ(PixelAt(page.Image(), 263, 203), uikit::test::kPageColor);   // no normal picture any more
}

TEST_F(LayeredPage, RedrawRectRepaintsOnlyTheVisibleChildrenUnderTheRectangle) {
    TestPage page(L"TestPage", true);
    ASSERT_TRUE(page.Create());
    const UINT redraw = uikit::GetKitProfile().messages.layeredRedraw;
    auto log = std::make_shared<std::vector<kvwin::test::Seen>>();
    kvwin::test::RecordingWnd left(log);
    kvwin::test::RecordingWnd right(log);
    kvwin::test::RecordingWnd hidden(log);
    ASSERT_TRUE(left.CreateEx(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, page.GetSafeHwnd(), 501));
    ASSERT_TRUE(right.CreateEx(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 200, 0, 50, 50, page.GetSafeHwnd(), 502));
    ASSERT_TRUE(hidden.CreateEx(0, L"Static", L"", WS_CHILD, 0, 0, 50, 50, page.GetSafeHwnd(), 503));
    for (auto* window : {&left, &right, &hidden}) window->LogOnly({redraw});
    Settle();
    // Returns the windows in the order they were told to redraw and empties the log, so each call
    // covers only what came since the last. The first call throws away what creation left there.
    auto redrawn = [&] {
        std::vector<HWND> windows;
        for (const kvwin::test::Seen& seen : *log) windows.push_back(seen.hwnd);
        log->clear();
        return windows;
    };
    redrawn();
    // 10 to 30 lies inside left (0 to 50) and misses right (200 to 250). The hidden window covers
    // the same spot as left but lacks WS_VISIBLE, so it is passed over.
    const RECT corner{10, 10, 30, 30};
    page.RedrawRect(&corner);
    EXPECT_EQ(redrawn(), std::vector<HWND>{left.GetSafeHwnd()});
    // A null rectangle stands for the whole page, yet the hidden child still gets nothing.
    page.RedrawRect(nullptr);
    EXPECT_EQ(redrawn(), (std::vector<HWND>{left.GetSafeHwnd(), right.GetSafeHwnd()}));
    // Without a record the page answers -1. With one it takes the rectangle in screen coordinates,
    // converts it in place and fills in the DC of its memory image.
    EXPECT_EQ(page.SendMessage(uikit::GetKitProfile().messages.paintParentBackground, 0, 0), -1);
    PaintParentBackgroundRecord record;
    right.GetWindowRect(&record.rect);
    EXPECT_EQ(page.SendMessage(uikit::GetKitProfile().messages.paintParentBackground, reinterpret_cast<WPARAM>(&record)), 0);
    EXPECT_EQ(record.rect.left, 200);   // now in the page's client coordinates
    EXPECT_EQ(record.dc, page.MemoryImage().GetDC());
}

// Redraws that come before the page's present is handled share that present. The frames of
// a steady animation paint what redraws with a Graphics of their own paint, the stretched
// background and content that moved its Graphics included; a new size ends the steady
// painter, so frames reach the new image.
TEST_F(LayeredPage, RedrawsShareOnePresentAndSteadyFramesPaintAsFreshOnes) {
    // A single colour would look the same however it was stretched; a gradient shows any
    // difference in sampling between steady and fresh frames.
    auto gradient = std::make_unique<kvgdi::Bitmap>(16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) gradient->SetPixel(x, y, kvgdi::Color(0xFF000000u | unsigned(x * 16) << 16 | unsigned(y * 16) << 8));
    }
    CImageResManager::GetInstance()->SetImage(L"Page\\BK", std::move(gradient));
    TestPage page(L"TestPage", true);
    const UINT present = uikit::GetKitProfile().messages.layeredRedraw;
    int presents = 0;
    page.onMessage = [&](UINT message, WPARAM, LPARAM) { presents += message == present ? 1 : 0; };
    int offset = 0;
    page.drawContent = [&](kvgdi::Graphics* graphics) {
        // If a steady frame inherited the shift of the one before, offsets 0, 10, 20 and 30 would
        // add up to 60 and the last square would start at 160, not at 130.
        graphics->TranslateTransform(float(offset), 0.0f);   // left on the Graphics after the frame
        const kvgdi::SolidBrush brush(kvgdi::Color(0xFF112233));
        graphics->FillRectangle(&brush, 100, 120, 30, 30);
    };
    ASSERT_TRUE(page.Create());
    Settle();
    // Presents from creation have been handled by now and are left out of the count.
    presents = 0;
    const RECT area{80, 100, 260, 180};
    page.BeginSteadyPainting();
    for (offset = 0; offset <= 30; offset += 10) page.RedrawRect(&area);
    Settle();
    EXPECT_EQ(presents, 1) << "four frames before the event loop ran";
    // A deep copy is needed, because the next redraw paints into the page's own image.
    const QImage steady = page.Image()->copy();
    page.EndSteadyPainting();
    // The loop ended with offset at 40, but its last frame was painted with 30, and the fresh
    // frame must match that one.
    offset = 30;
    page.RedrawRect(&area);
    Settle();
    EXPECT_EQ(presents, 2) << "a redraw after the present was handled";
    EXPECT_TRUE(*page.Image() == steady) << "the steady frames painted otherwise";

    page.BeginSteadyPainting();
    page.MoveWindow(0, 0, 420, 320, TRUE);
    // Changed after the resize, so the pixel at 105 is filled only if RedrawRect reached the new
    // image: with offset 30 the square would start at 130. No Settle comes before the check, since
    // RedrawRect paints before it returns.
    offset = 0;
    page.RedrawRect(&area);
    EXPECT_EQ(page.Image()->size(), QSize(420, 320));
    EXPECT_EQ(PixelAt(page.Image(), 105, 125), 0xFF112233u);
    page.EndSteadyPainting();
}

TEST_F(LayeredPage, ButtonsFollowTheirAnchorsWhenThePageIsResized) {
    TestPage page(L"TestPage", true);
    ASSERT_TRUE(page.Create());
    EXPECT_EQ(page.AnchorCount(), 3);
    page.MoveWindow(0, 0, 500, 350, TRUE);
    Settle();
    // The page grows by 100 x 50. Each button widens by 33 and moves right by the growth of those
    // before it, so 102 starts at 173 and 103 at 326. Each also grows 10 taller, with its top
    // staying at 200.
    const int expectedLeft[] = {20, 140 + 33, 260 + 66};
    for (int j = 0; j < 3; ++j) {
        RECT button{};
        page.GetDlgItem(101 + j)->GetWindowRect(&button);
        page.ScreenToClient(&button);
        EXPECT_EQ(button.left, expectedLeft[j]) << j;
        EXPECT_EQ(button.right - button.left, 100 + 33) << j;
        EXPECT_EQ(button.bottom - button.top, 40 + 10) << j;
        EXPECT_EQ(button.top, 200) << j;
    }
    EXPECT_EQ(page.Image()->size(), QSize(500, 350));
}

TEST_F(LayeredPage, SitsInTheMainDialogsContentBand) {
    // 1639 times 0.625 gives a main dialog 1024 wide. The page sits in an 800-wide band centred in
    // it, so its left is 112 + 7 = 119. Its top is the scaled 80, which is 50, plus 9.
    Define(std::string(kPageDefinition) + R"(<Main><BACKGROUND WIDTH="1639" HEIGHT="1229"/></Main>)");
    CKarvoFoundationDlg main(0, L"Main", nullptr);
    ASSERT_TRUE(main.Create());
    uikit::GetKitHost().mainDialog = &main;
    uikit::GetKitHost().contentOrigin = POINT{7, 9};
    TestPage page(L"TestPage", true);
    ASSERT_TRUE(page.Create());
    RECT window{};
    page.GetWindowRect(&window);
    EXPECT_EQ(window.left, (1024 - 800) / 2 + 7);
    EXPECT_EQ(window.top, 50 + 9);
    EXPECT_EQ(window.right - window.left, 400);
}

// Stands in for the real page stack and only counts the calls, leaving the pages alone, so a test
// sees what a page asks of it. The test sets the top page by hand.
class RecordingStack : public uikit::PageStack {
public:
    CListBase* Top() const override { return top; }
    void HideTop() override { ++hidden; }
    void PopTop() override { ++popped; }
    void ShowTop() override { ++shown; }
    CListBase* top = nullptr;
    int hidden = 0;
    int popped = 0;
    int shown = 0;
};

TEST_F(LayeredPage, PPressesTheFocusedButtonAndBackspaceCancelsThroughTheStack) {
    RegisterKitAccelerators();
    TestPage page(L"TestPage", true);
    ASSERT_TRUE(page.Create());
    page.ShowWindow(SW_SHOW);
    ASSERT_TRUE(kvwin::test::PumpUntil([] { return ::GetFocus() != nullptr; }));
    RecordingStack stack;
    stack.top = &page;
    page.SetPageStack(&stack);
    // The message goes to whatever has the focus at that moment and straight into
    // PreTranslateMessage, past the message loop. TRUE means that the page took the key.
    auto press = [&](WPARAM key) {
        MSG message{::GetFocus(), WM_KEYDOWN, key, 0, 0, {}};
        return page.PreTranslateMessage(&message);
    };
    // F1 is taken as well, but it presses no button.
    EXPECT_TRUE(press(VK_F1));
    EXPECT_TRUE(page.clicks.empty());
    EXPECT_TRUE(press('P'));
    EXPECT_EQ(page.clicks, std::vector<int>{101});
    // Sent as a command and not as a key, the press follows the focus to 103.
    page.GetDlgItem(103)->SetFocus();
    page.SendMessage(WM_COMMAND, kCommandPressFocused);
    EXPECT_EQ(page.clicks, (std::vector<int>{101, 103}));
    EXPECT_TRUE(press(VK_BACK));
    Settle();
    EXPECT_EQ(stack.hidden, 1);
    page.ClosePage();
    EXPECT_EQ(stack.popped, 1);
    EXPECT_EQ(stack.shown, 1);
    // The stack is declared after the page and so is destroyed first. Detaching it keeps the page
    // from holding a dead pointer.
    page.SetPageStack(nullptr);
    page.SendMessage(WM_COMMAND, kCommandBack);   // without a stack it only activates the main window
    EXPECT_EQ(stack.hidden, 1);
}

TEST_F(LayeredPage, HidesWhenIdleOnlyWhileASongPlaysAndRunsModallyWithoutAccelerators) {
    // Being static, the value can be read by the hook without a capture. It also outlasts the
    // test, so it is set back to 0 once hiding has been checked.
    static int playState = 0;
    uikit::GetKitHost().playState = [] { return playState; };
    RegisterKitAccelerators();
    TestPage page(L"TestPage", true);
    ASSERT_TRUE(page.Create());
    page.ShowWindow(SW_SHOW);
    page.SetAutoHide(1, 40);
    playState = 2;   // paused: the timer keeps restarting
    // The wait is five times the 40 given to SetAutoHide, so a hide while paused would have
    // happened by now.
    Settle(200);
    EXPECT_TRUE(page.IsWindowVisible());
    playState = 1;
    EXPECT_TRUE(kvwin::test::PumpUntil([&] { return !page.IsWindowVisible(); }, 5000));
    page.ShowPage();
    // With hiding switched off the page stays, although playState is still 1, the value that hid
    // it above.
    page.SetAutoHide(0, 40);
    Settle(200);
    EXPECT_TRUE(page.IsWindowVisible());
    playState = 0;

    TestPage modal(L"TestPage", true);
    // Starts as a non-null marker, so a null afterwards proves that onInit ran and found no
    // accelerator table.
    HACCEL inside = reinterpret_cast<HACCEL>(1);
    modal.onInit = [&](TestPage& self) {
        inside = uikit::GetAcceleratorTable();
        // Posted and not sent, so the command waits for the modal loop, which it then ends with
        // IDOK.
        self.PostMessage(WM_COMMAND, IDOK);
    };
    EXPECT_EQ(modal.DoModal(), IDOK);
    EXPECT_EQ(inside, nullptr);
    EXPECT_EQ(uikit::GetAcceleratorTable(), uikit::GetMainAcceleratorTable());
}

TEST_F(LayeredPage, AnOpenersTitleReplacesTheDefinitionsAndOutlastsASkinRebuild) {
    Define(R"(<Titled><BACKGROUND IMAGEF="Page\BK" CONTENT="定义" WIDTH="640" HEIGHT="480"/></Titled>)");
    TestPage untitled(L"Titled", true);
    TestPage titled(L"Titled", true);
    // The title holds before creation and must still hold after the rebuild message. The untitled
    // page goes through the same rebuild to show that the definition's title is used where none
    // was set.
    titled.SetTitle(L"点歌 - 新歌抢唱");
    EXPECT_EQ(titled.BackgroundRecord().title, L"点歌 - 新歌抢唱");
    ASSERT_TRUE(titled.Create());
    ASSERT_TRUE(untitled.Create());
    const UINT rebuild = uikit::GetKitProfile().messages.rebuildUi;
    titled.SendMessage(rebuild);
    untitled.SendMessage(rebuild);
    EXPECT_EQ(titled.BackgroundRecord().title, L"点歌 - 新歌抢唱");
    EXPECT_EQ(untitled.BackgroundRecord().title, L"定义");
    EXPECT_EQ(titled.BackgroundRecord().width, 400);   // the rest is the definition's, scaled
}

}  // namespace
