// What the real LyricBlendFilter module draws into frames flowing through a chain: the
// title in its time window, the beat image's quarters, the two rows with their wipe, and
// nothing outside those places. Text is checked by where its ink lies, not by hashes.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>

#include "karvo/lyric/lyrics_data.h"
#include "kvgdi/font.h"
#include "lyric_builders.h"
#include "lyric_measure.h"
#include "lyric_graph.h"

namespace {

using lyric_graph_test::CapturedFrame;
using lyric_graph_test::LyricGraph;
using lyric_test::MakeLine;

// Runs the plugin in a small graph and compares captured frames with the same frames before
// drawing. SongDocument builds the lyrics, Feed passes them through the overlay interface, and
// Connect makes the filter lay itself out, so Feed has to come first. The expected places are
// worked out again here by RowHeightOf and MeasureInRow; a change to the filter's layout
// arithmetic must be matched in them. Colours are compared exactly, which works because the fills
// and the beat picture are opaque.
constexpr int kMs = 1024;   // lyric units per millisecond
// Frame n starts at n / 4 seconds, so frame 4 lies at exactly 1 s and frame 10 at 2.5 s.
constexpr REFERENCE_TIME kQuarterSecond = 2500000;
constexpr uint32_t kSingFill = 0xFFFFFF00;   // yellow: not in the barcode pictures
constexpr uint32_t kSangFill = 0xFF00FFFF;   // cyan
// One colour for each quarter, so that a single pixel tells whether that quarter was drawn.
constexpr uint32_t kQuarterColors[4] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};

// The members stand in the byte order of an RGB24 pixel in memory, blue first.
struct Bgr {
    uint8_t b, g, r;
};
Bgr PixelAt(const karvo::media::FrameView& frame, int x, int y) {
    const uint8_t* p = frame.Row(y) + x * 3;
    return {p[0], p[1], p[2]};
}
// Alpha is left out, as a 24-bit pixel has none: 0xFFA0B0C0 matches red A0, green B0, blue C0.
bool IsColor(const karvo::media::FrameView& frame, int x, int y, uint32_t argb) {
    const Bgr p = PixelAt(frame, x, y);
    return p.r == ((argb >> 16) & 0xFF) && p.g == ((argb >> 8) & 0xFF) && p.b == (argb & 0xFF);
}
int CountColor(const karvo::media::FrameView& frame, const QRect& area, uint32_t argb) {
    int count = 0;
    // Callers may pass areas reaching past the right edge, such as 640 wide from the wipe onwards;
    // clipping keeps the reads inside the frame. An area wholly outside counts 0.
    const QRect clipped = area.intersected(QRect(0, 0, frame.Width(), frame.Height()));
    // QRect's bottom and right are the last pixels inside, hence the <= in both loops.
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x) count += IsColor(frame, x, y, argb);
    return count;
}
// Pixels inside `inside` (or, with outside set, everywhere but there) that differ.
int CountChanged(const karvo::media::FrameView& frame, const karvo::media::FrameView& input, const QRegion& area,
                 bool outside = false) {
    int changed = 0;
    for (int y = 0; y < frame.Height(); ++y) {
        const uint8_t* a = frame.Row(y);
        const uint8_t* b = input.Row(y);
        for (int x = 0; x < frame.Width(); ++x) {
            // One test serves both modes: with outside false it skips pixels not in the area, with
            // outside true it skips those in it.
            if (area.contains(QPoint(x, y)) == outside) continue;
            // All three bytes are compared together, so a pixel counts once however many of its
            // channels differ.
            changed += std::memcmp(a + x * 3, b + x * 3, 3) != 0;
        }
    }
    return changed;
}

QFont TestFont() {
    QFont font(QStringLiteral("黑体"));
    font.setPixelSize(30);
    font.setBold(true);
    return font;
}

// Repeats the filter's sum: height at 96 dpi times 1.2, cut to an int. A different rounding would
// shift each expected rectangle.
int RowHeightOf(const QFont& font) { return static_cast<int>(kvgdi::Font(font).GetHeight(96.0f) * 1.2f); }

