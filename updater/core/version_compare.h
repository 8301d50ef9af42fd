// Deciding per component of the version list whether to fetch it, and what to do when
// nothing is to be fetched.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/client_notice.h"
#include "core/updater_folder.h"
#include "core/version_list.h"

namespace updater {

// 0 when the installed version (ini/<prefix>.ini, prefix = the name up to its first '_') is
// current, else how many versions the list is ahead (3 when the file is missing).
int CheckComponentIni(const UpdaterPaths& paths, std::string_view name, int32_t version);

// 0..5: 0 current or already fetched; 1, 2 that many versions ahead of the record; 3 new or
// further ahead; 4, 5 an unfinished download recorded with state 0 or 2. For 3 and 5 the
// clients are told to close while fewer than two windows have been counted.
int CompareComponentVersion(const UpdaterPaths& paths, ClientNotifier& notifier, const ComponentLine& component);

enum class CompareOutcome {
    LoadQueue,   // update.list holds the components to fetch
    Prompt,      // nothing to fetch, but set-up programs of an earlier run wait (clients told)
    Finish,      // nothing to fetch or install; the updater ends
};

// Works through all.list: writes update.list and the records, deletes outdated local files,
// then deletes all.list. With nothing to fetch, clears or keeps the set-up folders as the
// outcome says.
CompareOutcome CompareVersionList(const UpdaterPaths& paths, ClientNotifier& notifier);

}  // namespace updater
