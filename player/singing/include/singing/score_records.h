// The engine's score data as the score windows, the pitch curve and the score panel read
// it: samples of 24 bytes and a summary of 28, six and seven little-endian int32 each,
// and the grade a total earns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr std::size_t kScoreRecordBytes = 24;
inline constexpr std::size_t kScoreSummaryBytes = 28;

struct ScoreRecord {
    std::int32_t time = 0;           // song time in lyric units (ms x 1024)
    std::int32_t melodyNote = 0;     // -1: the melody has no note here
    std::int32_t melodyVolume = 0;
    std::int32_t sungNote = 0;       // 0: no voice found
    std::int32_t sampleScore = 0;    // carried unread
    std::int32_t sungVolume = 0;
};

struct ScoreSummary {
    std::int32_t values[7] = {};     // the seventh is the song's total; the rest are carried
    std::int32_t Total() const { return values[6]; }
};

// A little-endian int32 from its four bytes.
std::int32_t ReadLe32(const unsigned char* bytes);

// One record from its 24 bytes.
ScoreRecord DecodeScoreRecord(const unsigned char* bytes);
// The summary from its 28 bytes; null gives zeros.
ScoreSummary DecodeScoreSummary(const void* bytes);

// Copies the engine's array: a null array or a count below 1 is no records.
std::vector<ScoreRecord> CopyScoreRecords(const void* records, int count);

// Records the engine lends (read in place while it scores on) or a copy of them.
class ScoreRecordView {
public:
    ScoreRecordView() = default;
    // Borrows count records at records; null or a count below 1 is empty.
    static ScoreRecordView Borrow(const void* records, int count);

    int Count() const { return m_count; }
    ScoreRecord At(int index) const;

private:
    const unsigned char* m_bytes = nullptr;
    int m_count = 0;
};

// 1 for 90 and above, 2 for 80, 3 for 70, 4 for 60, else 0: which grade pictures show.
int ScoreToGrade(int score);
