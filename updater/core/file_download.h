// Fetching one file of the download queue into its category folder, resuming a partial file.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "core/download_record.h"
#include "core/updater_folder.h"

namespace updater {

// A file download's connect time-out and attempts.
inline constexpr long kFileConnectTimeoutMs = 5000;
inline constexpr int kFileConnectAttempts = 3;

enum class DownloadOutcome {
    Complete,   // the file is whole, recorded as fetched and marked finished
    Failed,     // no file: bad name or category, network, status, cut reply; a partial file stays
    NoConfig,   // update.cfg cannot be read
    Stopped,    // the record's active flag was cleared or the updater is ending; nothing recorded
};

// Fetches the record's file. A resume answered with anything but the rest of the file (the
// whole file from a service that ignores the offset, or another length) starts over from
// the first byte. showProgress gets the bytes still to fetch after each piece.
DownloadOutcome DownloadFile(const UpdaterPaths& paths, DownloadRecord& record, const std::atomic<bool>& ending,
                             const std::function<void(int64_t left)>& showProgress);

}  // namespace updater
