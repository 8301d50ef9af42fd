/*
 * Connects a synthetic video source straight to a null renderer, without a filter graph, and
 * checks what the sink records: sample times, flags, segments, end-of-stream counts and the frame
 * numbers read back from the pictures. SourceToSink joins the two pins and hands both filters to a
 * ManualChain, which the streaming tests then step through Pause, Run and Stop. Frames arrive on
 * another thread, so the tests wait on the sink with a time-out before they read its records. An
 * unclocked sink takes frames as fast as they come; a clocked one paces them and may drop late
 * ones.
 */
#include <gtest/gtest.h>

#include <thread>

#include "base/manual_chain.h"
#include "karvo/media/null_renderer.h"
#include "karvo/media/testing/synthetic_source.h"

using karvo::media::NullRenderer;
using karvo::media::testing::SyntheticOptions;
using karvo::media::testing::SyntheticSource;
using media_test::BarcodeLog;
using media_test::ManualChain;

namespace {

// Holds one reference on each of the two filters, taken in the constructor by Create and given
// back in the destructor. The constructor must connect the pins before it sets the callback,
// because the callback needs the picture layout of the agreed media type.
struct SourceToSink {
    explicit SourceToSink(const SyntheticOptions& options, bool clocked)
        : source(SyntheticSource::Create(options)), sink(NullRenderer::Create(clocked)) {
        EXPECT_EQ(karvo::media::ConnectPins(source->VideoPin(), sink->InputPin()), S_OK);
        karvo::media::MediaType type;
        sink->InputPin()->ConnectionMediaType(&type);
        // The layout is dereferenced without a test, so the pins must have agreed on an RGB type
        // by now.
        sink->SetSampleCallback(log.Callback(*karvo::media::RgbLayoutOf(type)));
        // The list runs downstream first, sink then source: a DirectShow graph changes filter
        // states in that order, so that a receiver is ready before data is pushed to it.
        chain = std::make_unique<ManualChain>(std::vector<IBaseFilter*>{sink, source});
    }
    ~SourceToSink() {
        // The chain was given both filters as plain pointers, so it goes while the references held
        // here still keep them alive.
        chain.reset();
        source->Release();
        sink->Release();
    }
    // The interface comes from the source's output pin and carries a reference that the caller
    // must release. The result stays null if the pin does not offer it.
    IMediaSeeking* Seeking() {
        IMediaSeeking* seeking = nullptr;
        source->VideoPin()->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
        return seeking;
    }
    SyntheticSource* source;
    NullRenderer* sink;
    BarcodeLog log;
    std::unique_ptr<ManualChain> chain;
};

// Tests that stop the stream themselves pass -1 or leave it as the default; the others give the
// number of frames after which the stream ends.
SyntheticOptions SmallVideo(int64_t frames = -1) {
    SyntheticOptions options;
    options.width = 160;
    options.height = 120;
    options.frameCount = frames;
    return options;
}

}  // namespace

