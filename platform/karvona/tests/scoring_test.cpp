// Golden singers: a stepped engine plays a song with a guide melody while a scripted voice
// sings into the microphone (on the melody, off it, late, not at all, or not at all with
// the speakers leaking into the microphone), and the scores and records must say so.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "score/scorer.h"
#include "song/kvs_writer.h"
#include "song_sketch.h"
#include "support/scripted_mic.h"
#include "support/stepped_engine.h"
#include "support/sung_melody.h"

namespace karvona {
namespace {

// Two bars of accompaniment alone, then a melody of held and short notes, some repeated
// after a rest, with the loudness rising and falling; the accompaniment goes on under it.
const std::vector<test::SungNote>& GoldenMelody() {
    static const std::vector<test::SungNote> notes = [] {
        std::vector<test::SungNote> out;
        const int pitches[] = {60, 62, 64, 65, 67, 67, 69, 67, 65, 64, 62, 60, 64, 67, 72, 67};
        const double lengths[] = {0.5, 0.5, 1.0, 0.5, 0.5, 0.25, 0.75, 1.0, 0.5, 0.5, 0.5, 1.0, 0.5, 0.5, 1.0, 1.0};
        const int velocities[] = {60, 70, 80, 90, 100, 110, 120, 110, 100, 90, 80, 70, 60, 80, 110, 70};
        double at = 2.0;
        for (size_t i = 0; i < std::size(pitches); ++i) {
            // Articulated: each note leaves a short breath before the next.
            out.push_back({at, lengths[i] - 0.06, pitches[i], velocities[i]});
            at += lengths[i];
        }
        return out;
    }();
    return notes;
}
constexpr double kGoldenSongSeconds = 14.0;   // the accompaniment ends at 12, then the tail

std::string ScoredSong() {
    SongSketch sketch;
    sketch.Tempo(0, 120).Program(1, 73).Program(2, 0);   // flute melody, piano beneath
    for (const test::SungNote& n : GoldenMelody())
        sketch.Note(1, sketch.Beats(n.startSeconds * 2), sketch.Beats(n.seconds * 2), n.note, n.velocity);
    for (int bar = 0; bar < 6; ++bar) {
        uint32_t at = sketch.Beats(bar * 4.0);
        for (int note : {48, 52, 55}) sketch.Note(2, at, sketch.Beats(4), note, 50);
    }
    SongMeta meta;
    meta.melody1 = 1;
    return WriteSongKvs(meta, sketch.Smf(), nullptr, nullptr);
}

// A voice on the melody, `semitones` off it and `lateSeconds` behind it.
std::function<int16_t(int64_t)> GoldenSinger(double semitones, double lateSeconds) {
    return test::SungMelody(GoldenMelody(), semitones, lateSeconds);
}

struct GoldenScores {
    int pitch, beat, emotion, weighted;
    std::vector<ScoreRecord> records;
    ScoreSummary summary;
};

enum class RoomLeak { None, Speakers };

// Sings the whole song into a stepped engine and reads what it scored.
GoldenScores SingGolden(std::function<int16_t(int64_t)> voice, RoomLeak leak = RoomLeak::None) {
    test::SteppedEngine stepped;
    Engine& engine = stepped.engine();
    std::function<int16_t(int64_t)> heard = voice;
    if (leak == RoomLeak::Speakers) {
        // The room: the speakers reach the microphone 12 ms late, dulled and at half level.
        heard = [&stepped, voice, dull = 0.0](int64_t n) mutable {
            const std::vector<int16_t>& out = stepped.rendered().mix;
            int64_t from = n - 529;
            double speakers = from >= 0 && static_cast<size_t>(2 * from + 1) < out.size() ? (out[2 * from] + out[2 * from + 1]) / 2.0 : 0;
            dull += 0.5 * (speakers - dull);
            return static_cast<int16_t>(std::clamp(0.5 * dull + voice(n), -32768.0, 32767.0));
        };
    }
    test::ScriptedMic mic(heard);
    engine.SetMicFeed(&mic);
    engine.MicInStart();
    engine.SetEvaluating(1);
    std::string song = ScoredSong();
    EXPECT_EQ(engine.PlayFromBuffer(song.data(), static_cast<int>(song.size())), 0);
    stepped.Render(kGoldenSongSeconds);
    EXPECT_EQ(engine.PlayState(), 3) << "the song ran out";
    engine.SetEvaluating(0);

    GoldenScores sung{};
    const void* records = nullptr;
    int count = engine.ScoreRecords(&records, &sung.summary);
    const auto* first = static_cast<const ScoreRecord*>(records);
    sung.records.assign(first, first + count);
    sung.pitch = engine.Scores().Pitch();
    sung.beat = engine.Scores().Beat();
    sung.emotion = engine.Scores().Emotion();
    sung.weighted = engine.Scores().Weighted();
    return sung;
}

int16_t SilentSinger(int64_t) { return 0; }

TEST(SampleScore, FallsWithTheDistanceToTheNearestOctave) {
    const struct {
        double semitones;
        int score;
    } cases[] = {{0, 100}, {0.5, 100}, {-0.75, 70}, {1, 40}, {1.75, 20}, {2.5, 0}, {5, 0}, {12.2, 100}, {-11, 40}, {-24.5, 100}};
    for (const auto& c : cases) EXPECT_EQ(Scorer::SampleScore(c.semitones), c.score) << c.semitones;
}

// Thresholds are those the engine's scoring was designed to: a faithful voice keeps
// nearly every record within half a semitone and every onset within 100 ms.
TEST(GoldenSingers, AFaithfulVoiceScoresHighAndItsRecordsFollowTheSong) {
    GoldenScores perfect = SingGolden(GoldenSinger(0, 0));
    EXPECT_GE(perfect.pitch, 95);
    EXPECT_GE(perfect.beat, 90);
    EXPECT_GE(perfect.weighted, 90);
    // Loudness follows the melody's velocity and the vibrato is 30 cents: expressive.
    EXPECT_GE(perfect.emotion, 60);

    // A record per 250 ms of song until the song stopped, each beside the melody note at
    // its centre.
    ASSERT_GE(perfect.records.size(), 48u);
    ASSERT_LE(perfect.records.size(), 58u);
    int voiced = 0;
    for (size_t i = 0; i < perfect.records.size(); ++i) {
        const ScoreRecord& r = perfect.records[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.songTime, static_cast<int32_t>(i * 256000));
        double centre = i * 0.25 + 0.125;
        int expected = -1;
        for (const test::SungNote& n : GoldenMelody())
            if (centre >= n.startSeconds && centre < n.startSeconds + n.seconds) expected = n.note;
        EXPECT_EQ(r.melodyNote, expected);
        if (expected >= 0 && r.sungNote > 0) {
            ++voiced;
            EXPECT_EQ(r.sungNote, expected);
            EXPECT_EQ(r.sampleScore, 100);
        }
        if (expected < 0) {
            EXPECT_EQ(r.sampleScore, 0);
        }
    }
    EXPECT_GE(voiced, 36);
    EXPECT_EQ(perfect.summary.recordCount, static_cast<int>(perfect.records.size()));
    EXPECT_EQ(perfect.summary.voicedCount, voiced);
    EXPECT_EQ(perfect.summary.pitch, perfect.pitch);
    EXPECT_EQ(perfect.summary.weighted, perfect.weighted);

    // An octave down is the same song for a lower voice. The beat may differ by one onset
    // of the sixteen landing on the other side of the on-time bound (6 points).
    GoldenScores octave = SingGolden(GoldenSinger(-12, 0));
    EXPECT_NEAR(octave.pitch, perfect.pitch, 2);
    EXPECT_NEAR(octave.beat, perfect.beat, 6);
}

TEST(GoldenSingers, PitchFallsWithTheDistanceFromTheMelody) {
    // A semitone off scores 40 per record; the vibrato moves it about that.
    GoldenScores flat = SingGolden(GoldenSinger(-1, 0));
    EXPECT_GE(flat.pitch, 35);
    EXPECT_LE(flat.pitch, 60);
    // Three and four semitones off are other notes.
    EXPECT_LE(SingGolden(GoldenSinger(3, 0)).pitch, 10);
    EXPECT_LE(SingGolden(GoldenSinger(4, 0)).pitch, 10);
}

TEST(GoldenSingers, ExpressionIsJudgedOnWhatWasSung) {
    // Two notes of sixteen, sung with all the expression of the whole song.
    std::vector<test::SungNote> firstTwo(GoldenMelody().begin(), GoldenMelody().begin() + 2);
    GoldenScores part = SingGolden(test::SungMelody(firstTwo));
    EXPECT_LE(part.emotion, 15);
    EXPECT_GT(part.summary.voicedCount, 0);
}

TEST(GoldenSingers, BeatFollowsTheOnsets) {
    // 300 ms late: each onset is worth a third of an on-time one.
    GoldenScores late = SingGolden(GoldenSinger(0, 0.3));
    EXPECT_LE(late.beat, 50);
    EXPECT_GT(late.beat, 0);
}

TEST(GoldenSingers, SilenceScoresNothingEvenWithTheSpeakersInTheMicrophone) {
    GoldenScores silent = SingGolden(SilentSinger);
    EXPECT_EQ(silent.pitch, 0);
    EXPECT_EQ(silent.beat, 0);
    EXPECT_EQ(silent.emotion, 0);
    EXPECT_EQ(silent.weighted, 0);
    EXPECT_EQ(silent.summary.voicedCount, 0);

    // The guide melody reaches the microphone through the room; the canceller and the
    // energy gate must not take it for singing.
    GoldenScores bleed = SingGolden(SilentSinger, RoomLeak::Speakers);
    EXPECT_LE(bleed.pitch, 10);
    // A singer over the same leak still scores as a singer.
    EXPECT_GE(SingGolden(GoldenSinger(0, 0), RoomLeak::Speakers).pitch, 85);
}

}  // namespace
}  // namespace karvona
