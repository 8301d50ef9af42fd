// The voice placed beside what it answers: in the take ring and in the analysis tap,
// whatever the microphone's lag and whether the song moved.
#include <gtest/gtest.h>

#include <vector>

#include "loop/capture_ring.h"
#include "loop/voice_lag.h"
#include "mic/limiter.h"
#include "take/analysis_tap.h"
#include "take/take_ring.h"
#include "take/voice_aligner.h"

namespace karvona {
namespace {

constexpr int kBlock = 256;

// Output frame f plays a value of its own, so every sample says which frame it was.
float PlayedAt(int64_t frame) { return static_cast<float>(frame % 4000) / 8000.0f; }

class VoiceAlignment : public ::testing::Test {
protected:
    // Renders one block; the song moves over its first `advanced` frames. The microphone
    // hears the output `lag` frames late.
    void Block(int advanced, int64_t lag, bool tapOn = true) {
        m_tap.SetEnabled(tapOn);
        std::vector<float> stereo(2 * kBlock), monitor(kBlock, 0.0f);
        for (int f = 0; f < kBlock; ++f) stereo[2 * f] = stereo[2 * f + 1] = PlayedAt(m_frame + f);
        BlockFacts facts;
        facts.outputFrame = m_frame;
        facts.frames = kBlock;
        facts.ringPosition = m_ring.MusicEnd();
        facts.advanced = advanced;
        facts.serial = 7;
        facts.songTicks = m_ticks;
        facts.tempo = 100;
        m_ring.AppendMusic(stereo.data(), advanced);
        m_aligner.RecordBlock(facts, stereo.data(), monitor.data());
        std::vector<int16_t> mic(kBlock);
        for (int j = 0; j < kBlock; ++j) mic[static_cast<size_t>(j)] = m_frame + j - lag >= 0 ? FloatToPcm16(PlayedAt(m_frame + j - lag)) : 0;
        m_aligner.PlaceVoice(mic.data(), kBlock, lag);
        m_frame += kBlock;
        m_ticks += static_cast<int64_t>(advanced) * 100;
    }

