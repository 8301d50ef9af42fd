/*
 * Checks how a graph reports its end and its state: queued events, messages posted to a window,
 * aborts after a failure, waits that time out or are cut short, and the position across a pause.
 * Most tests build a source and sink with SourceToSink, run the graph and then read the results
 * through its event interface. The event queue and WaitForCompletion report the same end
 * separately: taking the event out of the queue does not stop a later wait from returning its
 * code.
 */
#include <gtest/gtest.h>

#include <thread>

#include "graph/graph_fixture.h"

using karvo::media::NullRenderer;
using karvo::media::testing::SyntheticOptions;
using karvo::media::testing::SyntheticSource;
using media_test::Graph;
using media_test::PostRecorder;
using media_test::SmallVideo;

namespace {
// source -> sink, added to graph; the graph keeps its references.
void SourceToSink(Graph& graph, const SyntheticOptions& options, bool clocked, NullRenderer** sinkOut = nullptr) {
    SyntheticSource* source = SyntheticSource::Create(options);
    NullRenderer* sink = NullRenderer::Create(clocked);
    graph.Add(source, L"VideoSrc");
    graph.Add(sink, L"Sink");
    ASSERT_EQ(graph.builder->Connect(source->VideoPin(), sink->InputPin()), S_OK);
    // A borrowed pointer: the function drops its own references just below, so the sink lives as
    // long as the graph keeps it.
    if (sinkOut) *sinkOut = sink;
    source->Release();
    sink->Release();
}
}  // namespace

