// Progress figures and their texts.
#include "core/progress_text.h"

#include <cstdio>

#include "core/file_names.h"

namespace updater {

// The figure is cut, not rounded: 2080768 bytes print as "1.984375" and become "1.9".
std::wstring MegabyteText(int64_t bytes) {
    char printed[64];
    std::snprintf(printed, sizeof printed, "%f", static_cast<double>(bytes) / 1048576.0);
    std::string text = printed;
    size_t point = text.find('.');
    if (point != std::string::npos && point + 2 < text.size()) text.resize(point + 2);
    return std::wstring(text.begin(), text.end());
}

ProgressDisplay ComputeProgress(int64_t left, const DownloadFigures& figures) {
    ProgressDisplay display;
    // A record of size 0 has nothing left to show; it must not divide by zero.
    int64_t percentLeft = figures.recordSize > 0 ? left * 100 / figures.recordSize : 0;
    display.barPos = percentLeft == 0 ? 0 : static_cast<int>(100 - percentLeft);

    // Files already complete plus the fetched part of this one: with a record of 300 bytes, 500
    // finished and 100 left, 700 are done.
    int64_t done = figures.recordSize + figures.finishedBytes - left;
    display.sizeText = L"(" + MegabyteText(done) + L"MB,共" + MegabyteText(figures.totalBytes) + L"MB)";

    if (figures.elapsedMs <= 0) return display;
    // Bytes on disk before the downloads began are taken off, so a resumed part does not inflate
    // the rate. The division is in whole bytes per millisecond: 5000000 bytes in 2000 ms give
    // 2500, then 2500000 per second.
    int64_t rate = (done - figures.rateBase) / figures.elapsedMs * 1000;   // bytes per second
    // Below one byte per millisecond the rate is 0; returning here avoids dividing by it and
    // leaves timeText unset.
    if (rate <= 0) return display;
    int64_t seconds = (figures.totalBytes - done) / rate;
    wchar_t text[64];
    // 125 seconds show as 2 minutes and 5 seconds.
    if (seconds >= 60)
        std::swprintf(text, 64, L"剩余:%d分%d秒", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
    else
        std::swprintf(text, 64, L"剩余:%d秒", static_cast<int>(seconds));
    display.timeText = text;
    return display;
}

std::wstring DownloadingText(std::string_view ansiName) { return L"正在下载 " + AnsiToDisplay(ansiName); }

std::wstring FilePositionText(size_t position, size_t count) {
    return std::to_wstring(position) + L" / " + std::to_wstring(count);
}

}  // namespace updater
