// The voice placed beside what it answers: in the take ring and in the analysis tap,
// whatever the microphone's lag and whether the song moved.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "loop/capture_ring.h"
#include "loop/output_timeline.h"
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
        m_aligner.PlaceVoice(mic.data(), kBlock, lag, {});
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
        m_aligner.NoVoice();   // each lag stands for another microphone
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
            // The song time of a sample is that of the frame it answers; the output beside
            // it is taken 2 to 40 ms ahead, as far as the lag reaches back.
            int64_t frame = segment.songTicks / 100;   // the song moved every frame here
            EXPECT_EQ(FloatToPcm16(PlayedAt(frame)), mic[0]);
            int64_t lead = 0;
            while (lead < 2000 && FloatToPcm16(PlayedAt(frame + lead)) != played[0]) ++lead;
            EXPECT_GE(lead, std::min<int64_t>(lag, VoiceAligner::kLeastLeadFrames));
            EXPECT_LE(lead, std::min<int64_t>(lag, VoiceAligner::kMostLeadFrames));
            for (int i = 0; i < segment.frames; ++i) ASSERT_EQ(FloatToPcm16(PlayedAt(frame + i + lead)), played[static_cast<size_t>(i)]);
        }
        EXPECT_GE(segments, 20);
    }
}

TEST_F(VoiceAlignment, UnevenCaptureAndJitteringFiguresKeepEverySampleInStepAndTheEchoDelayMovesItBack) {
    // The microphone hears the speakers 600 frames later than the server's figures say,
    // which themselves jitter by up to 9 ms about the truth; the capture hands its samples
    // on unevenly. Every sample still lands beside the frame it heard, 600 frames back.
    constexpr int64_t kTrueLag = 2000, kDelay = 600;
    const int counts[] = {256, 200, 312, 0, 512, 256, 180};
    const int64_t jitter[] = {0, 380, -400, 150, -90, 400, -250};
    int64_t nextSample = -kTrueLag;   // the capture runs this far behind the output
    std::set<int64_t> leads;
    m_tap.SetEnabled(true);
    for (int block = 0; block < 120; ++block) {
        std::vector<float> stereo(2 * kBlock), monitor(kBlock, 0.0f);
        for (int f = 0; f < kBlock; ++f) stereo[2 * f] = stereo[2 * f + 1] = PlayedAt(m_frame + f);
        BlockFacts facts{m_frame, kBlock, m_ring.MusicEnd(), kBlock, 7, m_ticks, 100, 0};
        m_ring.AppendMusic(stereo.data(), kBlock);
        m_aligner.RecordBlock(facts, stereo.data(), monitor.data());
        int count = counts[block % std::size(counts)];
        count = static_cast<int>(std::min<int64_t>(count, m_frame + kBlock - kTrueLag - nextSample));   // never ahead of the capture
        std::vector<int16_t> mic(static_cast<size_t>(std::max(count, 1)));
        for (int j = 0; j < count; ++j) mic[static_cast<size_t>(j)] = nextSample + j - kDelay >= 0 ? FloatToPcm16(PlayedAt(nextSample + j - kDelay)) : 0;
        int64_t figure = m_frame - nextSample + jitter[block % std::size(jitter)];
        EXPECT_EQ(m_aligner.PlaceVoice(mic.data(), count, figure, {kDelay}), nextSample) << "block " << block;
        nextSample += count;
        m_frame += kBlock;
        m_ticks += kBlock * 100;
        TapSegment segment;
        std::vector<int16_t> tapMic(AnalysisTap::kMaxSegmentFrames), played(tapMic.size()), tapMonitor(tapMic.size());
        while (m_tap.Read(segment, tapMic.data(), played.data(), tapMonitor.data()))
            if (block > 10) {
                int64_t frame = segment.songTicks / 100;
                ASSERT_EQ(FloatToPcm16(PlayedAt(frame)), tapMic[0]);
                int64_t lead = 0;
                while (lead < 2000 && FloatToPcm16(PlayedAt(frame + lead)) != played[0]) ++lead;
                leads.insert(lead);
            }
    }
    int64_t final = m_ring.VoiceFinal();
    std::vector<int16_t> music(2 * 20000), voice(20000);
    ASSERT_TRUE(m_ring.Read(final - 20000, 20000, music.data(), voice.data()));
    for (int i = 0; i < 20000; ++i) ASSERT_EQ(voice[static_cast<size_t>(i)], music[2 * static_cast<size_t>(i)]) << "at " << final - 20000 + i;
    // The canceller's reference stays put ahead of the speakers' sound, within its reach.
    ASSERT_EQ(leads.size(), 1u);
    EXPECT_GE(*leads.begin(), VoiceAligner::kLeastLeadFrames);
    EXPECT_LE(*leads.begin(), VoiceAligner::kMostLeadFrames);
}

