// The score detail file: a stored song's scores as the rank lists show them. Nine text
// lines (ANSI code page, each up to its LF), the 28-byte summary, a 12-byte header (record
// count, highest note, lowest note) and the records. Nothing in the suite writes one; the
// reader defines the format.
#pragma once

#include <string>
#include <vector>

#include "singing/score_records.h"

// The texts of a detail file: eight texts and two numbers. Texts 1 to 5 and 7 come from
// lines 1 to 6, number 2 from line 7, number 1 from line 8, text 8 from line 9; text 6 is
// never filled.
struct ScoreDetail {
    std::wstring texts[8];
    int numbers[2] = {0, 0};
};

struct ScoreDetailHeader {
    int count = 0;
    int highestNote = 0;
    int lowestNote = 100;
};

// Each line is read to its LF; bytes past this many are skipped up to it.
inline constexpr std::size_t kScoreDetailLineCap = 4096;
// Counts from 1 to this less one carry records; any other count means none.
inline constexpr int kScoreDetailRecordLimit = 10000;

// Reads the file at path ('\\' or '/' between its parts) into the outputs, which keep
// their values for whatever the file does not hold: nothing is read from a missing file
// or from anything but a regular file, a file ending early stops the reading there (a
// field cut in half keeps its old value, records cut off stay zero), a count outside 1 to
// 9999 reads no records, and a line that is not text of the code page stays empty. False
// when the file could not be opened.
bool ReadScoreDetailFile(const std::wstring& path, std::vector<ScoreRecord>& records, ScoreDetail& detail,
                         ScoreDetailHeader& header, ScoreSummary& summary);
