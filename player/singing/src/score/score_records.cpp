/*
 * Decodes packed little-endian score data into ScoreRecord and ScoreSummary values and maps a
 * score to a grade number. CopyScoreRecords decodes a whole block at once, while ScoreRecordView
 * keeps the caller's pointer and decodes one record per At call. Null or empty input gives an
 * empty result instead of an error.
 */
#include "singing/score_records.h"

std::int32_t ReadLe32(const unsigned char* bytes) {
    // The bytes are widened to unsigned before the shifts, so a top byte of 0x80 or more sets the
    // sign bit cleanly: FE FF FF FF reads as -2.
    const std::uint32_t value = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
                                std::uint32_t(bytes[3]) << 24;
    return static_cast<std::int32_t>(value);
}

ScoreRecord DecodeScoreRecord(const unsigned char* bytes) {
    ScoreRecord record;
    record.time = ReadLe32(bytes);
    record.melodyNote = ReadLe32(bytes + 4);
    record.melodyVolume = ReadLe32(bytes + 8);
    record.sungNote = ReadLe32(bytes + 12);
    record.sampleScore = ReadLe32(bytes + 16);
    record.sungVolume = ReadLe32(bytes + 20);
    return record;
}

ScoreSummary DecodeScoreSummary(const void* bytes) {
    ScoreSummary summary;
    if (bytes == nullptr) return summary;
    const auto* at = static_cast<const unsigned char*>(bytes);
    // Reads 28 bytes, so a non-null summary must be at least that long.
    for (int i = 0; i < 7; ++i) summary.values[i] = ReadLe32(at + 4 * i);
    return summary;
}

std::vector<ScoreRecord> CopyScoreRecords(const void* records, int count) {
    std::vector<ScoreRecord> copy;
    if (records == nullptr || count < 1) return copy;
    const auto* bytes = static_cast<const unsigned char*>(records);
    copy.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) copy.push_back(DecodeScoreRecord(bytes + kScoreRecordBytes * std::size_t(i)));
    return copy;
}

// Nothing is copied: the caller's buffer must outlive the view.
ScoreRecordView ScoreRecordView::Borrow(const void* records, int count) {
    ScoreRecordView view;
    if (records == nullptr || count < 1) return view;
    view.m_bytes = static_cast<const unsigned char*>(records);
    view.m_count = count;
    return view;
}

ScoreRecord ScoreRecordView::At(int index) const {
    if (index < 0 || index >= m_count) return {};
    return DecodeScoreRecord(m_bytes + kScoreRecordBytes * std::size_t(index));
}

int ScoreToGrade(int score) {
    if (score >= 90) return 1;
    if (score >= 80) return 2;
    if (score >= 70) return 3;
    if (score >= 60) return 4;
    return 0;
}