// Where characters [first, first + count) of a row's text lie in the frame.
std::pair<float, float> MeasureInRow(const QFont& qfont, const QRect& row, const std::wstring& text, int first, int count,
                                     kvgdi::StringAlignment align) {
    // The measured edges are relative to the row's box, so the row's x is added to get frame
    // positions.
    const auto [left, right] = lyric_test::MeasureCharacters(kvgdi::Font(qfont), row.width(), row.height(), text, first,
                                                             count, align);
    return {static_cast<float>(row.x()) + left, static_cast<float>(row.x()) + right};
}

QImage QuarterImage() {
    // Not premultiplied, so the filter has to convert it; the colours are opaque and come through
    // that unchanged.
    QImage image(80, 20, QImage::Format_ARGB32);
    for (int q = 0; q < 4; ++q)
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) image.setPixel(q * 20 + x, y, kQuarterColors[q]);
    return image;
}

// The song both drawing tests sing: four bars sung one a second in the upper row, a
// line in the lower row, and beat marks of 1 to 4 quarters.
CLyricsData SongDocument() {
    CLyricsData document;
    // The first list is the upper row and the second the lower. Each upper bar lasts 1000 ms, so
    // the sung share of a bar is easy to work out.
    CLyrics part = lyric_test::MakePart(
        L"Mail",
        {MakeLine(0, 4000 * kMs, {{0, 1000 * kMs, L"一"}, {1000 * kMs, 2000 * kMs, L"一"}, {2000 * kMs, 3000 * kMs, L"一"},
                                  {3000 * kMs, 4000 * kMs, L"一"}})},
        {MakeLine(0, 4000 * kMs, {{0, 4000 * kMs, L"二二"}})});
    // A mark counts from its own time on: at exactly 1000 ms, frame 4, two quarters are due. The
    // last mark lies at 9 s, beyond the frames these tests run.
    part.PlayCounts = {CPlayCount(0, 0, 1), CPlayCount(0, 1000 * kMs, 2), CPlayCount(0, 2500 * kMs, 3),
                       CPlayCount(0, 3500 * kMs, 4), CPlayCount(0, 9000 * kMs, 1)};
    document.Parts.push_back(part);
    LYRIC_COLOR colors;
    colors.ClrsingIn = kSingFill;
    colors.ClrsingBor = 0xFF800080;
    colors.ClrsangIn = kSangFill;
    colors.ClrsangBor = 0xFF808000;
    // The same name as the part's, which is how these colours reach its lines.
    colors.Name = L"Mail";
    document.SetColor(&colors, L"Mail");
    return document;
}

// Hands a document to the filter the way the player does.
void Feed(ILyricOverlay2* overlay, CLyricsData& document, const QFont& font, const QImage& beat) {
    EXPECT_EQ(overlay->SetBeatImage(&beat), S_OK);
    EXPECT_EQ(overlay->SetFont(&font), S_OK);
    EXPECT_EQ(overlay->SetTitle(L"标题", L"歌手"), S_OK);
    // The title window covers frames 0 to 3 of a quarter second each.
    EXPECT_EQ(overlay->SetTitleTime(0, 1000), S_OK);
    std::vector<ILyrics*> parts;
    document.GetLyricsList(parts);
    for (ILyrics* part : parts) EXPECT_EQ(overlay->AddLyrics(part), S_OK);
    // The result is not checked because SetLyricColor returns E_NOTIMPL even when it has done its
    // work.
    for (auto& [name, color] : document.Colors) overlay->SetLyricColor(name.c_str(), &color);
}

karvo::media::testing::SyntheticOptions QuarterSecondFrames(int count, int width = 640, int height = 480) {
    karvo::media::testing::SyntheticOptions options;
    options.width = width;
    options.height = height;
    options.frameDuration = kQuarterSecond;
    options.frameCount = count;
    return options;
}

