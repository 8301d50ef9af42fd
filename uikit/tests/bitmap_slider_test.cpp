/*
 * Runs a CBitmapSlider on a test page and checks its pixels, its position and the messages its
 * parent gets. The fixture owns the slider and the list of messages; Open attaches the slider to
 * the page's control while the page is being created, sets pictures, margins and page step, then
 * shows the page. Each test sets a position or sends input, calls Settle, and then reads the
 * page's image, GetPos or the recorded messages. The pixel numbers all follow from the margins set
 * in Open.
 */
#include "uikit/bitmap_slider.h"

#include <gtest/gtest.h>

#include "kvwin/keys.h"
#include "kvwin/qt_access.h"
#include "support/control_page.h"
#include "support/kit_window_fixture.h"
#include "support/kvwin_test_support.h"
#include "support/test_page.h"
#include "uikit/image_res_manager.h"

namespace {

using uikit::test::kSliderRect;
using uikit::test::PixelAt;
using uikit::test::Settle;
using uikit::test::TestPage;

// One message as the parent saw it. The defaulted comparison lets a whole std::vector of them be
// compared with the expected sequence, so order and count are checked along with the values.
struct Told {
    UINT message;
    WPARAM id;
    LPARAM position;
    bool operator==(const Told&) const = default;
};

class SkinnedSlider : public uikit::test::KitWindowTest {
protected:
    void SetUp() override {
        KitWindowTest::SetUp();
        Define(uikit::test::kControlPageDefinition);
        uikit::test::RegisterControlPageTemplate();
    }
    // Both handlers must be set before page.Create, because onInit runs during creation. A failed
    // ASSERT inside the lambda leaves only the lambda, not the test.
    void Open(TestPage& page) {
        page.onInit = [&](TestPage& self) {
            ASSERT_TRUE(m_slider.SubclassDlgItem(uikit::test::kSliderId, &self));
            CImageResManager* store = CImageResManager::GetInstance();
            m_slider.SetChannelImages(store->GetImage(L"SliderBar"), nullptr);
            m_slider.m_fill = store->GetImage(L"SliderBar_Fill");
            m_slider.m_fillShown = true;
            m_slider.SetThumbImage(store->GetImage(L"PLAY_Thumb_ACTIVED"), store->GetImage(L"PLAY_Thumb_NORMAL"));
            m_slider.m_marginLeft = 6;
            m_slider.m_marginRight = 4;
            m_slider.m_marginTop = 2;
            m_slider.m_marginBottom = 2;
            m_slider.m_pageStep = 10;
        };
        page.onMessage = [this](UINT message, WPARAM wParam, LPARAM lParam) {
            // Other messages to the page are left out, so the list holds just the slider's own
            // notifications in the order they arrive.
            if (message == UM_SLIDER_MOVING || message == UM_SLIDER_MOVED) m_told.push_back({message, wParam, lParam});
        };
        ASSERT_TRUE(page.Create());
        page.ShowWindow(SW_SHOW);
        Settle();
    }
    // A member of the fixture, so it outlives the page, which is a local of each test body and is
    // destroyed first.
    CBitmapSlider m_slider;
    std::vector<Told> m_told;
};

TEST_F(SkinnedSlider, DrawsTheThumbCentredOnItsPositionOverTheFilledChannel) {
    TestPage page(L"ControlPage", true, uikit::test::kControlPageTemplate);
    Open(page);
    ASSERT_EQ(m_slider.ThumbWidth(), 16);
    struct Case {
        int set;
        int position;
    };
    // Positions outside 0 to 100 are held at the nearer end: 150 becomes 100 and -5 becomes 0.
    const Case cases[] = {{0, 0}, {50, 50}, {100, 100}, {150, 100}, {-5, 0}, {37, 37}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        m_slider.SetPos(c.set);
        Settle();
        EXPECT_EQ(m_slider.GetPos(), c.position);
        // The track is the control's width of 220 less both margins and the 16 of the thumb, so
        // the thumb stays inside at both ends. The division drops the fraction: position 37 gives
        // 194 * 37 / 100 = 71, and a centre of 6 + 71 + 8 = 85.
        const int centre = 6 + (220 - 4 - 6 - 16) * c.position / 100 + 8;   // track 194
        EXPECT_EQ(m_slider.PosToPixel(c.position), centre);
        const POINT thumb = m_slider.LastThumbPosition();
        EXPECT_EQ(thumb.x, std::max(0, centre - 8));
        EXPECT_EQ(thumb.y, 2);
        // The thumb is drawn at 0.625 of its picture: 10 x 10 pixels from its corner.
        const QImage* image = page.Image();
        const int left = kSliderRect.left + thumb.x;
        const int top = kSliderRect.top + thumb.y;
        EXPECT_EQ(PixelAt(image, left + 1, top + 1), uikit::test::kThumbColor);
        EXPECT_EQ(PixelAt(image, left + 9, top + 9), uikit::test::kThumbColor);
        EXPECT_NE(PixelAt(image, left + 11, top + 5), uikit::test::kThumbColor);
        // Filled from the channel's start up to the thumb's centre, plain channel after it.
        if (left > kSliderRect.left + 7) {
            EXPECT_EQ(PixelAt(image, kSliderRect.left + 7, top + 5), uikit::test::kFillColor);
        }
        if (left + 12 < kSliderRect.right - 4) {
            EXPECT_EQ(PixelAt(image, left + 12, top + 5), uikit::test::kChannelColor);
        }
    }
}

TEST_F(SkinnedSlider, FollowsTheMouseAndTheKeysAndTellsItsParent) {
    TestPage page(L"ControlPage", true, uikit::test::kControlPageTemplate);
    Open(page);
    QWidget* widget = kvwin::WidgetOf(m_slider.GetSafeHwnd());
    const WPARAM id = uikit::test::kSliderId;
    // A press away from the thumb jumps the thumb's centre to the pointer.
    kvwin::test::SendMouse(widget, QEvent::MouseButtonPress, {111, 10}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(m_slider.IsDragging());
    EXPECT_EQ(m_slider.GetPos(), 50);
    // Dragged past the end: held at the end, so exactly the maximum.
    kvwin::test::SendMouse(widget, QEvent::MouseMove, {400, 10}, Qt::NoButton, Qt::LeftButton);
    kvwin::test::SendMouse(widget, QEvent::MouseButtonRelease, {400, 10}, Qt::LeftButton, Qt::NoButton);
    Settle();
    EXPECT_FALSE(m_slider.IsDragging());
    // Press and move each send UM_SLIDER_MOVING with the new position; the release sends
    // UM_SLIDER_MOVED once, with the final one.
    EXPECT_EQ(m_told, (std::vector<Told>{{UM_SLIDER_MOVING, id, 50}, {UM_SLIDER_MOVING, id, 100}, {UM_SLIDER_MOVED, id, 100}}));

    struct Key {
        UINT key;
        int position;
    };
    // The cases build on each other, each starting where the last one ended, so their order
    // matters. Page up at 0 stays at 0, page down adds the page step of 10 set in Open, right adds
    // 1 and up takes 1 away.
    const Key keys[] = {{VK_HOME, 0}, {VK_PRIOR, 0}, {VK_NEXT, 10}, {VK_RIGHT, 11}, {VK_UP, 10}, {VK_END, 100}, {'A', 100}};
    for (const Key& key : keys) {
        SCOPED_TRACE(key.key);
        m_told.clear();
        m_slider.SendMessage(WM_KEYDOWN, key.key);
        Settle(20);
        EXPECT_EQ(m_slider.GetPos(), key.position);
        // Every handled key tells the position, also when it did not change; other keys nothing.
        EXPECT_EQ(m_told.size(), key.key == 'A' ? 0u : 1u);
    }
    // With this answer the dialog manager leaves the arrow keys to the slider instead of moving
    // the focus with them.
    EXPECT_EQ(m_slider.SendMessage(WM_GETDLGCODE), DLGC_WANTALLKEYS);

    // Inactive: no mouse, no keys, no thumb.
    m_slider.m_active = false;
    m_told.clear();
    m_slider.SendMessage(WM_KEYDOWN, VK_HOME);
    kvwin::test::SendMouse(widget, QEvent::MouseButtonPress, {20, 10}, Qt::LeftButton, Qt::LeftButton);
    kvwin::test::SendMouse(widget, QEvent::MouseButtonRelease, {20, 10}, Qt::LeftButton, Qt::NoButton);
    // Called after the input but before the list is checked, so the check also covers that SetPos
    // tells the parent nothing here.
    m_slider.SetPos(0);
    Settle();
    EXPECT_TRUE(m_told.empty());
    int thumbPixels = 0;
    // The thumb would cover rows 2 to 11 of the control, so a scan along row 6 would cross it at
    // any position.
    for (int x = kSliderRect.left; x < kSliderRect.right; ++x) {
        thumbPixels += PixelAt(page.Image(), x, kSliderRect.top + 6) == uikit::test::kThumbColor ? 1 : 0;
    }
    EXPECT_EQ(thumbPixels, 0);
}

TEST_F(SkinnedSlider, DrawsNothingOnAPageThatIsNotLayered) {
    TestPage page(L"ControlPage", false, uikit::test::kControlPageTemplate);
    Open(page);
    m_slider.SetPos(50);
    // Asks for the redraw outright, so the empty result does not merely come from nobody having
    // requested one.
    m_slider.SendMessage(uikit::GetKitProfile().messages.layeredRedraw);
    Settle();
    const QImage* image = page.Image();
    ASSERT_NE(image, nullptr);
    // At position 50 the thumb starts at 103, so on a layered page column 100 would show the fill.
    EXPECT_EQ(PixelAt(image, kSliderRect.left + 100, kSliderRect.top + 6), uikit::test::kPageColor);
}

}  // namespace
