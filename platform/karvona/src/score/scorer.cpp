// Records and the four scores.
#include "score/scorer.h"

#include <algorithm>
#include <cmath>

namespace karvona {
namespace {

// A beat is on time within 100 ms of the note and worth nothing from 400 ms off.
constexpr int kOnTimeMs = 100;
constexpr int kBeatWindowMs = 400;
constexpr int64_t kBeatWindowMicros = kBeatWindowMs * 1000;
// Notes shorter than this are passing notes, too short to hear a beat in.
constexpr int64_t kShortestTimedMicros = 150000;
// A note on the same pitch as the one before and joined to it cannot be told apart by
// its onset, so it is not timed.
constexpr int64_t kTiedGapMicros = 50000;
constexpr double kOnPitchSemitones = 1.5;
// A level this many times the lowest of the last frames marks a new breath.
constexpr float kOnsetRise = 2.0f;
// Enough frames on a note to measure how its pitch moves; vibrato and expression
// spread a held note by 10 to 60 cents, a machine holds it flatter, a wobble wider.
constexpr int kSpreadFrames = 8;
constexpr double kLivelySpreadLow = 10, kLivelySpreadHigh = 60;

int BeatScore(int offsetMs) {
    if (offsetMs < 0) return 0;
    if (offsetMs <= kOnTimeMs) return 100;
    if (offsetMs >= kBeatWindowMs) return 0;
    return 100 * (kBeatWindowMs - offsetMs) / (kBeatWindowMs - kOnTimeMs);
}

int64_t MicrosOf(int64_t songTicks) { return songTicks * 100 / 441; }

}  // namespace

double Scorer::FoldOctaves(double semitones) { return semitones - 12 * std::round(semitones / 12); }

int Scorer::SampleScore(double sungMinusMelody) {
    double d = std::fabs(FoldOctaves(sungMinusMelody));
    double score = d <= 0.5 ? 100 : d <= 1 ? 100 - (d - 0.5) * 120 : d < 2.5 ? 40 - (d - 1) * 40 / 1.5 : 0;
    return static_cast<int>(std::lround(score));
}

void Scorer::Start(uint32_t serial, const std::vector<MelodyNote>& melody) {
    m_serial = serial;
    m_notes.clear();
    m_notes.reserve(melody.size());
    for (const MelodyNote& n : melody) {
        bool tied = !m_notes.empty() && m_notes.back().note == n.note && n.startMicros - m_notes.back().endMicros < kTiedGapMicros;
        // The onset is looked for from 400 ms before the note, but not in the first half of
        // the note before: what is sung there belongs to that one.
        int64_t searchFrom = n.startMicros - kBeatWindowMicros;
        int before = -1;
        if (!m_notes.empty()) {
            const NoteState& previous = m_notes.back();
            searchFrom = std::max(searchFrom, (previous.startMicros + previous.endMicros) / 2);
            before = previous.note;
        }
        m_notes.push_back(NoteState{n.startMicros, n.endMicros, searchFrom, n.note, before, n.velocity,
                                    n.endMicros - n.startMicros >= kShortestTimedMicros && !tied, -1, 0, 0, 0});
    }
    m_onsetSearch = 0;
    m_window = -1;
    m_windowFrames = m_windowVoiced = 0;
    m_windowSquares = 0;
    m_lastKey = 0;
    m_lastVoiced = false;
    m_lastSung = 0;
    m_lastMicros = 0;
    for (float& level : m_recentLevels) level = 0;
    m_recentAt = 0;
    m_melodyRecords = m_sungMelodyRecords = m_voicedRecords = m_pairs = 0;
    m_pitchSum = m_rmsSum = m_velSum = m_rmsSq = m_velSq = m_cross = 0;
    m_board.Clear();
}

Scorer::NoteState* Scorer::NoteAt(int64_t micros) {
    auto after = std::upper_bound(m_notes.begin(), m_notes.end(), micros,
                                  [](int64_t t, const NoteState& n) { return t < n.startMicros; });
    if (after == m_notes.begin()) return nullptr;
    NoteState& n = *(after - 1);
    return micros < n.endMicros ? &n : nullptr;
}

void Scorer::Add(const PitchFrame& frame) {
    if (m_serial == 0 || frame.serial != m_serial || !frame.playing) return;
    int64_t micros = MicrosOf(frame.songTicks);
    int64_t window = micros / kRecordMicros;
    if (m_window < 0) m_window = window;
    if (window < m_window) return;
    while (window > m_window) {
        CloseWindow();
        ++m_window;
    }
    double sung = frame.midi - frame.key;
    if (m_windowFrames < kMaxWindowFrames) {
        ++m_windowFrames;
        // The singer's loudness: what the canceller left of the speakers is no voice.
        if (frame.voiced) m_windowSquares += static_cast<double>(frame.voiceRms) * frame.voiceRms;
        if (frame.voiced) m_windowPitches[m_windowVoiced++] = static_cast<float>(sung);
    }
    if (frame.voiced) {
        // A breath before the note: the level rose from a dip within the last frames.
        float dip = frame.voiceRms;
        for (float level : m_recentLevels) dip = std::min(dip, level);
        MatchOnset(micros, sung, frame.voiceRms >= kOnsetRise * dip);
        if (NoteState* note = NoteAt(micros)) {
            double cents = 100 * FoldOctaves(sung - note->note);
            if (std::fabs(cents) <= 100 * kOnPitchSemitones) {
                ++note->frames;
                note->sumCents += cents;
                note->sumSquaredCents += cents * cents;
            }
        }
        m_lastSung = sung;
    }
    m_recentLevels[m_recentAt] = frame.voiceRms;
    m_recentAt = (m_recentAt + 1) % kRecentFrames;
    m_lastVoiced = frame.voiced;
    m_lastKey = frame.key;
    m_lastMicros = micros;
}

// A note's onset is the first frame on its pitch that follows one that was not (silence,
// or another note: a glide between two notes passes through frames on neither), or that
// rises out of a breath when the note before was on the same pitch.
void Scorer::MatchOnset(int64_t micros, double sung, bool rose) {
    while (m_onsetSearch < m_notes.size() && m_notes[m_onsetSearch].startMicros + kBeatWindowMicros < micros) ++m_onsetSearch;
    for (size_t i = m_onsetSearch; i < m_notes.size() && m_notes[i].startMicros - kBeatWindowMicros <= micros; ++i) {
        NoteState& n = m_notes[i];
        if (!n.timed || n.onsetOffsetMs >= 0 || micros < n.searchFromMicros) continue;
        double off = std::fabs(FoldOctaves(sung - n.note));
        if (off > kOnPitchSemitones || (n.noteBefore >= 0 && n.noteBefore != n.note && std::fabs(FoldOctaves(sung - n.noteBefore)) < off)) continue;
        bool cameFromElsewhere = !m_lastVoiced || std::fabs(FoldOctaves(m_lastSung - n.note)) > kOnPitchSemitones;
        if (!cameFromElsewhere && !rose) continue;
        n.onsetOffsetMs = static_cast<int>(std::llabs(micros - n.startMicros) / 1000);
        return;
    }
}

void Scorer::CloseWindow() {
    const int64_t start = m_window * kRecordMicros;
    const NoteState* note = NoteAt(start + kRecordMicros / 2);
    ScoreRecord record{MicrosToLyricTime(start), note ? note->note : -1, note ? note->velocity : 0, 0, 0, 0};
    bool voiced = m_windowVoiced > 0 && m_windowVoiced * 4 >= m_windowFrames;
    if (voiced) {
        float* mid = m_windowPitches + m_windowVoiced / 2;
        std::nth_element(m_windowPitches, mid, m_windowPitches + m_windowVoiced);
        double median = *mid;
        record.sungNote = std::max(1, static_cast<int>(std::lround(median)));
        if (note) record.sampleScore = SampleScore(median - note->note);
        ++m_voicedRecords;
    }
    double rms = m_windowFrames > 0 ? std::sqrt(m_windowSquares / m_windowFrames) : 0;
    record.sungRms = static_cast<int32_t>(std::lround(rms));
    if (note) {
        ++m_melodyRecords;
        if (voiced) ++m_sungMelodyRecords;
        m_pitchSum += record.sampleScore;
        ++m_pairs;
        m_rmsSum += rms;
        m_rmsSq += rms * rms;
        m_velSum += note->velocity;
        m_velSq += static_cast<double>(note->velocity) * note->velocity;
        m_cross += rms * note->velocity;
    }
    m_board.Append(record);
    m_windowFrames = m_windowVoiced = 0;
    m_windowSquares = 0;
    Publish(false);
}

void Scorer::Finish() {
    if (m_serial == 0) return;
    if (m_window >= 0 && m_windowFrames > 0) {
        CloseWindow();
        ++m_window;
    }
    Publish(true);
}

void Scorer::Publish(bool final) {
    int pitch = m_melodyRecords > 0 ? static_cast<int>(std::lround(m_pitchSum / m_melodyRecords)) : 0;

    // Notes whose beat window has passed, or every note reached when the song is over.
    int timed = 0, beatSum = 0;
    for (const NoteState& n : m_notes) {
        if (!n.timed) continue;
        bool decided = n.onsetOffsetMs >= 0 || n.startMicros + kBeatWindowMicros < m_lastMicros || (final && n.startMicros <= m_lastMicros);
        if (!decided) continue;
        ++timed;
        beatSum += BeatScore(n.onsetOffsetMs);
    }
    int beat = timed > 0 ? (beatSum + timed / 2) / timed : 0;

    int emotion = 0;
    if (m_voicedRecords > 0) {
        double r = 0;
        double varRms = m_pairs * m_rmsSq - m_rmsSum * m_rmsSum;
        double varVel = m_pairs * m_velSq - m_velSum * m_velSum;
        if (varRms > 0 && varVel > 0) r = (m_pairs * m_cross - m_rmsSum * m_velSum) / std::sqrt(varRms * varVel);
        int measured = 0, lively = 0;
        for (const NoteState& n : m_notes) {
            if (n.frames < kSpreadFrames) continue;
            ++measured;
            double mean = n.sumCents / n.frames;
            double spread = std::sqrt(std::max(0.0, n.sumSquaredCents / n.frames - mean * mean));
            if (spread >= kLivelySpreadLow && spread <= kLivelySpreadHigh) ++lively;
        }
        double share = measured > 0 ? static_cast<double>(lively) / measured : 0;
        // Expression is judged on what was sung: a melody sung in part earns its share.
        double sung = m_melodyRecords > 0 ? static_cast<double>(m_sungMelodyRecords) / m_melodyRecords : 0;
        emotion = static_cast<int>(std::lround(std::clamp((25 * (r + 1) + 50 * share) * sung, 0.0, 100.0)));
    }
    m_board.SetScores(pitch, beat, emotion, m_voicedRecords, m_lastKey);
}

}  // namespace karvona
