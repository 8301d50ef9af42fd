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

int RankGrade(int score) {
    if (score >= 90) return 1;
    if (score >= 80) return 2;
    if (score >= 70) return 3;
    if (score >= 60) return 4;
    return 0;
}
