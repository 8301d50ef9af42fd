// What the list pages paint, read back from their layered images offscreen: two columns
// of six rows at the definition's rectangles, the selected row's picture and colours, a
// name too long for its column with its tool tip, and a slide half-way showing both pages.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

#include "dialogs/multi_dlg_list.h"
#include "karvo/testing/allocation_counter.h"
#include "kvwin/window_api.h"
#include "selection/song_list_page.h"
#include "selection/song_openers.h"
#include "support/selection_fixture.h"

namespace {

using selection::CSongListPage;
using selection_test::SelectionTest;

constexpr QRgb kName = 0xFFE9F9FB;       // 5002
constexpr QRgb kSinger = 0xFF96AAB6;     // 5003
constexpr QRgb kSelectedName = 0xFFFFFFFF;   // 5004

int Ink(const QImage* image, const RECT& area, QRgb colour) {
    int count = 0;
    for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, image->height()); ++y) {
        for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, image->width()); ++x) {
            count += image->pixel(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

class ListPixels : public SelectionTest {
protected:
    CSongListPage* Open(std::vector<SongRecord> rows) {
        Server().Script(510, testing_support::ScriptedAnswer::HangUntilStopped());   // the rows are the test's
        CSongListPage* page = selection::OpenSongListPage(&Main(), 1, L"", L"", L"像素");
        EXPECT_NE(page, nullptr);
        page->StorePage(std::move(rows));
        Settle(80);
        return page;
    }
    static const QImage* Image(const CSongListPage* page) { return page->MemoryImage().GetImage(); }
    // Two pages of rows, page 2 shown, then back to the cached page 1: the slide set up,
    // its ticks left to the test.
    CSongListPage* SlideBackToPageOne() {
        Server().Script(510, selection_test::SongPage(1, 2, 12));
        CSongListPage* page = selection::OpenSongListPage(&Main(), 1, L"", L"", L"像素");
        EXPECT_TRUE(PumpUntil([&] { return page->CurrentRows().size() == 12u; }));
        Server().Script(510, selection_test::SongPage(2, 2, 3));
        page->NextPage();
        EXPECT_TRUE(PumpUntil([&] { return page->CurrentPage() == 2 && !page->Waiting() && !page->Sliding(); }));
        Settle(100);
        page->PrevPage();   // cached: the arrival is posted; taken here at once
        page->SendMessage(selection::UM_PAGE_ARRIVED);
        ::KillTimer(page->GetSafeHwnd(), selection::TIMER_SONG_PAGE_SLIDE);
        return page;
    }
};

TEST_F(ListPixels, TwelveRowsLieInTwoColumnsOfSixWithTheSelectedRowInItsColours) {
    CSongListPage* page = Open(selection_test::MakeRows(1, 2, 12));
    ASSERT_EQ(page->FocusIndex(), 0);
    const QImage* image = Image(page);
    ASSERT_NE(image, nullptr);
    // 5006 is 64, 464, 1152 x 64 at 0.625: rows 40 high from (40, 290), 720 wide.
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const selection::SongRowItem* item = page->RowItem(i);
        ASSERT_NE(item, nullptr);
        const int left = 40 + (i % 2) * 360;
        const int top = 290 + (i / 2) * 40;
        EXPECT_EQ(item->rect.left, left);
        EXPECT_EQ(item->rect.top, top);
        EXPECT_EQ(item->rect.right, left + 355);
        EXPECT_EQ(item->rect.bottom, top + 40);
        const RECT name{left + 60, top, left + 200, top + 40};
        const RECT singer{(i % 2) * 360 + 260, top, (i % 2) * 360 + 380, top + 40};
        if (i == 0) {
            EXPECT_GT(Ink(image, name, kSelectedName), 0);
            EXPECT_EQ(Ink(image, name, kName), 0);
            // The selected row's picture: teal behind the text.
            const QColor behind = image->pixelColor(left + 3, top + 20);
            EXPECT_GT(behind.green(), behind.red() + 40) << behind.name().toStdString();
        } else {
            EXPECT_GT(Ink(image, name, kName), 0);
            EXPECT_GT(Ink(image, singer, kSinger), 0);
            EXPECT_EQ(Ink(image, name, kSelectedName), 0);
        }
    }
}

TEST_F(ListPixels, ALongNameIsCutAndItsFullNamesShowInTheToolTip) {
    std::vector<SongRecord> rows = selection_test::MakeRows(1, 1, 3);
    rows[1].m_strSongName = L"一首名字很长很长很长很长很长很长很长很长的歌";
    CSongListPage* page = Open(rows);
    const selection::SongRowItem* longRow = page->RowItem(1);
    ASSERT_NE(longRow, nullptr);
    const LPARAM over = MAKELPARAM(longRow->rect.left + 100, longRow->rect.top + 20);
    page->SendMessage(WM_MOUSEMOVE, 0, over);
    Settle();
    EXPECT_EQ(page->FocusIndex(), 1);
    page->SendMessage(WM_MOUSEMOVE, 0, over);   // moving on over it keeps the tip
    EXPECT_EQ(page->ToolTipText(), rows[1].m_strSongName + L"  " + rows[1].m_strSingerName);
    // The cut name stays inside its column: nothing of it reaches the singer column's gap.
    const QImage* image = Image(page);
    const RECT gap{longRow->rect.left + 200, longRow->rect.top, longRow->rect.left + 218, longRow->rect.bottom};
    EXPECT_EQ(Ink(image, gap, kSelectedName), 0);
    const selection::SongRowItem* shortRow = page->RowItem(2);
    page->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(shortRow->rect.left + 100, shortRow->rect.top + 20));
    Settle();
    page->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(shortRow->rect.left + 101, shortRow->rect.top + 20));
    EXPECT_EQ(page->ToolTipText(), L"");
}

