/*
 * Holds the performances and singer totals that the rank pages and RankStore share; asking for an
 * unknown singer's totals adds an entry.
 */
#include "selection/rank/rank_records.h"

std::vector<RankRecord>& RankRecordList() {
    static std::vector<RankRecord> records;
    return records;
}

std::map<std::wstring, TotalPointsRecord>& TotalPointsMap() {
    static std::map<std::wstring, TotalPointsRecord> totals;
    return totals;
}

TotalPointsRecord& TotalPointsOf(const std::wstring& singerName) {
    TotalPointsRecord& record = TotalPointsMap()[singerName];
    record.singerName = singerName;
    return record;
}

