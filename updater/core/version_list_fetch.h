// Fetching the version list into all.list.
#pragma once

#include <atomic>

#include "core/updater_folder.h"

namespace updater {

// The list request's connect time-out and attempts.
inline constexpr long kListConnectTimeoutMs = 90000;
inline constexpr int kListConnectAttempts = 30;

enum class ListFetchResult {
    Ready,       // all.list holds the whole list
    NoConfig,    // update.cfg cannot be read; nothing was fetched
    Failed,      // no list (network, HTTP error status, bad framing, cut reply); all.list is gone
    Cancelled,   // the cancel flag ended it; all.list is gone
};

// Reads the list address from update.cfg and stores the framed list in all.list.
ListFetchResult FetchVersionList(const UpdaterPaths& paths, const std::atomic<bool>& cancel);

}  // namespace updater
