// The slide show's stream from the real module: photos in turn every 80 frames, times of
// 500,000 per frame, the transitions of each step, seeking, and frames without photos.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "karvo/media/frame_view.h"
#include "slide_show_graph.h"

namespace {

using slide_test::MakePhoto;
using slide_test::SlideGraph;

uint64_t ChecksumOf(const std::vector<uint8_t>& bytes) { return karvo::media::Fnv1a64(bytes.data(), bytes.size()); }

struct ThreePhotos {
    std::vector<uint8_t> photo[3] = {MakePhoto(0), MakePhoto(1), MakePhoto(2)};
    std::vector<void*> Pointers() { return {photo[0].data(), photo[1].data(), photo[2].data()}; }
};

TEST(SlideShowStream, WithoutTransitionsShowsEachPhotoByteForByteForEightyFrames) {
    ThreePhotos photos;
    SlideGraph graph(0, photos.Pointers());
    ASSERT_TRUE(graph.Start());
    ASSERT_TRUE(graph.WaitForSamples(242));
    graph.Stop();

    const auto samples = graph.Sink()->Samples();
    const auto segments = graph.Sink()->Segments();
    ASSERT_FALSE(segments.empty());
    EXPECT_EQ(segments[0].start, 0);
    EXPECT_EQ(segments[0].samplesBefore, 0u);
    for (size_t n = 0; n < 242; ++n) {
        SCOPED_TRACE(n);
        const auto& s = samples[n];
        EXPECT_EQ(s.start, static_cast<REFERENCE_TIME>(500000 * n));
        EXPECT_EQ(s.stop, static_cast<REFERENCE_TIME>(500000 * (n + 1)));
        EXPECT_TRUE(s.syncPoint);
        EXPECT_EQ(s.discontinuity, n == 0);
        EXPECT_EQ(s.length, 921600);
        EXPECT_EQ(s.checksum, ChecksumOf(photos.photo[(n / 80) % 3]));
    }
}

TEST(SlideShowStream, StepsWalkThePhotosAndTheTransitionTable) {
    ThreePhotos photos;
    SlideGraph graph(1, photos.Pointers());
    ASSERT_TRUE(graph.Start({80, 159, 160, 240}));
    ASSERT_TRUE(graph.WaitForSamples(241));
    graph.Stop();

    EXPECT_EQ(graph.Frame(80), photos.photo[1]);    // a step starts from its photo unchanged
    EXPECT_EQ(graph.Frame(160), photos.photo[2]);
    EXPECT_EQ(graph.Frame(240), photos.photo[0]);
    // Frame 159 is step 1's last: entry 1 (wipe from the left) at 79/80 has carried photo
    // 1 over to photo 2 up to column 632.
    std::vector<uint8_t> frame159 = graph.Frame(159);
    ASSERT_EQ(frame159.size(), 921600u);
    const auto view = slide_test::ViewOf(frame159);
    for (int y : {0, 240, 479}) {
        EXPECT_EQ(slide_test::PixelOf(view, 631, y), slide_test::PhotoPixel(2, 631, y));
        EXPECT_EQ(slide_test::PixelOf(view, 632, y), slide_test::PhotoPixel(1, 632, y));
        EXPECT_EQ(slide_test::PixelOf(view, 0, y), slide_test::PhotoPixel(2, 0, y));
    }
}

TEST(SlideShowStream, SeekToThreeSecondsRestartsFromPhotoZeroStampedFromZero) {
    ThreePhotos photos;
    SlideGraph graph(1, photos.Pointers());
    ASSERT_TRUE(graph.Start());
    ASSERT_TRUE(graph.WaitForSamples(10));
    LONGLONG position = 30000000;
    ASSERT_EQ(graph.Seeking()->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning),
              S_OK);
    const auto segmentsAfterSeek = [&] { return graph.Sink()->Segments(); };
    // The stream restarts on its own thread: the new segment comes shortly after.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (segmentsAfterSeek().size() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(segmentsAfterSeek().size(), 2u);
    const size_t first = segmentsAfterSeek()[1].samplesBefore;
    ASSERT_TRUE(graph.WaitForSamples(first + 3));
    graph.Stop();

    const auto segment = segmentsAfterSeek()[1];
    EXPECT_EQ(segment.start, 30000000);
    const auto samples = graph.Sink()->Samples();
    EXPECT_TRUE(samples[first].discontinuity);
    EXPECT_EQ(samples[first].start, 0);
    EXPECT_EQ(samples[first].stop, 500000);
    EXPECT_EQ(samples[first].checksum, ChecksumOf(photos.photo[0]));   // rebuilt, not the old transition
    EXPECT_FALSE(samples[first + 1].discontinuity);
    EXPECT_EQ(samples[first + 1].start, 500000);
    EXPECT_NE(samples[first + 1].checksum, ChecksumOf(photos.photo[0]));   // step 0's transition goes on at 61/80
}

TEST(SlideShowStream, WithoutAcceptedPhotosStreamsBlackFrames) {
    std::vector<uint8_t> photo = MakePhoto(0);
    SlideGraph graph(1, {photo.data(), photo.data()});   // two are refused
    ASSERT_TRUE(graph.Start());
    ASSERT_TRUE(graph.WaitForSamples(3));
    graph.Stop();
    const std::vector<uint8_t> black(921600, 0);
    for (const auto& sample : graph.Sink()->Samples()) EXPECT_EQ(sample.checksum, ChecksumOf(black));
}

}  // namespace
