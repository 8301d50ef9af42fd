// What the analysis publishes for the callers: the 24-byte score records of the song that
// plays, appended in order (a record is written, then the count is released, so a reader
// that saw the count sees the records below it whole), and the four scores so far.
// Callers borrow the records on their own threads (the live curve, the score window of
// the song just sung while the next one starts), so each song's records go to the other
// of two arrays: what a reader was handed stays as it was while the next song is scored,
// and is written over only when the song after that starts.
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

    ScoreBoard() {
        for (auto& records : m_records) records = std::make_unique<ScoreRecord[]>(kCapacity);
    }

    // Writer (the analysis, one at a time).
    // A new song: its records start from nothing in the other array.
    void Clear() {
        m_published.store(Pack(Generation(m_published.load(std::memory_order_relaxed)) + 1, 0), std::memory_order_release);
        SetScores(0, 0, 0, 0, 0);
    }
    bool Append(const ScoreRecord& record) {
        uint64_t word = m_published.load(std::memory_order_relaxed);
        int count = CountOf(word);
        if (count >= kCapacity) return false;
        m_records[Generation(word) % 2][count] = record;
        m_published.store(Pack(Generation(word), count + 1), std::memory_order_release);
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
    int Count() const { return CountOf(m_published.load(std::memory_order_acquire)); }
    // The song's records and how many of them are written, read together.
    const ScoreRecord* Records(int& count) const {
        uint64_t word = m_published.load(std::memory_order_acquire);
        count = CountOf(word);
        return m_records[Generation(word) % 2].get();
    }
    ScoreSummary Summary() const {
        return ScoreSummary{Pitch(), Beat(), Emotion(), Count(), m_voiced.load(std::memory_order_relaxed),
                            m_keyShift.load(std::memory_order_relaxed), Weighted()};
    }

private:
    // The song's generation (which array) and its record count, in one word.
    static uint64_t Pack(uint32_t generation, int count) { return (static_cast<uint64_t>(generation) << 32) | static_cast<uint32_t>(count); }
    static uint32_t Generation(uint64_t word) { return static_cast<uint32_t>(word >> 32); }
    static int CountOf(uint64_t word) { return static_cast<int>(static_cast<uint32_t>(word)); }

    std::unique_ptr<ScoreRecord[]> m_records[2];
    std::atomic<uint64_t> m_published{0};
    std::atomic<int> m_pitch{0}, m_beat{0}, m_emotion{0}, m_voiced{0}, m_keyShift{0};
};

}  // namespace karvona
