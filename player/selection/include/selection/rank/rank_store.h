// The source of the rank lists: the scored songs sung on this computer. Each one leaves a
// score detail file in "Data/Score/" and a row in "Data/RankList.xml" (rewritten whole);
// the newest 500 stay, older ones go with their files. The rows are kept by total score,
// highest first, and a singer's total points are the sum of the singer's totals.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "selection/rank/rank_records.h"

namespace player {
struct ScoreResult;
}

class RankStore {
public:
    static constexpr std::size_t kKeptPerformances = 500;
    // A score detail file holds fewer records than this (its reader's limit).
    static constexpr int kDetailRecordLimit = 10000;
    static constexpr int kRecordBytes = 24;
    static constexpr int kSummaryBytes = 28;

    // The folder the store lives under (the program folder).
    explicit RankStore(std::wstring programFolder);

    // Fills the process-wide rank record list and total points map from the list file;
    // a missing or damaged file leaves them empty.
    void Load();
    // Keeps a scored song sung by the member: its detail file, its row, the totals, the
    // list file. False when the detail file could not be written (nothing is kept then).
    bool Keep(const player::ScoreResult& result, const std::wstring& userId);

    // The detail file's path of a row; empty unless its name is a plain file name.
    std::wstring DetailPath(const RankRecord& record) const;
    std::wstring ListPath() const;
    std::wstring ScoreFolder() const;

    // The bytes of a score detail file: nine text lines, the summary, the header (count,
    // highest note, lowest note) and the records as the engine delivered them.
    static std::string DetailFileBytes(const std::vector<std::wstring>& lines, const void* summary, int recordCount,
                                       const void* records, int highNote, int lowNote);

private:
    bool Save() const;
    static void RebuildTotals();

    std::wstring m_folder;
    std::uint64_t m_sequence = 0;   // the last kept performance's number
};