TEST(GraphEvents, CompletionIsQueuedOnceAndPostedToTheNotifyWindow) {
    // Declared before the graph so that it is destroyed after it: the graph is stopped while the
    // poster is still in place.
    PostRecorder posts;
    Graph graph;
    SourceToSink(graph, SmallVideo(4), false);
    graph.events->SetNotifyWindow(0x1234, 5148, 77);
    ASSERT_EQ(graph.control->Run(), S_OK);
    auto posted = posts.Next(10000);
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->window, 0x1234);
    EXPECT_EQ(posted->message, 5148);
    EXPECT_EQ(posted->wParam, 0u);
    EXPECT_EQ(posted->lParam, 77);

    long code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    ASSERT_EQ(graph.events->GetEvent(&code, &p1, &p2, 0), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    EXPECT_EQ(graph.events->FreeEventParams(code, p1, p2), S_OK);
    // With a time-out of 0, E_ABORT means that the queue is empty.
    EXPECT_EQ(graph.events->GetEvent(&code, &p1, &p2, 0), E_ABORT);   // one completion only
    // The run has already completed, so even a wait of 0 ms succeeds, although the event itself
    // has been taken.
    EXPECT_EQ(graph.events->WaitForCompletion(0, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);

    // Window 0 stops the posting.
    graph.StopWithin(10000);
    graph.events->SetNotifyWindow(0, 0, 0);
    ASSERT_EQ(graph.control->Run(), S_OK);
    ASSERT_EQ(graph.events->WaitForCompletion(10000, &code), S_OK);
    // The second run did complete, as the wait above shows, so silence here means that posting was
    // off and not that nothing happened.
    EXPECT_FALSE(posts.Next(100));
}

TEST(GraphEvents, AGraphWithoutSinksCompletesWhenItRuns) {
    Graph graph;
    SyntheticSource* source = SyntheticSource::Create(SmallVideo(-1));
    graph.Add(source, L"Alone");
    source->Release();
    long code = 0;
    EXPECT_EQ(graph.events->WaitForCompletion(0, &code), MEDIA_E_WRONG_STATE);   // stopped
    ASSERT_EQ(graph.control->Run(), S_OK);
    // The source is endless, but with no sink to wait for, the graph counts as complete at once.
    EXPECT_EQ(graph.events->WaitForCompletion(1000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
}

TEST(GraphEvents, AStreamingFailureAbortsTheRun) {
    Graph graph;
    SyntheticOptions options = SmallVideo(-1);
    // Frames 0, 1 and 2 get through before the failure at frame 3, which gives the three samples
    // counted at the end.
    options.failAtFrame = 3;
    NullRenderer* sink = nullptr;
    SourceToSink(graph, options, false, &sink);
    ASSERT_EQ(graph.control->Run(), S_OK);
    long code = 0;
    ASSERT_EQ(graph.events->WaitForCompletion(10000, &code), S_OK);
    EXPECT_EQ(code, EC_ERRORABORT);
    LONG_PTR p1 = 0, p2 = 0;
    // The abort is queued; the sink's own completion after the end of stream is not.
    bool sawAbort = false;
    while (graph.events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
        if (code == EC_ERRORABORT) {
            sawAbort = true;
            // The first parameter of an abort event carries the HRESULT of the failure.
            EXPECT_EQ(static_cast<HRESULT>(p1), E_FAIL);
        }
        EXPECT_NE(code, EC_COMPLETE);
    }
    EXPECT_TRUE(sawAbort);
    EXPECT_EQ(sink->Samples().size(), 3u);
}

TEST(GraphEvents, WaitForCompletionTimesOutAndEndsWhenTheGraphStops) {
    Graph graph;
    SourceToSink(graph, SmallVideo(-1), true);
    ASSERT_EQ(graph.control->Run(), S_OK);
    // Starts at -1 so that the check below can tell that the timed-out wait itself wrote 0.
    long code = -1;
    EXPECT_EQ(graph.events->WaitForCompletion(50, &code), E_ABORT);
    EXPECT_EQ(code, 0);
    // A wait of -1 has no limit, so it runs on a thread of its own while the test stops the graph.
    auto waiting = std::async(std::launch::async, [&] {
        long c = 0;
        return graph.events->WaitForCompletion(-1, &c);
    });
    // Shows that the wait is really blocked before the stop; otherwise its early return could pass
    // for the effect of Stop.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    graph.StopWithin(10000);
    // A bounded wait comes first, because get() would block for as long as the other thread does.
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(waiting.get(), MEDIA_E_WRONG_STATE);
}

TEST(GraphControl, PauseReportsTheCueAndRunContinuesFromThePausedPosition) {
    Graph graph;
    NullRenderer* sink = nullptr;
    SourceToSink(graph, SmallVideo(-1), true, &sink);
    HRESULT paused = graph.control->Pause();
    // S_FALSE means that the pause is still under way. GetState then waits until the sink has its
    // cue.
    EXPECT_TRUE(paused == S_OK || paused == S_FALSE);
    OAFilterState state = -1;
    EXPECT_EQ(graph.control->GetState(10000, &state), S_OK);
    EXPECT_EQ(state, State_Paused);
    EXPECT_EQ(sink->PresentedCount(), 0);

    ASSERT_EQ(graph.control->Run(), S_OK);
    ASSERT_TRUE(sink->WaitForSamples(4, 10000));
    // Until the next frame arrives and waits as the cue, the pause is intermediate.
    HRESULT pausedAgain = graph.control->Pause();
    ASSERT_TRUE(pausedAgain == S_OK || pausedAgain == S_FALSE);
    EXPECT_EQ(graph.control->GetState(10000, &state), S_OK);
    LONGLONG atPause = 0, later = 0;
    graph.seeking->GetCurrentPosition(&atPause);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    graph.seeking->GetCurrentPosition(&later);
    EXPECT_EQ(atPause, later);   // frozen while paused
    // The fourth frame starts at 3 * 500000 = 1500000, the least position expected once four
    // samples are in.
    EXPECT_GE(atPause, 3 * 500000);
    // The waiting cue is not in the list yet, so before is the index it will get after Run.
    size_t before = sink->Samples().size();
    ASSERT_EQ(graph.control->Run(), S_OK);
    ASSERT_TRUE(sink->WaitForSamples(before + 3, 10000));
    auto samples = sink->Samples();
    // The frame that waited as the cue comes first: nothing skipped or repeated.
    EXPECT_EQ(samples[before].start, samples[before - 1].stop);
}
