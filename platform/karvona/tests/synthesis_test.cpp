// Synthesis checked without hearing: the melody stem's pitch, onsets against tempo,
// levels against the volumes, silence and a still clock while paused, and how a song
// stops and ends.
#include <gtest/gtest.h>

#include <cmath>

#include "midi/smf.h"
#include "song/kvs_format.h"
#include "song/kvs_writer.h"
#include "song_sketch.h"
#include "support/allocation_counter.h"
#include "support/stepped_engine.h"

namespace karvona {
namespace {

using test::CentsBetween;
using test::MedianPitchHz;
using test::MidiHz;
using test::RecordedEvents;

constexpr int kMelodyChannel = 1;

// A square lead (a steady pitch for YIN). At 120 beats a minute: the melody starts at 1 s with A4 for a second, then C5 for a
// second; a bass plays under it from the start; the last note ends at 3 s.
std::string GuideSong() {
    SongSketch sketch;
    sketch.Tempo(0, 120).Program(kMelodyChannel, 80).Program(2, 32);
    sketch.Note(kMelodyChannel, sketch.Beats(2), sketch.Beats(2), 69).Note(kMelodyChannel, sketch.Beats(4), sketch.Beats(2), 72);
    sketch.Note(2, 0, sketch.Beats(6), 36, 90);
    SongMeta meta;
    meta.melody1 = kMelodyChannel;
    return WriteSongKvs(meta, sketch.Smf(), nullptr, nullptr);
}

class Synthesis : public ::testing::Test {
protected:
    void Play() { ASSERT_EQ(engine().PlayFromBuffer(m_song.data(), static_cast<int>(m_song.size())), 0); }
    Engine& engine() { return m_stepped.engine(); }
    test::Rendered& rendered() { return m_stepped.rendered(); }