TEST(SourceStream, DeliversAFiniteStreamInOrderThenEndOfStream) {
    SourceToSink graph(SmallVideo(5), false);
    graph.chain->Pause();
    graph.chain->Run();
    ASSERT_TRUE(graph.sink->WaitForSamples(5, 10000));
    // End of stream follows the last sample and needs a wait of its own: 200 steps of 10 ms, about
    // 2 s at the most.
    for (int i = 0; i < 200 && graph.sink->EndOfStreamCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(graph.sink->EndOfStreamCount(), 1);
    EXPECT_EQ(graph.log.Indices(), (std::vector<int>{0, 1, 2, 3, 4}));
    auto samples = graph.sink->Samples();
    ASSERT_EQ(samples.size(), 5u);
    for (size_t i = 0; i < samples.size(); ++i) {
        // Times are in units of 100 ns, so 500000 is 50 ms, or 20 frames a second. Frame 3 must
        // run from 1500000 to 2000000, where frame 4 begins.
        EXPECT_EQ(samples[i].start, static_cast<REFERENCE_TIME>(i) * 500000);
        EXPECT_EQ(samples[i].stop, static_cast<REFERENCE_TIME>(i + 1) * 500000);
        EXPECT_TRUE(samples[i].syncPoint);
        EXPECT_EQ(samples[i].discontinuity, i == 0);
        // A row of 160 pixels at 3 bytes is 480 bytes, already a multiple of 4, so no padding is
        // added: 480 * 120 = 57600.
        EXPECT_EQ(samples[i].length, 160 * 3 * 120);
    }
    ASSERT_EQ(graph.sink->Segments().size(), 1u);
    EXPECT_EQ(graph.sink->Segments()[0].start, 0);
}

TEST(SourceStream, SeekWhileRunningFlushesAndRestartsWithANewSegmentAtStreamTimeZero) {
    SourceToSink graph(SmallVideo(), true);
    graph.chain->Pause();
    graph.chain->Run();
    ASSERT_TRUE(graph.sink->WaitForSamples(3, 10000));
    IMediaSeeking* seeking = graph.Seeking();
    ASSERT_NE(seeking, nullptr);
    LONGLONG position = 30000000;   // 3 s: frame 60 at 20 frames a second
    // As the graph seeks a running graph: pause, seek, run with a new start time.
    graph.chain->Pause();
    ASSERT_EQ(seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
    seeking->Release();
    graph.chain->Run();
    // The sink learns of the new segment on the streaming side, some time after Run returns, hence
    // the polling.
    for (int i = 0; i < 2000 && graph.sink->Segments().size() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(graph.sink->Segments().size(), 2u);
    // samplesBefore counts the samples recorded before the segment, so it is also the index of the
    // segment's first one. The checks below read that sample and the next, hence + 2.
    ASSERT_TRUE(graph.sink->WaitForSamples(graph.sink->Segments()[1].samplesBefore + 2, 10000));
    // Samples and indices are two separate records copied one after the other. Stopping first
    // keeps new frames from arriving between the copies, so that one index fits both.
    graph.chain->Stop();

    auto segments = graph.sink->Segments();
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[1].start, 30000000);
    auto samples = graph.sink->Samples();
    auto indices = graph.log.Indices();
    const size_t first = segments[1].samplesBefore;
    ASSERT_GT(samples.size(), first + 1);
    // Before the seek: from 0 on, in order, each at its own time (the clocked sink may
    // drop a frame that comes late, never reorder or retime one).
    EXPECT_EQ(indices[0], 0);
    for (size_t i = 1; i < first; ++i) {
        EXPECT_GT(indices[i], indices[i - 1]);
        EXPECT_EQ(samples[i].start, static_cast<REFERENCE_TIME>(indices[i]) * 500000);
    }
    EXPECT_EQ(indices[first], 60);
    EXPECT_EQ(samples[first].start, 0);
    EXPECT_TRUE(samples[first].discontinuity);
    EXPECT_GT(indices[first + 1], 60);
    // Sample times count from the start of the segment, not of the stream: frame 61 is stamped (61
    // - 60) * 500000 = 500000, and if it was dropped, frame 62 is stamped 1000000.
    EXPECT_EQ(samples[first + 1].start, static_cast<REFERENCE_TIME>(indices[first + 1] - 60) * 500000);
    EXPECT_FALSE(samples[first + 1].discontinuity);
}

TEST(SourceStream, StopAndRestartBeginAgainFromTheSeekPositionWithoutHanging) {
    SourceToSink graph(SmallVideo(), false);   // free-running: the thread is always busy
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // The sink keeps its records across stops, so each round waits for three samples more than
        // it already has.
        size_t before = graph.sink->Samples().size();
        graph.chain->Pause();
        graph.chain->Run();
        ASSERT_TRUE(graph.sink->WaitForSamples(before + 3, 10000));
        graph.chain->Stop();
        // Each run starts a new segment at the stored start, from frame 0.
        auto segments = graph.sink->Segments();
        ASSERT_EQ(segments.size(), static_cast<size_t>(round + 1));
        EXPECT_EQ(graph.log.Indices()[segments.back().samplesBefore], 0);
        EXPECT_TRUE(graph.sink->Samples()[segments.back().samplesBefore].discontinuity);
    }
    // A seek while stopped only moves the start.
    IMediaSeeking* seeking = graph.Seeking();
    // 10000000 is 1 s, or frame 20 at 500000 a frame, the number expected at the end of the test.
    LONGLONG position = 10000000;
    seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    seeking->Release();
    size_t before = graph.sink->Samples().size();
    graph.chain->Pause();
    graph.chain->Run();
    ASSERT_TRUE(graph.sink->WaitForSamples(before + 1, 10000));
    graph.chain->Stop();
    // The count was taken while the chain was stopped, so before is the index of the first frame
    // delivered after the seek.
    EXPECT_EQ(graph.log.Indices()[before], 20);
}

TEST(SourceSeeking, RefusesBadPositionsAndRates) {
    SourceToSink graph(SmallVideo(40), false);
    IMediaSeeking* seeking = graph.Seeking();
    LONGLONG duration = 0;
    seeking->GetDuration(&duration);
    // 40 frames of 50 ms give 20000000, or 2 s.
    EXPECT_EQ(duration, 40 * 500000);
    EXPECT_EQ(seeking->SetRate(0), E_INVALIDARG);
    EXPECT_EQ(seeking->SetRate(-1), E_INVALIDARG);
    LONGLONG start = 5000000, stop = 1000000;
    // A start at 0.5 s with a stop at 0.1 s would be an empty range and is refused.
    EXPECT_EQ(seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, &stop, AM_SEEKING_AbsolutePositioning),
              E_INVALIDARG);
    EXPECT_EQ(seeking->SetPositions(nullptr, AM_SEEKING_AbsolutePositioning, nullptr, 0), E_POINTER);
    // Relative moves and ReturnTime.
    start = 2000000;
    seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, 0);
    start = 1000000;
    // The relative move adds 1000000 to the 2000000 set just before, and ReturnTime writes the
    // absolute result, 3000000, back into start.
    seeking->SetPositions(&start, AM_SEEKING_RelativePositioning | AM_SEEKING_ReturnTime, nullptr, 0);
    EXPECT_EQ(start, 3000000);
    seeking->Release();
}