TEST_F(VoiceAlignment, OnceTheDelayIsMeasuredTheFiguresWanderMovesNothingButAnOutputThatRanDryIsFollowed) {
    // The server's figures lie off the truth for a second at a time: by 20 ms (their
    // interpolated latencies wander), or by 80 ms (the output ran dry and is heard later).
    struct Case {
        int64_t offFrames;
        bool measured;
        bool followed;
    };
    const Case cases[] = {{882, false, true}, {882, true, false}, {3528, false, true}, {3528, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offFrames << " frames off, " << (c.measured ? "measured" : "not measured"));
        m_aligner.NoVoice();
        constexpr int64_t kLag = 2000;
        const EchoReading echo{0, 0, c.measured, false};
        int64_t placed = 0, expected = 0;
        for (int block = 0; block < 200; ++block) {
            std::vector<float> stereo(2 * kBlock), monitor(kBlock, 0.0f);
            BlockFacts facts{m_frame, kBlock, m_ring.MusicEnd(), kBlock, 7, m_ticks, 100, 0};
            m_ring.AppendMusic(stereo.data(), kBlock);
            m_aligner.RecordBlock(facts, stereo.data(), monitor.data());
            std::vector<int16_t> mic(kBlock);
            const bool off = block >= 20 && block < 190;   // 1.1 s off, then back
            placed = m_aligner.PlaceVoice(mic.data(), kBlock, kLag + (off ? c.offFrames : 0), echo);
            if (block == 19) expected = placed;
            expected += block >= 20 ? kBlock : 0;
            if (block == 180) {
                int64_t moved = expected - placed;
                EXPECT_EQ(moved, c.followed ? c.offFrames : 0);
            }
            m_frame += kBlock;
            m_ticks += kBlock * 100;
        }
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

TEST(CaptureRing, HandsOnTheSamplesAsTheyCameAndDropsOnlyALongBacklog) {
    CaptureRing ring;
    std::vector<int16_t> fragment(441);
    for (size_t i = 0; i < fragment.size(); ++i) fragment[i] = static_cast<int16_t>(i);
    std::vector<int16_t> block(CaptureRing::MaxTake(256));
    int64_t firstNs = 0;
    // Ten fragments piled up (a late start): nothing is dropped; the backlog drains an
    // eighth of a block faster than blocks come.
    for (int i = 0; i < 10; ++i) ring.Push(fragment.data(), 441, 1000000000LL + i * 10000000LL);
    EXPECT_EQ(ring.Take(block.data(), 256, 882, firstNs), 288);
    EXPECT_EQ(block[0], fragment[0]);
    EXPECT_EQ(firstNs, 1000000000LL);
    EXPECT_EQ(ring.Take(block.data(), 256, 882, firstNs), 288);
    EXPECT_EQ(block[0], fragment[288 % 441]);
    EXPECT_EQ(firstNs, 1000000000LL + 288LL * 1000000000 / 44100);
    // Running short: what came is taken and the rest of the block is silence; with
    // nothing waiting nothing is invented.
    int left = 4410 - 576;
    while (left > 256) left -= ring.Take(block.data(), 256, 882, firstNs);
    EXPECT_EQ(ring.Take(block.data(), 256, 882, firstNs), left);
    EXPECT_EQ(block[static_cast<size_t>(left - 1)], fragment[440]);
    for (size_t i = static_cast<size_t>(left); i < 256; ++i) ASSERT_EQ(block[i], 0);
    EXPECT_EQ(ring.Take(block.data(), 256, 882, firstNs), 0);
    EXPECT_EQ(firstNs, -1);
    // A quarter of a second and more piled up (nobody took): only the newest are kept.
    for (int i = 0; i < 30; ++i) ring.Push(fragment.data(), 441, 2000000000LL + i * 10000000LL);
    EXPECT_EQ(ring.Take(block.data(), 256, 882, firstNs), 256);
    int64_t kept = 30 * 441 - (256 + 441);
    EXPECT_EQ(block[0], fragment[static_cast<size_t>(kept % 441)]);
    // A new device: what the old one left is not taken.
    ring.Push(fragment.data(), 441, 5);
    ring.Restart();
    EXPECT_EQ(ring.Take(block.data(), 256, 882, firstNs), 0);
}

TEST(VoiceLag, FollowsThroughJitterAndLateFragments) {
    VoiceLag lag;
    // 50 ms behind, give or take a millisecond.
    int64_t settled = 0;
    for (int i = 0; i < 15; ++i) settled = lag.Update(2205 + (i % 2 ? 44 : -44));
    EXPECT_NEAR(settled, 2205, 44);
    // One figure 200 ms off, among others jittering by 3 ms, moves nothing.
    for (int i = 0; i < 100; ++i) EXPECT_NEAR(lag.Update(i == 50 ? 2205 + 8820 : 2205 + (i % 2 ? 132 : -132)), 2205, 132);
    // A lasting change of 20 ms is followed within a few blocks.
    int64_t later = 0;
    for (int i = 0; i < 10; ++i) later = lag.Update(3087);
    EXPECT_EQ(later, 3087);
    lag.Restart();
    EXPECT_EQ(lag.Update(1), 1);
}

TEST(OutputTimeline, TellsTheFrameHeardAtATimeAcrossAGapInTheOutput) {
    OutputTimeline timeline;
    double frame = 0;
    EXPECT_FALSE(timeline.FrameAt(0, frame));
    // Blocks of 441 frames (10 ms), each heard up to 40 ms after its write; then the
    // output ran dry for 100 ms before the fourth.
    const int64_t ms = 1000000;
    timeline.Note(1040 * ms, 441);
    timeline.Note(1050 * ms, 882);
    timeline.Note(1060 * ms, 1323);
    timeline.Note(1170 * ms, 1764);
    timeline.Note(1180 * ms, 2205);
    ASSERT_TRUE(timeline.FrameAt(1045 * ms, frame));
    EXPECT_NEAR(frame, 661.5, 0.01);
    ASSERT_TRUE(timeline.FrameAt(1100 * ms, frame));
    EXPECT_NEAR(frame, 1323, 0.01) << "nothing new was heard in the gap";
    ASSERT_TRUE(timeline.FrameAt(1165 * ms, frame));
    EXPECT_NEAR(frame, 1543.5, 0.01) << "the fourth block is heard in the 10 ms before its note";
    ASSERT_TRUE(timeline.FrameAt(1190 * ms, frame));
    EXPECT_NEAR(frame, 2646, 0.01) << "after the newest note the frames run on";
    ASSERT_TRUE(timeline.FrameAt(1030 * ms, frame));
    EXPECT_NEAR(frame, 0, 0.01) << "before the oldest note they run back";
    timeline.Restart();
    EXPECT_FALSE(timeline.FrameAt(1045 * ms, frame));
}

}  // namespace
}  // namespace karvona