    std::string m_song = GuideSong();
    test::SteppedEngine m_stepped;
};

TEST_F(Synthesis, MelodyStemFollowsTheNotesAndTheKey) {
    for (int key : {0, 2, -3}) {
        SCOPED_TRACE(key);
        test::SteppedEngine stepped;
        stepped.engine().SetKey(key);
        ASSERT_EQ(stepped.engine().PlayFromBuffer(m_song.data(), static_cast<int>(m_song.size())), 0);
        stepped.Render(3.0);
        const auto& melody = stepped.rendered().melody;
        EXPECT_NEAR(CentsBetween(MedianPitchHz(melody, 1.2, 1.9), MidiHz(69 + key)), 0, 10);
        EXPECT_NEAR(CentsBetween(MedianPitchHz(melody, 2.2, 2.9), MidiHz(72 + key)), 0, 10);
        // The accompaniment stem carries the bass, not the melody.
        EXPECT_NEAR(CentsBetween(MedianPitchHz(stepped.rendered().accompaniment, 0.3, 0.9), MidiHz(36 + key)), 0, 25);
    }
}

TEST_F(Synthesis, KeyChangeWhilePlayingReleasesSoundingNotesAndRetunesNewOnes) {
    Play();
    m_stepped.Render(1.5);
    engine().SetKey(2);
    m_stepped.Render(1.5);
    // The A4 sounding at the change was released: nothing at A4 or B4 after it.
    EXPECT_LT(test::Rms(rendered().melody, static_cast<long>(1.7 * kSampleRate), static_cast<long>(1.95 * kSampleRate)), 1e-3);
    EXPECT_NEAR(CentsBetween(MedianPitchHz(rendered().melody, 2.2, 2.9), MidiHz(74)), 0, 10);
}

TEST_F(Synthesis, HalfTempoDoublesTheTimeToANote) {
    Play();
    m_stepped.Render(1.5);
    long atFullTempo = test::FirstSoundFrame(rendered().melody);

    test::SteppedEngine slow;
    slow.engine().SetTempo(50);
    ASSERT_EQ(slow.engine().PlayFromBuffer(m_song.data(), static_cast<int>(m_song.size())), 0);
    slow.Render(2.5);
    long atHalfTempo = test::FirstSoundFrame(slow.rendered().melody);

    // The note is sent on its frame; FluidSynth starts voices on its 64-frame grid, and the
    // square lead needs a few milliseconds to pass the threshold.
    EXPECT_NEAR(atFullTempo, kSampleRate, 0.02 * kSampleRate);
    EXPECT_NEAR(atHalfTempo - atFullTempo, kSampleRate, 64);
    EXPECT_NEAR(CentsBetween(MedianPitchHz(slow.rendered().melody, 2.3, 2.5), MidiHz(69)), 0, 10);   // tempo leaves pitch alone
}

TEST_F(Synthesis, VolumesScaleTheirOwnStemOnly) {
    test::SteppedEngine quiet;
    quiet.engine().SetVolume(50);
    quiet.engine().SetMelodyVolume(0);
    ASSERT_EQ(quiet.engine().PlayFromBuffer(m_song.data(), static_cast<int>(m_song.size())), 0);
    quiet.Render(2.0);
    Play();
    m_stepped.Render(2.0);
    long from = kSampleRate / 2, to = 2 * kSampleRate;
    EXPECT_NEAR(test::Rms(quiet.rendered().accompaniment, from, to) / test::Rms(rendered().accompaniment, from, to), 0.5, 0.001);
    EXPECT_EQ(test::Rms(quiet.rendered().melody, 0, to), 0.0);
    EXPECT_GT(test::Rms(rendered().melody, kSampleRate, to), 1e-3);
    EXPECT_EQ(engine().SetMelodyVolume(300), 127);
    EXPECT_EQ(engine().SetVolume(-4), 0);
    EXPECT_EQ(engine().SetTempo(20), 50);
    EXPECT_EQ(engine().SetKey(13), 12);
}

TEST_F(Synthesis, PauseRendersSilenceAndHoldsTheClock) {
    Play();
    m_stepped.Render(1.5);
    EXPECT_EQ(engine().PauseStop(), kPaused);
    EXPECT_EQ(engine().PauseStop(), kPaused);   // nothing to do twice
    m_stepped.RenderFrames(256);                // the 5 ms fade
    int32_t heldAt = engine().MidiTime();
    size_t pausedFrom = rendered().mix.size();
    m_stepped.Render(1.0);
    for (size_t i = pausedFrom; i < rendered().mix.size(); ++i) ASSERT_EQ(rendered().mix[i], 0) << i;
    EXPECT_EQ(engine().MidiTime(), heldAt);
    EXPECT_NEAR(heldAt, 1.505 * 1024 * 1000, 512);   // 1.5 s and the 5 ms fade

    EXPECT_EQ(engine().PausePlay(), kPlaying);
    m_stepped.Render(0.5);
    EXPECT_GT(engine().MidiTime(), heldAt + 400 * 1024);
    EXPECT_NEAR(CentsBetween(MedianPitchHz(rendered().melody, 2.6, 2.9), MidiHz(69)), 0, 10);   // the A4 goes on
    EXPECT_TRUE(RecordedEvents().empty());
}

TEST_F(Synthesis, StopFadesOutThenReportsStoppedWithTheSongTime) {
    Play();
    m_stepped.Render(1.2);
    engine().Stop();
    EXPECT_EQ(engine().PlayState(), kPlaying);   // the fade still runs
    m_stepped.RenderFrames(2 * 256);
    EXPECT_EQ(engine().PlayState(), kStopped);
    ASSERT_EQ(RecordedEvents().size(), 1u);
    EXPECT_EQ(RecordedEvents()[0].first, kEventSongStopped);
    EXPECT_NEAR(RecordedEvents()[0].second, 1.2 * 1024 * 1000, 6 * 1024);
    size_t after = rendered().mix.size();
    m_stepped.Render(0.2);
    for (size_t i = after; i < rendered().mix.size(); ++i) ASSERT_EQ(rendered().mix[i], 0);
    engine().Stop();   // stopping a stopped song says nothing more
    m_stepped.Render(0.1);
    EXPECT_EQ(RecordedEvents().size(), 1u);
}

TEST_F(Synthesis, RenderingAllocatesNothingOnceASongPlays) {
    Play();
    m_stepped.RenderFrames(4096);
    static RenderedBlock block;
    long before = test::ThreadAllocations();
    for (int i = 0; i < 400; ++i) {
        if (i == 100) engine().SetKey(3);
        if (i == 150) engine().SetTempo(140);
        if (i == 200) engine().PauseStop();
        if (i == 250) engine().PausePlay();
        engine().RenderBlock(256, block);
    }
    engine().Stop();
    for (int i = 0; i < 4; ++i) engine().RenderBlock(256, block);   // the stop and its callback
    EXPECT_EQ(test::ThreadAllocations(), before);
    EXPECT_EQ(engine().PlayState(), kStopped);
}

TEST_F(Synthesis, SongEndsOneAndAHalfSecondsAfterItsLastEvent) {
    Play();
    m_stepped.Render(4.4);
    EXPECT_EQ(engine().PlayState(), kPlaying);
    EXPECT_TRUE(RecordedEvents().empty());
    m_stepped.Render(0.2);
    EXPECT_EQ(engine().PlayState(), kStopped);
    ASSERT_EQ(RecordedEvents().size(), 1u);
    EXPECT_EQ(RecordedEvents()[0].first, kEventSongEnded);
    EXPECT_NEAR(RecordedEvents()[0].second, 4.5 * 1024 * 1000, 6 * 1024);
}

TEST_F(Synthesis, APlayThatFailsStopsTheSongAndPostsCouldNotStart) {
    Play();
    m_stepped.Render(1.2);
    std::string broken = m_song;
    broken[40] ^= 1;
    EXPECT_EQ(engine().PlayFromBuffer(broken.data(), static_cast<int>(broken.size())), kSongBadChecksum);
    EXPECT_EQ(engine().PlayState(), kStopped);
    size_t after = rendered().mix.size();
    m_stepped.Render(0.2);
    for (size_t i = after; i < rendered().mix.size(); ++i) ASSERT_EQ(rendered().mix[i], 0);
    ASSERT_EQ(RecordedEvents().size(), 1u);
    EXPECT_EQ(RecordedEvents()[0].first, kEventSongFailed);
}

TEST_F(Synthesis, ANewSongReplacesAPlayingOneWithoutAnEventAndRestartsTheClock) {
    Play();
    m_stepped.Render(2.0);
    Play();
    m_stepped.Render(0.5);
    EXPECT_EQ(engine().PlayState(), kPlaying);
    EXPECT_NEAR(engine().MidiTime(), 0.5 * 1024 * 1000, 1024);
    EXPECT_TRUE(RecordedEvents().empty());
    // The old song's melody is cut at the change; the new one's starts a second later.
    m_stepped.Render(0.7);
    long nextSound = test::FirstSoundFrame(rendered().melody, 2 * kSampleRate + 256);
    EXPECT_GE(nextSound, 3 * kSampleRate);
    EXPECT_LT(nextSound, 3.02 * kSampleRate);
}

}  // namespace
}  // namespace karvona
