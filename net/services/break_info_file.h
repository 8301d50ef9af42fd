// The upload resume file: one "V_MusicList" row per interrupted upload under the root
// "NewDataSet", naming the upload id, the local file and the next block to send. Each
// change lands in a temporary file first and is renamed over the old one, so a crash
// mid-write leaves the previous file whole. A file that cannot be read counts as empty,
// and so does a malformed one (a row anywhere but directly under the root).
#pragma once

#include <cstdint>
#include <string>

struct BreakInfo {
    int32_t uploadID = 0;
    int32_t blockseq = 0;    // the next block to send, counted from 1
    std::string filename;    // the local file's path, stored without conversion
};

// These work on the file alone; the upload service serialises them with its lock.

// Replaces every row of the record's upload id by the record. 0, or -1 when no path
// is set or the file could not be saved.
int WriteBreakInfoRow(const std::string& path, const BreakInfo& record);

// Removes every row of the upload id; nothing happens without path or file.
void DeleteBreakInfoRows(const std::string& path, int uploadId);

// Fills blockseq and filename from the first row of record.uploadID. 1 found, 0 no
// such row (or an unreadable file), -1 no path, upload id 0 or no file.
int ReadBreakInfoRow(const std::string& path, BreakInfo& record);
