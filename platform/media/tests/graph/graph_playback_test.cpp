/*
 * Plays whole graphs against the clock: looping by seeking at each completion, a single pass
 * without a seek, a seek while running, and repeated stops under load. Playback builds a source
 * and a clocked sink in a graph and collects the barcode of each sample the sink reports; Passes
 * then cuts that list into runs for the looping tests. Completion reaches the test as a posted
 * message, after which it empties the graph's event queue. Timing checks leave room for a loaded
 * machine, and late frames may be missing from a pass.
 */
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "graph/graph_fixture.h"

using karvo::media::NullRenderer;
using karvo::media::testing::SyntheticOptions;
using karvo::media::testing::SyntheticSource;
using media_test::Graph;
using media_test::PostRecorder;
using media_test::SmallVideo;

namespace {

constexpr long kGraphEventMessage = 5148;
using Clock = std::chrono::steady_clock;

struct Playback {
    explicit Playback(int64_t frames) {
        source = SyntheticSource::Create(SmallVideo(frames));
        sink = NullRenderer::Create(true);
        graph.Add(source, L"VideoSrc");
        graph.Add(sink, L"Video Renderer");
        EXPECT_EQ(graph.builder->Connect(source->VideoPin(), sink->InputPin()), S_OK);
        karvo::media::MediaType type;
        sink->InputPin()->ConnectionMediaType(&type);
        // The type is a local variable and is captured by value; the barcodes are reached through
        // this, so the object must outlive the streaming.
        sink->SetSampleCallback([this, type](IMediaSample* sample) {
            std::lock_guard<std::mutex> lock(barcodeLock);
            barcodes.push_back(media_test::BarcodeOf(sample, type));
        });
    }
    ~Playback() {
        // Must come first: members are destroyed in reverse order, so the barcodes and their lock
        // go before the graph does, and a frame arriving then would use them after their end.
        graph.StopWithin(20000);
        source->Release();
        sink->Release();
    }
    // Returns a copy taken under the lock, as the sink may still be adding to the list.
    std::vector<int> Barcodes() {
        std::lock_guard<std::mutex> lock(barcodeLock);
        return barcodes;
    }
    Graph graph;
    SyntheticSource* source;
    NullRenderer* sink;
    std::mutex barcodeLock;
    std::vector<int> barcodes;
};

// Splits barcodes into passes, a pass starting at each 0.
std::vector<std::vector<int>> Passes(const std::vector<int>& barcodes) {
    std::vector<std::vector<int>> passes;
    for (int index : barcodes) {
        // {0, 1, 2, 0, 2} gives {0, 1, 2} and {0, 2}. The test for an empty result opens a pass
        // even when the list does not begin with 0, so back() has something to return. A pass
        // whose frame 0 was dropped would be joined to the one before.
        if (index == 0 || passes.empty()) passes.emplace_back();
        passes.back().push_back(index);
    }
    return passes;
}

}  // namespace

TEST(GraphPlayback, LoopsByTheNotifyWindowSeekingToZeroAtEachCompletion) {
    PostRecorder posts;
    Playback playback(20);   // 1 s at 20 frames a second
    playback.graph.events->SetNotifyWindow(0x5A, kGraphEventMessage, 0);
    std::vector<Clock::time_point> completions;
    Clock::time_point started = Clock::now();
    ASSERT_EQ(playback.graph.control->Run(), S_OK);
    // The main dialog's handler: take every event; at EC_COMPLETE seek to 0.
    while (completions.size() < 3) {
        auto posted = posts.Next(10000);
        ASSERT_TRUE(posted) << "no event after " << completions.size() << " passes";
        ASSERT_EQ(posted->message, kGraphEventMessage);
        long code;
        LONG_PTR p1, p2;
        // One message may stand for several events, so the queue is emptied before the next wait.
        while (playback.graph.events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
            playback.graph.events->FreeEventParams(code, p1, p2);
            if (code != EC_COMPLETE) continue;
            completions.push_back(Clock::now());
            // The third completion is not followed by a seek, so playback ends there and the list
            // holds exactly three passes.
            if (completions.size() < 3) {
                LONGLONG zero = 0;
                ASSERT_EQ(playback.graph.seeking->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, nullptr,
                                                               AM_SEEKING_NoPositioning),
                          S_OK);
            }
        }
    }
    auto passes = Passes(playback.Barcodes());
    ASSERT_EQ(passes.size(), 3u);
    for (const auto& pass : passes) {
        for (size_t i = 1; i < pass.size(); ++i) EXPECT_GT(pass[i], pass[i - 1]);   // in order, late frames may drop
        // Frame 19 is the last of the 20, so each pass was played to its end and not cut off by
        // the seek.
        EXPECT_EQ(pass.back(), 19);
    }
    Clock::time_point previous = started;
    for (Clock::time_point completed : completions) {
        auto length = std::chrono::duration_cast<std::chrono::milliseconds>(completed - previous).count();
        // 20 frames of 50 ms make 1000 ms. The first pass is timed from just before Run and each
        // later one from the completion before it, so the time taken by the seek counts too.
        EXPECT_NEAR(length, 1000, 150);
        previous = completed;
    }
}

