// What the progress window shows while a file downloads: the bar, the megabytes done and in
// total, and the time left at the rate since the downloads began.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace updater {

struct DownloadFigures {
    int64_t recordSize = 0;      // bytes of the file being fetched
    int64_t finishedBytes = 0;   // bytes of the files already complete
    int64_t totalBytes = 0;      // bytes of every file in the queue
    int64_t rateBase = 0;        // bytes already on disk when the downloads began
    int64_t elapsedMs = 0;       // since the downloads began
};

struct ProgressDisplay {
    int barPos = 0;                          // 0..100
    std::wstring sizeText;                   // "(%sMB,共%sMB)"
    std::optional<std::wstring> timeText;    // none: the time text stays as it was
};

// The display for `left` bytes still to fetch of the current file.
ProgressDisplay ComputeProgress(int64_t left, const DownloadFigures& figures);

// Megabytes (bytes / 1048576) printed with "%f" and cut after the first decimal.
std::wstring MegabyteText(int64_t bytes);

// "正在下载 " and the file's name.
std::wstring DownloadingText(std::string_view ansiName);
// "%d / %d": the file's position from 1 and the number of files.
std::wstring FilePositionText(size_t position, size_t count);

}  // namespace updater
