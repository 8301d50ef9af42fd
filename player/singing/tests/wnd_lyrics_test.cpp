// The lyric window's presented picture for what its document and thread give it: beat
// quarters, the rows and their alignment, a part standing in for another, and when
// nothing is presented at all.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "lyric_window_fixture.h"
#include "support/pixels.h"
#include "support/process_threads.h"

namespace {

using kvgdi::test::AreaIs;
using kvgdi::test::InkBounds;
using kvgdi::test::InkCount;
using namespace singing_test;

::testing::AssertionResult ThreadsBecome(int expected) {
    return singing_test::ThreadsBecome(expected, [] { kvwin::test::PumpFor(5); });
}

// The ink of an area of the picture: what is not opaque black.
QRect InkIn(const QImage& shown, const QRect& area) {
    return InkBounds(shown.copy(area), kOpaqueBlack).translated(area.topLeft());
}

struct PictureCase {
    const char* name;
    std::function<void(CLyricsData&)> document;
    std::function<::testing::AssertionResult(const QImage&)> expect;
};

::testing::AssertionResult Quarters(const QImage& shown, int quarters) {
    const QRect beats = Area(kBeatRect);
    const QRect lit(0, 0, beats.width() * quarters / 4, beats.height());
    if (quarters > 0) {
        ::testing::AssertionResult green = AreaIs(shown, lit, kBeatGreen);
        if (!green) return green;
    }
    const int elsewhere = InkCount(shown, shown.rect(), kOpaqueBlack) - lit.width() * lit.height();
    if (elsewhere != 0) return ::testing::AssertionFailure() << elsewhere << " pixels of ink outside the lit quarters";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult InkOnSide(const QImage& shown, const RECT& row, bool left, const RECT& emptyRow) {
    const QRect ink = InkIn(shown, Area(row));
    const int middle = Area(row).center().x();
    if (ink.isEmpty()) return ::testing::AssertionFailure() << "no ink in the row";
    if (left ? ink.right() >= middle : ink.left() <= middle)
        return ::testing::AssertionFailure() << "ink from x " << ink.left() << " to " << ink.right();
    if (InkCount(shown, Area(emptyRow), kOpaqueBlack) != 0) return ::testing::AssertionFailure() << "ink in the other row";
    return ::testing::AssertionSuccess();
}

TEST_F(LyricWindowTest, PresentsTheBeatQuartersAndTheRowsOfTheTime) {
    std::vector<PictureCase> cases;
    for (int quarters = 0; quarters <= 5; ++quarters) {
        const int shown = quarters <= 4 ? quarters : 0;   // counts outside 1..4 draw nothing
        cases.push_back({"beat count", [quarters](CLyricsData& d) { d.Parts.push_back(PartWithBeat(quarters)); },
                         [shown](const QImage& picture) { return Quarters(picture, shown); }});
    }
    cases.push_back({"row 0: left-aligned", [](CLyricsData& d) { d.Parts.push_back(PartWithRows(L"Mail", L"Sing", nullptr)); },
                     [](const QImage& picture) { return InkOnSide(picture, kRow0, true, kRow1); }});
    cases.push_back({"row 1: right-aligned", [](CLyricsData& d) { d.Parts.push_back(PartWithRows(L"Mail", nullptr, L"Sing")); },
                     [](const QImage& picture) { return InkOnSide(picture, kRow1, false, kRow0); }});
    // Part 1's lower line stands in for part 0's missing one; its upper line stays hidden
    // behind part 0's, which is much shorter.
    cases.push_back({"no part-0 line in the row",
                     [](CLyricsData& d) {
                         d.Parts.push_back(PartWithRows(L"Mail", L"La", nullptr));
                         d.Parts.push_back(PartWithRows(L"FMail", L"Lalalalalalalalalalala", L"Sing"));
                     },
                     [](const QImage& picture) {
                         if (InkIn(picture, Area(kRow0)).right() > 200)
                             return ::testing::AssertionFailure() << "part 1's upper line shows";
                         if (InkIn(picture, Area(kRow1)).left() <= 320)
                             return ::testing::AssertionFailure() << "no right-aligned lower line";
                         return ::testing::AssertionSuccess();
                     }});

    m_window->SetTimeSource(&SongTime);
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_window->Reset();
        c.document(m_window->GetLyricsData());
        ASSERT_TRUE(m_window->StartThread());
        EXPECT_TRUE(c.expect(ShownAfterFrames(3)));
        m_window->StopThread();
    }
}

TEST_F(LyricWindowTest, PresentsNothingWithoutANewTimeAndBlanksWhenStopped) {
    m_window->GetLyricsData().Parts.push_back(PartWithRows(L"Mail", L"Sing", L"Along", {{0, 0, 3}, {0, Ms(600000), 0}}));

    // No time source: no frame at all.
    ASSERT_TRUE(m_window->StartThread());
    kvwin::test::PumpFor(5 * CWndLyrics::kFramePeriodMs);
    EXPECT_EQ(InkCount(kvwin::test::Shown(Hwnd()), QRect(0, 0, 640, 200), 0), 0) << "a frame without a time source";

    // A frame for the time, then none while the time stands still.
    m_window->SetTimeSource(&SongTime);
    EXPECT_GT(InkCount(ShownAfterFrames(2), Area(kRow0), kOpaqueBlack), 0);
    PresentMarker(0xFFFF00FF);
    EXPECT_TRUE(AreaIs(ShownAfterFrames(3), QRect(0, 0, 640, 200), 0xFFFF00FF)) << "a frame for a time already shown";
    g_songTime = Ms(1040);
    EXPECT_EQ(kvgdi::test::Stored(ShownAfterFrames(2), 1, 1), kBeatGreen) << "no frame for a new time";

    // A second start still has one thread; a stop leaves the picture opaque black.
    const int threads = ThreadsOfProcess();
    ASSERT_TRUE(m_window->StartThread());
    EXPECT_TRUE(ThreadsBecome(threads));
    m_window->StopThread();
    EXPECT_TRUE(ThreadsBecome(threads - 1));
    kvwin::test::PumpFor(10);
    EXPECT_TRUE(AreaIs(kvwin::test::Shown(Hwnd()), QRect(0, 0, 640, 200), kOpaqueBlack));
    // Stopping a stopped window only blanks it again.
    m_window->StopThread();
    EXPECT_TRUE(ThreadsBecome(threads - 1));
}

}  // namespace
