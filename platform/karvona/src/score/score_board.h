// What the analysis publishes for the callers: the 24-byte score records of the song that
// plays, appended in order (a record is written, then the count is released, so a reader
// that saw the count sees the records below it whole), and the four scores so far. The
// array never moves; records below the count stay as they are until the next song.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace karvona {

struct ScoreRecord {
    int32_t songTime;       // lyric units, the window's start
    int32_t melodyNote;     // written key, -1 at a rest
    int32_t melodyVelocity; // 0 at a rest
    int32_t sungNote;       // written key; 0 unvoiced, voiced >= 1
    int32_t sampleScore;    // 0..100
    int32_t sungRms;        // 16-bit units
};
static_assert(sizeof(ScoreRecord) == 24);

struct ScoreSummary {
    int32_t pitch;
    int32_t beat;
    int32_t emotion;
    int32_t recordCount;
    int32_t voicedCount;
    int32_t finalKeyShift;
    int32_t weighted;
};
static_assert(sizeof(ScoreSummary) == 28);

class ScoreBoard {
public:
    static constexpr int kCapacity = 16384;   // 68 minutes of 250 ms records

    ScoreBoard() : m_records(std::make_unique<ScoreRecord[]>(kCapacity)) {}

    // Writer (the analysis, one at a time).
    void Clear() {
        m_count.store(0, std::memory_order_release);
        SetScores(0, 0, 0, 0, 0);
    }
    bool Append(const ScoreRecord& record) {
        int count = m_count.load(std::memory_order_relaxed);
        if (count >= kCapacity) return false;
        m_records[count] = record;
        m_count.store(count + 1, std::memory_order_release);
        return true;
    }
    void SetScores(int pitch, int beat, int emotion, int voiced, int keyShift) {
        m_pitch.store(pitch, std::memory_order_relaxed);
        m_beat.store(beat, std::memory_order_relaxed);
        m_emotion.store(emotion, std::memory_order_relaxed);
        m_voiced.store(voiced, std::memory_order_relaxed);
        m_keyShift.store(keyShift, std::memory_order_relaxed);
    }

    // Readers, from any thread.
    int Pitch() const { return m_pitch.load(std::memory_order_relaxed); }
    int Beat() const { return m_beat.load(std::memory_order_relaxed); }
    int Emotion() const { return m_emotion.load(std::memory_order_relaxed); }
    int Weighted() const { return WeightedOf(Pitch(), Beat(), Emotion()); }
    static int WeightedOf(int pitch, int beat, int emotion) { return (60 * pitch + 25 * beat + 15 * emotion + 50) / 100; }
    int Count() const { return m_count.load(std::memory_order_acquire); }
    const ScoreRecord* Records() const { return m_records.get(); }
    ScoreSummary Summary() const {
        return ScoreSummary{Pitch(), Beat(), Emotion(), Count(), m_voiced.load(std::memory_order_relaxed),
                            m_keyShift.load(std::memory_order_relaxed), Weighted()};
    }

private:
    std::unique_ptr<ScoreRecord[]> m_records;
    std::atomic<int> m_count{0};
    std::atomic<int> m_pitch{0}, m_beat{0}, m_emotion{0}, m_voiced{0}, m_keyShift{0};
};

}  // namespace karvona