TEST(GraphPlayback, WithoutASeekThePreviewStopsAfterOnePass) {
    PostRecorder posts;
    Playback playback(20);
    playback.graph.events->SetNotifyWindow(0x5B, kGraphEventMessage, 0);
    ASSERT_EQ(playback.graph.control->Run(), S_OK);
    ASSERT_TRUE(posts.Next(10000));
    // Gives a wrongly repeated pass time to start and put frames in the list; the first message
    // was already taken above.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(posts.Next(0));
    auto passes = Passes(playback.Barcodes());
    EXPECT_EQ(passes.size(), 1u);
}

TEST(GraphPlayback, SeekingARunningGraphMovesThePositionAndTheFrames) {
    Playback playback(-1);
    ASSERT_EQ(playback.graph.control->Run(), S_OK);
    ASSERT_TRUE(playback.sink->WaitForSamples(3, 10000));
    LONGLONG position = 30000000;
    ASSERT_EQ(playback.graph.seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning | AM_SEEKING_ReturnTime, nullptr,
                                                   AM_SEEKING_NoPositioning),
              S_OK);
    EXPECT_EQ(position, 30000000);
    LONGLONG current = 0;
    playback.graph.seeking->GetCurrentPosition(&current);
    EXPECT_GE(current, 30000000);
    // The clock runs on after the seek, so the position is checked against a range, from 3 s up to
    // 5 s.
    EXPECT_LT(current, 30000000 + 20000000);
    // Counted after the seek has returned, so the three samples waited for are ones that came
    // later.
    size_t before = playback.Barcodes().size();
    ASSERT_TRUE(playback.sink->WaitForSamples(before + 3, 10000));
    auto barcodes = playback.Barcodes();
    // After the seek the frames continue from 60 (3 s at 20 frames a second).
    auto sixty = std::find(barcodes.begin(), barcodes.end(), 60);
    ASSERT_NE(sixty, barcodes.end());
    // At least three frames were in before the seek, so 60 cannot come earlier than index 3.
    EXPECT_GE(static_cast<size_t>(sixty - barcodes.begin()), 3u);
    auto segments = playback.sink->Segments();
    ASSERT_GE(segments.size(), 2u);
    EXPECT_EQ(segments.back().start, 30000000);
    // The segment starts at 3 s, but its samples are timed from its own start, so the first one
    // has time 0.
    EXPECT_EQ(playback.sink->Samples()[segments.back().samplesBefore].start, 0);
}

TEST(GraphPlayback, StopUnderLoadEndsEveryThreadAndWait) {
    Graph graph;
    SyntheticSource* source = SyntheticSource::Create(SmallVideo(-1));
    NullRenderer* capture = NullRenderer::Create(false);
    graph.Add(source, L"ImagesSource");
    media_test::Tee tee(graph);
    graph.Add(capture, L"Mux");
    ASSERT_EQ(graph.builder->Connect(source->VideoPin(), tee.input), S_OK);
    ASSERT_EQ(graph.builder->Connect(tee.capture, capture->InputPin()), S_OK);
    ASSERT_EQ(graph.builder->Render(tee.preview), S_OK);   // a clocked sink behind the tee

    // A fixed seed gives the same seeks and delays in each run of the test, though thread timing
    // still varies.
    std::mt19937 random(7);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        // Twelve rounds give four of each kind: stop while running, stop soon after a pause, and
        // stop just after a seek.
        switch (round % 3) {
        case 0: ASSERT_EQ(graph.control->Run(), S_OK); break;
        case 1: ASSERT_TRUE(SUCCEEDED(graph.control->Pause())); break;
        default: {
            ASSERT_EQ(graph.control->Run(), S_OK);
            // A whole frame from 0 to 49, so the position is at most 49 * 500000 = 24500000, or
            // 2.45 s.
            LONGLONG position = static_cast<LONGLONG>(random() % 50) * 500000;
            graph.seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
        }
        }
        // Between 0 and 39 ms, less than one frame, so the stop meets the streaming threads at
        // different points of their work.
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
        graph.StopWithin(10000);
    }
    source->Release();
    capture->Release();
}