// Frames 0, 4, 10 and 14 lie at 0, 1, 2.5 and 3.5 s, where the beat marks change; frames 2 and 3
// are for the wipe.
TEST(LyricBlendDrawing, DrawsTitleBeatsAndRowsInTheirPlacesAndNothingElse) {
    // Frame 3 loses its time on the way in: it is drawn at frame 2's lyric time.
    LyricGraph graph(QuarterSecondFrames(17), [](int index, IMediaSample* sample) {
        if (index == 3) sample->SetTime(nullptr, nullptr);
    });
    const QFont font = TestFont();
    const QImage beat = QuarterImage();
    CLyricsData document = SongDocument();
    ASSERT_NE(graph.Overlay(), nullptr);
    Feed(graph.Overlay(), document, font, beat);
    ASSERT_TRUE(graph.Connect());
    ASSERT_TRUE(graph.Run({0, 2, 3, 4, 10, 14}));

    const int d = RowHeightOf(font);
    ASSERT_GT(d, 20);
    const QRect title1(0, 240 - d, 640, d), title2(0, 240, 640, d);
    const QRect row0(0, 480 - 2 * d, 640, d), row1(0, 480 - d, 640, d);
    // The beat picture stands directly on the upper row, 10 pixels from the left.
    const int beatTop = row0.top() - beat.height();
    const QRegion drawn = QRegion(title1) + title2 + row0 + row1 + QRect(10, beatTop, 80, 20);

    const std::pair<int, int> beatsOfFrame[] = {{0, 1}, {4, 2}, {10, 3}, {14, 4}};
    for (const auto& [index, quarters] : beatsOfFrame) {
        SCOPED_TRACE(index);
        CapturedFrame& captured = graph.Frame(index);
        ASSERT_FALSE(captured.bytes.empty());
        EXPECT_TRUE(captured.timed);
        const auto frame = graph.View(captured);
        // Kept in a variable of its own because the view below is made over its bytes.
        std::vector<uint8_t> inputBytes = graph.Input(index);
        const auto input = *karvo::media::FrameView::Of(inputBytes.data(), inputBytes.size(), graph.Layout());
        EXPECT_EQ(CountChanged(frame, input, drawn, true), 0) << "drawn outside the title, rows and beat image";
        // Looks at the middle of each quarter, x = 20, 40, 60 and 80. With 3 quarters due, the
        // first three must show their colour and the last must not.
        for (int q = 0; q < 4; ++q)
            EXPECT_EQ(IsColor(frame, 10 + q * 20 + 10, beatTop + 10, kQuarterColors[q]), q < quarters) << "quarter " << q;
        // The title shows from 0 up to, not at, one second.
        const bool titled = index * kQuarterSecond < 10000000;
        // More than 50 changed pixels stand for text being there; comparing with titled checks its
        // absence as well.
        EXPECT_EQ(CountChanged(frame, input, QRegion(title1)) > 50, titled);
        EXPECT_EQ(CountChanged(frame, input, QRegion(title2)) > 50, titled);
        EXPECT_GT(CountChanged(frame, input, QRegion(row0)), 50);
        // The lower row is right-aligned.
        EXPECT_GT(CountChanged(frame, input, QRegion(QRect(320, row1.top(), 320, d))), 50);
        // Two characters of 30 pixels at the right edge stay far from the left half, so not one
        // pixel may change there.
        EXPECT_EQ(CountChanged(frame, input, QRegion(QRect(0, row1.top(), 320, d))), 0);
    }

    // At 0.5 s the first bar is half sung: the sung colour lies left of the wipe only.
    const std::wstring line = L"一一一一";
    // At 500 ms the first bar, 0 to 1000 ms, is half over, so the wipe stands in the middle of the
    // first character.
    const auto [left, right] = MeasureInRow(font, row0, line, 0, 1, kvgdi::StringAlignmentNear);
    const int wipe = static_cast<int>(left + (right - left) * 0.5f);
    // Frame 3 would lie at 0.75 s by its index; passing the same checks as frame 2 shows that the
    // old lyric time was kept.
    for (int index : {2, 3}) {
        SCOPED_TRACE(index);
        CapturedFrame& captured = graph.Frame(index);
        ASSERT_FALSE(captured.bytes.empty());
        const auto frame = graph.View(captured);
        EXPECT_GT(CountColor(frame, QRect(static_cast<int>(left), row0.top(), wipe - static_cast<int>(left), d), kSangFill), 0);
        // Starts one pixel past the wipe, leaving out the column where the two colours meet.
        EXPECT_EQ(CountColor(frame, QRect(wipe + 1, row0.top(), 640, d), kSangFill), 0);
        EXPECT_GT(CountColor(frame, QRect(wipe + 1, row0.top(), static_cast<int>(right) - wipe, d), kSingFill), 0);
    }
    // Drawing must not give the sample a time it came without.
    EXPECT_FALSE(graph.Frame(3).timed);
}