TEST(Renderer, ClockedSinkCuesInPausePacesByTheClockAndCompletesAfterTheLastFrame) {
    SourceToSink graph(SmallVideo(4), true);
    graph.chain->Pause();
    FILTER_STATE state;
    EXPECT_EQ(graph.sink->GetState(10000, &state), S_OK);   // cued within the time-out
    EXPECT_EQ(state, State_Paused);
    // 50 ms is the length of a whole frame, so a sink that paced frames while paused would have
    // had time to present one.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(graph.sink->PresentedCount(), 0);   // the cue waits for Run
    auto started = std::chrono::steady_clock::now();
    graph.chain->Run();
    for (int i = 0; i < 1000 && graph.sink->EndOfStreamCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(graph.sink->EndOfStreamCount(), 1);
    // Presented and dropped frames are summed, so a late frame on a loaded machine does not fail
    // the test.
    EXPECT_EQ(graph.sink->PresentedCount() + graph.sink->DroppedCount(), 4);
    // Four frames of 50 ms end at 200 ms after the start (plus the 10 ms lead).
    EXPECT_GE(elapsed, std::chrono::milliseconds(190));
}

TEST(Renderer, ClockedSinkDropsFramesThatComeMoreThanAFrameLate) {
    SourceToSink graph(SmallVideo(12), true);
    auto calls = std::make_shared<int>(0);
    // This takes the place of the callback set by SourceToSink. The counter is shared with the
    // lambda, so it lives as long as the callback does. Sleeping in the second call holds up the
    // sink while the clock runs on, which makes the frames behind it late.
    graph.sink->SetSampleCallback([calls](IMediaSample*) {
        if (++*calls == 2) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    graph.chain->Pause();
    graph.chain->Run();
    for (int i = 0; i < 2000 && graph.sink->EndOfStreamCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(graph.sink->PresentedCount() + graph.sink->DroppedCount(), 12);
    // The limit is one below the estimate, as a frame that is late by less than its own length may
    // still be shown.
    EXPECT_GE(graph.sink->DroppedCount(), 3);   // 300 ms behind covers at least 4 frames of 50 ms
}