    TakeRing m_ring;
    AnalysisTap m_tap;
    VoiceAligner m_aligner{m_ring, m_tap};
    int64_t m_frame = 0;
    int64_t m_ticks = 0;
};

TEST_F(VoiceAlignment, EachVoiceSampleLandsBesideTheFrameItWasSungTo) {
    for (int64_t lag : {0, 1, 700, 3000}) {
        SCOPED_TRACE(lag);
        int64_t firstPosition = m_ring.MusicEnd();
        for (int i = 0; i < 40; ++i) Block(kBlock, lag);
        int64_t final = m_ring.VoiceFinal();
        EXPECT_EQ(final, m_ring.MusicEnd() - lag) << "the voice of the last `lag` frames is still on its way";
        std::vector<int16_t> music(2 * 4000), voice(4000);
        int64_t from = final - 4000;
        ASSERT_GE(from, firstPosition);
        ASSERT_TRUE(m_ring.Read(from, 4000, music.data(), voice.data()));
        for (int i = 0; i < 4000; ++i) ASSERT_EQ(voice[static_cast<size_t>(i)], music[2 * static_cast<size_t>(i)]) << "at " << from + i;

        TapSegment segment;
        std::vector<int16_t> mic(AnalysisTap::kMaxSegmentFrames), played(mic.size()), monitor(mic.size());
        int segments = 0;
        while (m_tap.Read(segment, mic.data(), played.data(), monitor.data())) {
            ++segments;
            EXPECT_TRUE(segment.playing);
            EXPECT_EQ(segment.serial, 7u);
            for (int i = 0; i < segment.frames; ++i) ASSERT_EQ(mic[static_cast<size_t>(i)], played[static_cast<size_t>(i)]);
            // The song time of a sample is that of the frame it answers.
            int64_t frame = segment.songTicks / 100;   // the song moved every frame here
            EXPECT_EQ(FloatToPcm16(PlayedAt(frame)), played[0]);
        }
        EXPECT_GE(segments, 20);
    }
}

TEST_F(VoiceAlignment, VoiceSungWhileTheSongStoodStillStaysOutOfTheTake) {
    const int64_t lag = 600;
    for (int i = 0; i < 10; ++i) Block(kBlock, lag);
    int64_t pausedAt = m_ring.MusicEnd();
    Block(100, lag);   // a pause fades out over 100 frames
    for (int i = 0; i < 10; ++i) Block(0, lag);
    Block(kBlock, lag);
    EXPECT_EQ(m_ring.MusicEnd(), pausedAt + 100 + kBlock);
    for (int i = 0; i < 10; ++i) Block(kBlock, lag);
    // The ring holds the song's frames without a gap and each voice sample beside its own.
    std::vector<int16_t> music(2 * 600), voice(600);
    ASSERT_TRUE(m_ring.Read(pausedAt - 200, 600, music.data(), voice.data()));
    for (int i = 0; i < 600; ++i) ASSERT_EQ(voice[static_cast<size_t>(i)], music[2 * static_cast<size_t>(i)]) << "at " << pausedAt - 200 + i;
    // The tap saw the still part as not playing, with the song time standing.
    TapSegment segment;
    std::vector<int16_t> mic(AnalysisTap::kMaxSegmentFrames), played(mic.size()), monitor(mic.size());
    int stillFrames = 0;
    while (m_tap.Read(segment, mic.data(), played.data(), monitor.data()))
        if (!segment.playing) {
            stillFrames += segment.frames;
            EXPECT_EQ(segment.ticksPerFrame, 0);
            EXPECT_EQ(segment.songTicks, (pausedAt + 100) * 100);
        }
    EXPECT_EQ(stillFrames, 10 * kBlock + kBlock - 100);
}

TEST_F(VoiceAlignment, TheVoiceFinalPositionNeverGoesBackWhenTheLagShrinks) {
    for (int i = 0; i < 10; ++i) Block(kBlock, 2000);
    int64_t final = m_ring.VoiceFinal();
    Block(kBlock, 100);   // a new device with less latency
    EXPECT_GE(m_ring.VoiceFinal(), final);
    m_aligner.NoVoice();   // the microphone goes off: nothing more will come
    EXPECT_EQ(m_ring.VoiceFinal(), m_ring.MusicEnd());
    // A disabled tap takes nothing.
    Block(kBlock, 100, false);
    TapSegment segment;
    std::vector<int16_t> mic(AnalysisTap::kMaxSegmentFrames), played(mic.size()), monitor(mic.size());
    int64_t lastTicks = -1;
    while (m_tap.Read(segment, mic.data(), played.data(), monitor.data())) lastTicks = segment.songTicks;
    EXPECT_LT(lastTicks, (m_frame - kBlock - 100) * 100);
}

TEST(CaptureRing, KeepsTheVoiceCloseAndTimesEachSample) {
    CaptureRing ring;
    std::vector<int16_t> fragment(441);
    for (size_t i = 0; i < fragment.size(); ++i) fragment[i] = static_cast<int16_t>(i);
    // Ten fragments piled up (a late start): only the newest are taken, the rest dropped.
    for (int i = 0; i < 10; ++i) ring.Push(fragment.data(), 441, 1000000000LL + i * 10000000LL);
    std::vector<int16_t> block(256);
    int64_t first = ring.Take(block.data(), 256, 882);
    // The tail sits frames + slack / 2 behind the newest: 256 + 441 = 697 before the end.
    int64_t expectedPosition = 4410 - 697;
    EXPECT_EQ(block[0], fragment[static_cast<size_t>(expectedPosition % 441)]);
    EXPECT_EQ(first, 1000000000LL + (expectedPosition / 441) * 10000000LL + (expectedPosition % 441) * 1000000000LL / 44100);
    // Running short (441 were left, then 185): the rest of the block is silence, and then
    // nothing is invented.
    ring.Take(block.data(), 256, 882);
    EXPECT_GE(ring.Take(block.data(), 256, 882), 0);
    EXPECT_EQ(block[184], fragment[440]);
    for (size_t i = 185; i < block.size(); ++i) ASSERT_EQ(block[i], 0);
    EXPECT_EQ(ring.Take(block.data(), 256, 882), -1);
    for (int16_t s : block) ASSERT_EQ(s, 0);
    // A new device: what the old one left is not taken.
    ring.Push(fragment.data(), 441, 5);
    ring.Restart();
    EXPECT_EQ(ring.Take(block.data(), 256, 882), -1);
}

TEST(VoiceLag, FollowsTheDeviceLatencyAndHoldsStillThroughJitter) {
    VoiceLag lag;
    // Written at 1.000 s with 40 ms in the device, captured at 0.990 s: 50 ms behind. The
    // first blocks are taken by their median, so one late fragment does not set the lag.
    EXPECT_EQ(lag.Update(1000000000, 40, 890000000), 1 + 6615);
    int64_t settled = 0;
    for (int i = 0; i < 15; ++i) settled = lag.Update(1000000000, 40, 990000000 + (i % 2 ? 1000000 : -1000000));
    EXPECT_NEAR(settled, 1 + 2205, 45);
    // Jitter of a few milliseconds either way changes nothing from here.
    for (int i = 0; i < 200; ++i) EXPECT_EQ(lag.Update(1000000000, 40, 990000000 + (i % 2 ? 3000000 : -3000000)), settled);
    // A lasting change of 20 ms is followed once the smoothing has seen it.
    int64_t later = 0;
    for (int i = 0; i < 400; ++i) later = lag.Update(1000000000, 60, 990000000);
    EXPECT_NEAR(later, 1 + 3087, 230);
    lag.Restart();
    EXPECT_EQ(lag.Update(1000000000, 0, 1000000000), 1);
}

}  // namespace
}  // namespace karvona