int HalfWayThroughTheSecondBar() { return 1500 * kMs; }

TEST(LyricBlendDrawing, TimeSourceMovesTheRowsWhileTheTitleFollowsTheSamples) {
    LyricGraph graph(QuarterSecondFrames(6));
    const QFont font = TestFont();
    const QImage beat = QuarterImage();
    CLyricsData document = SongDocument();
    ASSERT_NE(graph.Overlay(), nullptr);
    Feed(graph.Overlay(), document, font, beat);
    ASSERT_EQ(graph.Overlay()->SetTimeCallback(&HalfWayThroughTheSecondBar), S_OK);
    ASSERT_TRUE(graph.Connect());
    // Six frames reach 1.25 s, just past the title's end at 1 s, while the lyric time stands still
    // at 1.5 s.
    ASSERT_TRUE(graph.Run({0, 5}));

    const int d = RowHeightOf(font);
    const QRect title1(0, 240 - d, 640, d), row0(0, 480 - 2 * d, 640, d);
    // Character 1 is the bar from 1000 to 2000 ms, half sung at 1500 ms.
    const auto [left, right] = MeasureInRow(font, row0, L"一一一一", 1, 1, kvgdi::StringAlignmentNear);
    const int wipe = static_cast<int>(left + (right - left) * 0.5f);
    for (int index : {0, 5}) {
        SCOPED_TRACE(index);
        const auto frame = graph.View(graph.Frame(index));
        std::vector<uint8_t> inputBytes = graph.Input(index);
        const auto input = *karvo::media::FrameView::Of(inputBytes.data(), inputBytes.size(), graph.Layout());
        EXPECT_EQ(CountColor(frame, QRect(wipe + 1, row0.top(), 640, d), kSangFill), 0);
        // Counted from the left edge, since the first bar is fully sung by now.
        EXPECT_GT(CountColor(frame, QRect(0, row0.top(), wipe, d), kSangFill), 0);
        // At 1.5 s the mark of 2 quarters holds, so the second quarter, with its middle at x = 40,
        // must be visible.
        EXPECT_EQ(IsColor(frame, 10 + 20 + 10, row0.top() - 20 + 10, kQuarterColors[1]), true);   // the beat of 1.5 s
        EXPECT_EQ(CountChanged(frame, input, QRegion(title1)) > 50, index == 0);             // 0 s and 1.25 s
    }
}

TEST(LyricBlendDrawing, LaysRowsAndTitlesOutForTheFrameSize) {
    // A size other than the 640 by 480 the filter starts with, so old rectangles would fail here.
    LyricGraph graph(QuarterSecondFrames(1, 720, 576));
    const QFont font = TestFont();
    CLyricsData document = SongDocument();
    ASSERT_NE(graph.Overlay(), nullptr);
    // The song still has beat marks, but with a null picture nothing may be drawn for them; the
    // last check would catch it.
    Feed(graph.Overlay(), document, font, QImage());
    ASSERT_TRUE(graph.Connect());
    ASSERT_TRUE(graph.Run({0}));
    const int d = RowHeightOf(font);
    const auto frame = graph.View(graph.Frame(0));
    std::vector<uint8_t> inputBytes = graph.Input(0);
    const auto input = *karvo::media::FrameView::Of(inputBytes.data(), inputBytes.size(), graph.Layout());
    const QRect rects[] = {{0, 288 - d, 720, d}, {0, 288, 720, d}, {0, 576 - 2 * d, 720, d}, {0, 576 - d, 720, d}};
    QRegion all;
    for (const QRect& rect : rects) {
        EXPECT_GT(CountChanged(frame, input, QRegion(rect)), 50) << rect.y();
        all += rect;
    }
    EXPECT_EQ(CountChanged(frame, input, all, true), 0);
}

}  // namespace
