// Scores a song from its pitch frames: a record per 250 ms of song time (the melody note
// at the window's centre beside the median of the voiced frames), and the pitch, beat and
// emotion scores over them. Frames come in song order; a frame of another song or taken
// while the song stood still is passed over.
#pragma once

#include <cstdint>
#include <vector>

#include "score/score_board.h"
#include "score/voice_front_end.h"
#include "song/song.h"

namespace karvona {

class Scorer {
public:
    static constexpr int64_t kRecordMicros = 250000;

    explicit Scorer(ScoreBoard& board) : m_board(board) {}

    // A new song (serial 0: none): the board is cleared. Allocates for the melody.
    void Start(uint32_t serial, const std::vector<MelodyNote>& melody);
    void Add(const PitchFrame& frame);
    // The record of the window still open, as far as it was sung, and the scores.
    void Finish();

    // 100 within half a semitone (octaves folded), 40 at one, 0 from two and a half.
    static int SampleScore(double sungMinusMelody);
    // Semitones to the nearest octave of zero: -6..6.
    static double FoldOctaves(double semitones);

private:
    static constexpr int kMaxWindowFrames = 512;   // 250 ms at tempo 50 is 86 frames

    struct NoteState {
        int64_t startMicros;
        int64_t endMicros;
        int64_t searchFromMicros;   // where its onset may be found
        int note;
        int noteBefore;             // the melody's note before it, -1 for the first
        int velocity;
        bool timed;            // long enough, and not a repeat tied to the one before
        int onsetOffsetMs;     // -1 until an onset is found
        int frames;            // voiced frames on the note's pitch, for the spread
        double sumCents, sumSquaredCents;
    };

    void CloseWindow();
    NoteState* NoteAt(int64_t micros);
    void MatchOnset(int64_t micros, double sung, bool rose);
    void Publish(bool final);

    ScoreBoard& m_board;
    uint32_t m_serial = 0;
    std::vector<NoteState> m_notes;
    size_t m_onsetSearch = 0;    // first note whose onset window may still be open
    int64_t m_window = -1;       // the open record window's index
    float m_windowPitches[kMaxWindowFrames];
    int m_windowFrames = 0, m_windowVoiced = 0;
    double m_windowSquares = 0;
    int m_lastKey = 0;
    static constexpr int kRecentFrames = 8;   // 46 ms of levels, 0 where unvoiced
    float m_recentLevels[kRecentFrames] = {};
    int m_recentAt = 0;
    bool m_lastVoiced = false;
    double m_lastSung = 0;
    int64_t m_lastMicros = 0;
    // Running totals over the records.
    int m_melodyRecords = 0, m_sungMelodyRecords = 0, m_voicedRecords = 0;
    double m_pitchSum = 0;
    double m_rmsSum = 0, m_velSum = 0, m_rmsSq = 0, m_velSq = 0, m_cross = 0;
    int m_pairs = 0;
};

}  // namespace karvona
