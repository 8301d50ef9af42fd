// The two process-wide stores the rank lists read: the scored performances in the order
// they are shown, and the singers' total points by singer name. RankStore fills both.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One scored performance.
struct RankRecord {
    // 1 when it was kept (not shown), 3 the row text (the song name), 4 the singer name,
    // 7 the score detail file's name inside the score folder; the others are not read.
    std::array<std::wstring, 8> texts;
    std::int32_t column3 = 0;   // the pitch score
    std::int32_t column2 = 0;   // the total score
    std::array<std::int32_t, 7> summary{};   // the engine's score summary; the seventh is the total
    std::int32_t spare = 0;

    const std::wstring& RowText() const { return texts[2]; }
    const std::wstring& SingerName() const { return texts[3]; }
    const std::wstring& DetailFile() const { return texts[6]; }
    std::int32_t TotalScore() const { return summary[6]; }
};

// One ranked singer.
struct TotalPointsRecord {
    std::wstring singerName;
    std::int32_t rank = 0;   // written by the total points list as it draws the singer's row
    std::int32_t spare1 = 0;
    std::int32_t points = 0;
    std::int32_t spare2 = 0;
};

std::vector<RankRecord>& RankRecordList();
std::map<std::wstring, TotalPointsRecord>& TotalPointsMap();
// The singer's record; a name not present gets an empty one.
TotalPointsRecord& TotalPointsOf(const std::wstring& singerName);