TEST_F(ListPixels, HalfWayThroughASlideBothPagesShow) {
    CSongListPage* page = SlideBackToPageOne();
    ASSERT_FALSE(HasFailure());
    for (int tick = 0; tick < 10; ++tick) page->SendMessage(WM_TIMER, selection::TIMER_SONG_PAGE_SLIDE);
    const int height = 240;
    const float s = std::sin(0.45f * 1.57095f);
    const int expected = int(float(height) - s * float(height));
    ASSERT_TRUE(page->Sliding());
    EXPECT_EQ(page->SlideDirection(), 38);
    EXPECT_EQ(page->SlideOffset(), expected);
    const QImage* image = Image(page);
    const RECT& list = page->ListRect();
    // Toward the previous page the old page moves down: page 1's lower lines above, page
    // 2's first line below them, nothing of page 2's empty lines.
    const int seam = list.top + (height - expected);
    const RECT upper{list.left, list.top, list.right, seam};
    const RECT page2First{list.left, seam, list.right, seam + 40};
    const RECT page2Empty{list.left, seam + 80, list.right, list.bottom};
    EXPECT_GT(Ink(image, upper, kName), 0);
    EXPECT_GT(Ink(image, page2First, kSinger), 0);
    EXPECT_EQ(Ink(image, page2Empty, kSinger), 0);
    for (int tick = 0; tick < 10; ++tick) page->SendMessage(WM_TIMER, selection::TIMER_SONG_PAGE_SLIDE);
    EXPECT_FALSE(page->Sliding()) << "twenty ticks make a slide";
    EXPECT_EQ(page->CurrentPage(), 1);
}

// A tick of a slide in progress copies part of the slide image over the background kept
// from the slide's start: it allocates nothing, and it paints what a redraw from scratch
// paints.
TEST_F(ListPixels, ASlidesTicksAllocateNothingAndPaintWhatARedrawFromScratchPaints) {
    CSongListPage* page = SlideBackToPageOne();
    ASSERT_FALSE(HasFailure());
    const std::vector<long> allocations = selection_test::TickAllocations(*page, selection::TIMER_SONG_PAGE_SLIDE, 10);
    if (karvo::testing::AllocationsCounted()) {
        EXPECT_EQ(allocations, std::vector<long>(10, 0));
    }
    ASSERT_TRUE(page->Sliding());
    const RECT& list = page->ListRect();
    const QRect area(list.left, list.top, list.right - list.left, list.bottom - list.top);
    const QImage ticked = Image(page)->copy(area);
    page->EndSteadyPainting();
    page->RedrawRect(&list);
    EXPECT_TRUE(Image(page)->copy(area) == ticked) << "the ticks painted otherwise";
    if (!karvo::testing::AllocationsCounted()) GTEST_SKIP() << "the pixels were checked; a sanitizer build counts no allocations";
}

}  // namespace
