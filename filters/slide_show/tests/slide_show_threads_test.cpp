// The host changes the slide show's settings and seeks it while it streams: the pin's
// lock keeps each sample whole and the stream going (ThreadSanitizer runs this too).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "slide_show_graph.h"

namespace {

// A host thread changes settings, photos and position without pause while the test waits for 400
// samples. Only the flow of samples is checked, not their pictures, because the mix of calls
// differs from run to run.
TEST(SlideShowThreads, SettingsAndSeeksWhileStreamingKeepTheStreamGoing) {
    std::vector<uint8_t> photos[4] = {slide_test::MakePhoto(0), slide_test::MakePhoto(1), slide_test::MakePhoto(2),
                                      slide_test::MakePhoto(3)};
    std::vector<void*> first = {photos[0].data(), photos[1].data(), photos[2].data()};
    // Another count and another order than first, so a switch changes both.
    void* second[4] = {photos[3].data(), photos[2].data(), photos[1].data(), photos[0].data()};
    slide_test::SlideGraph graph(1, first);
    ASSERT_TRUE(graph.Start());

    IBaseFilter* filter = nullptr;
    ISlideShowFilter* slides = nullptr;
    PIN_INFO info{};
    IPin* pin = nullptr;
    graph.Seeking()->QueryInterface(IID_IPin, reinterpret_cast<void**>(&pin));
    ASSERT_NE(pin, nullptr);
    pin->QueryPinInfo(&info);
    // QueryPinInfo hands out a counted reference, which the Release at the end gives back.
    filter = info.pFilter;
    pin->Release();
    ASSERT_EQ(filter->QueryInterface(IID_ISlideShowFilter, reinterpret_cast<void**>(&slides)), S_OK);

    std::atomic<bool> done{false};
    std::thread host([&] {
        for (int round = 0; !done.load(); ++round) {
            slides->EnableTransitions(round % 2);
            slides->SetSlideOption(round);
            slides->SetPhotos(round % 2 ? 4 : 3, round % 2 ? second : first.data());
            if (round % 10 == 0) {
                // Rounds 0, 10 and up to 80 give 0 to 8 seconds in steps of one.
                LONGLONG position = (round % 90) * 1000000LL;
                graph.Seeking()->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
            }
            std::this_thread::yield();
        }
    });
    const bool flowed = graph.WaitForSamples(400);
    done = true;
    // Joined before Stop and before any check, so no host call meets a stopping graph.
    host.join();
    graph.Stop();
    EXPECT_TRUE(flowed);
    slides->Release();
    filter->Release();
}

}  // namespace
