// Each transition on a text-free frame: a golden checksum of the frame it draws, and the
// pixels either side of its moving edge. Photo A is the work picture, B the next photo.
//
// The goldens are FNV-1a over the picture rows. After a deliberate change, regenerate them
// with:  KARVO_PRINT_GOLDENS=1 build/filters/slide_show_tests --gtest_filter='SlideTransitions.*'
#include "slide_transitions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "slide_photos.h"

namespace {

using slide_test::MakePhoto;
using slide_test::PhotoPixel;
using slide_test::PixelOf;

// On the 640 by 480 photos, half progress puts the moving edges on whole numbers: column 320, row
// 240, or 160 and 120 for shapes that grow from the centre.
constexpr float kHalf = 0.5f;
constexpr float kSeventhFrame = 7.0f / 80.0f;

karvo::media::BitmapInfoHeader PhotoHeader() {
    karvo::media::BitmapInfoHeader header;
    header.biWidth = kSlidePhotoWidth;
    header.biHeight = kSlidePhotoHeight;
    header.biBitCount = 24;
    header.biSizeImage = kSlidePhotoBytes;
    return header;
}

// The image wraps the vector's bytes without copying them, so what a transition draws lands in the
// vector that the tests read back. The vector must outlive the image and must not be resized
// meanwhile. The row stride is passed because Qt would otherwise assume rows padded to 4 bytes.
QImage MemoryImageOf(std::vector<uint8_t>& bytes) {
    return QImage(bytes.data(), kSlidePhotoWidth, kSlidePhotoHeight, kSlidePhotoWidth * 3, QImage::Format_BGR888);
}

enum Photo { A = 0, B = 1 };

// The pixel at (x, y) of the drawn frame comes from photo `from` at (fromX, fromY).
struct Edge {
    // Where the drawn frame is looked at. The point it is compared with is separate because the
    // slide transitions move photo B: halfway through SlideFromLeft, column 319 shows column 639
    // of B.
    int x, y;
    Photo from;
    int fromX, fromY;
};

// One row of the golden test. The checksum catches a change anywhere in the frame, while the edges
// say which side of the boundary went wrong. The edges may be empty, as for FadeIn, where no pixel
// is taken whole from one photo.
struct TransitionCase {
    const char* name;
    SlideTransition routine;
    float progress;
    uint64_t golden;
    std::vector<Edge> edges;
};

std::vector<TransitionCase> Cases() {
    // For transitions that uncover B in place, and for the parts of A still showing: the pixel
    // keeps its own position.
    auto same = [](int x, int y, Photo from) { return Edge{x, y, from, x, y}; };
    // Edges come in neighbouring pairs, so a boundary that is off by one fails. BoxIn at 0.25
    // leaves A in columns 80 to 559 and rows 60 to 419, three quarters of each side. The circles
    // are checked 4 pixels inside and outside a radius of 120: column 204 is 116 from the centre
    // at 320, column 196 is 124 away.
    return {
        {"SlideFromLeft", SlideFromLeft, kHalf, 0xe56672913d3cc225ull, {{319, 0, B, 639, 0}, {0, 479, B, 320, 479}, same(320, 240, A)}},
        {"SlideFromRight", SlideFromRight, kHalf, 0x039e4884ac384325ull, {{320, 0, B, 0, 0}, {639, 479, B, 319, 479}, same(319, 240, A)}},
        {"SlideFromTop", SlideFromTop, kHalf, 0xcb1e3e849e160a25ull, {{0, 239, B, 0, 479}, {639, 0, B, 639, 240}, same(5, 240, A)}},
        {"SlideFromBottom", SlideFromBottom, kHalf, 0x034e4aa9ab9ad525ull, {{0, 240, B, 0, 0}, {639, 479, B, 639, 239}, same(5, 239, A)}},
        {"WipeFromLeft", WipeFromLeft, kSeventhFrame, 0xe44576902b426c25ull, {same(54, 0, B), same(54, 479, B), same(55, 0, A), same(55, 479, A)}},
        {"WipeFromRight", WipeFromRight, kHalf, 0x9dd0d7475178b425ull, {same(320, 7, B), same(319, 7, A)}},
        {"WipeFromTop", WipeFromTop, kHalf, 0xd8be799a49af6a25ull, {same(9, 239, B), same(9, 240, A)}},
        {"WipeFromBottom", WipeFromBottom, kHalf, 0x33fb6208ac017525ull, {same(9, 240, B), same(9, 239, A)}},
        {"BoxFromBottomLeft", BoxFromBottomLeft, kHalf, 0x8610f908296f9c25ull, {same(319, 240, B), same(320, 240, A), same(319, 239, A)}},
        {"BoxFromBottomRight", BoxFromBottomRight, kHalf, 0xdddaa6d10b488925ull, {same(320, 240, B), same(319, 240, A), same(320, 239, A)}},
        {"BoxFromTopLeft", BoxFromTopLeft, kHalf, 0xa50465115f370725ull, {same(319, 239, B), same(320, 239, A), same(319, 240, A)}},
        {"BoxFromCentre", BoxFromCentre, kHalf, 0xb66f9d0d32c30f25ull,
         {same(160, 120, B), same(159, 120, A), same(160, 119, A), same(479, 359, B), same(480, 359, A), same(479, 360, A)}},
        {"BandFromCentreVertical", BandFromCentreVertical, kHalf, 0x5dd4e0645eff7125ull,
         {same(160, 0, B), same(159, 0, A), same(479, 479, B), same(480, 479, A)}},
        {"BandFromCentreHorizontal", BandFromCentreHorizontal, kHalf, 0x6dcf60ecda108e25ull,
         {same(0, 120, B), same(0, 119, A), same(639, 359, B), same(639, 360, A)}},
        {"BlindsVertical", BlindsVertical, kSeventhFrame, 0xd6dcdd28ff2a9fa5ull,
         {same(5, 0, B), same(6, 0, A), same(80, 479, B), same(79, 479, A), same(565, 200, B), same(566, 200, A)}},
        {"BlindsHorizontal", BlindsHorizontal, kHalf, 0xd6e25dfbe63fa525ull,
         {same(0, 29, B), same(0, 30, A), same(639, 60, B), same(639, 59, A), same(100, 449, B), same(100, 450, A)}},
        {"FadeIn", FadeIn, kHalf, 0x522e9445a997b725ull, {}},
        {"BoxIn", BoxIn, 0.25f, 0x2c973a3201643b25ull,
         {same(79, 60, B), same(80, 60, A), same(80, 59, B), same(559, 419, A), same(560, 419, B), same(559, 420, B)}},
        {"CircleOut", CircleOut, kHalf, 0x4aec72327e3005c5ull,
         {same(320, 240, B), same(204, 240, B), same(196, 240, A), same(320, 124, B), same(320, 116, A), same(0, 0, A)}},
        {"CircleIn", CircleIn, kHalf, 0xe0b89b3746a2f745ull,
         {same(320, 240, A), same(204, 240, A), same(196, 240, B), same(320, 116, B), same(0, 0, B)}},
    };
}

TEST(SlideTransitions, DrawTheirGoldenFramesWithEdgesWhereTheyBelong) {
    // With the variable set, even to nothing, the loop prints each checksum and skips both
    // comparisons, so a passing run in that mode proves nothing about the frames.
    const bool printGoldens = std::getenv("KARVO_PRINT_GOLDENS") != nullptr;
    std::vector<uint8_t> next = MakePhoto(B);
    const QImage nextImage = MemoryImageOf(next);
    for (const TransitionCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Photo A is made again for each case because the routine draws over it; B is only read
        // and is shared by all the cases.
        std::vector<uint8_t> work = MakePhoto(A);
        QImage workImage = MemoryImageOf(work);
        c.routine(PhotoHeader(), workImage, nextImage, c.progress);
        const karvo::media::FrameView frame = slide_test::ViewOf(work);
        const uint64_t checksum = karvo::media::FrameChecksum(frame);
        if (printGoldens) {
            // Padded to 16 digits and ended with the ull suffix, so the printed value can be
            // pasted into the table as it is.
            std::printf("%s 0x%016llxull\n", c.name, static_cast<unsigned long long>(checksum));
            continue;
        }
        EXPECT_EQ(checksum, c.golden) << std::hex << checksum;
        // These expectations do not stop the test, so one run reports each wrong pixel of a case
        // and still goes on to the next transition.
        for (const Edge& e : c.edges)
            EXPECT_EQ(PixelOf(frame, e.x, e.y), PhotoPixel(e.from, e.fromX, e.fromY)) << e.x << "," << e.y;
    }
}

TEST(SlideTransitions, FadeInMixesBothPhotosByTheProgress) {
    std::vector<uint8_t> work = MakePhoto(A);
    std::vector<uint8_t> next = MakePhoto(B);
    QImage workImage = MemoryImageOf(work);
    // A quarter rather than a half, so that swapped weights are noticed. With 100 in A and 200 in
    // B the result should be 125; the swapped mix would give 175.
    FadeIn(PhotoHeader(), workImage, MemoryImageOf(next), 0.25f);
    const karvo::media::FrameView frame = slide_test::ViewOf(work);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{321, 17}, std::pair{639, 479}}) {
        const auto a = PhotoPixel(A, x, y), b = PhotoPixel(B, x, y), got = PixelOf(frame, x, y);
        // The tolerance of 2 leaves room for rounding in the blend: for an exact mix of 125,
        // values from 123 to 127 pass.
        EXPECT_NEAR(got.g, 0.75 * a.g + 0.25 * b.g, 2) << x << "," << y;
        EXPECT_NEAR(got.r, 0.75 * a.r + 0.25 * b.r, 2) << x << "," << y;
    }
}

TEST(SlideTransitions, LeaveTheFrameAsItWasWithoutANextPicture) {
    std::vector<uint8_t> work = MakePhoto(A);
    // A deep copy, so drawing through the image cannot change it along with the work bytes.
    const std::vector<uint8_t> before = work;
    QImage workImage = MemoryImageOf(work);
    // A default QImage is null and stands for a missing next picture. The same work bytes go
    // through the whole table, so a single write by one of the routines shows in the comparison
    // after the loop, though not which routine made it.
    for (SlideTransition routine : SlideTransitionTable()) routine(PhotoHeader(), workImage, QImage(), kHalf);
    EXPECT_EQ(work, before);
    EXPECT_EQ(SlideTransitionTable().size(), 28u);
}

}  // namespace
