// The download queue: one DownloadRecord per file to fetch, loaded from update.list and
// saved as uping.list in its fixed 100-byte little-endian layout.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/updater_folder.h"

namespace updater {

inline constexpr size_t kDownloadRecordBytes = 100;

struct DownloadRecord {
    std::string name;       // ANSI, at most 51 bytes
    std::string fileName;   // the name as a UTF-8 plain file name
    int32_t size = 0;       // bytes
    std::string version;    // at most 19 bytes
    std::string category;   // at most 15 bytes
    // The window thread clears active to stop the record's download; the download thread
    // reads it per chunk and sets finished.
    std::atomic<int32_t> active{0};
    std::atomic<int32_t> finished{0};

    // The record's 100 bytes: name[52], size, version[20], category[16], active, finished.
    std::string Serialize() const;
};

struct DownloadQueue {
    // Shared with the download thread, which may still hold its record after the queue goes.
    std::vector<std::shared_ptr<DownloadRecord>> records;
    int64_t totalBytes = 0;
};

// Reads update.list up to its first line shorter than 3 characters, skipping lines that do
// not parse, then deletes it. An empty queue when the file cannot be read.
DownloadQueue LoadUpdateQueue(const UpdaterPaths& paths);

// Writes the whole queue to uping.list.
bool SaveQueueFile(const UpdaterPaths& paths, const DownloadQueue& queue);

}  // namespace updater
