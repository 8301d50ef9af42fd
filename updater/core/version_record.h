// version_check.list: what was decided and fetched per component, one "name,version,state"
// line each. It is the updater's only memory between runs, so it is always replaced whole.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/updater_folder.h"

namespace updater {

// States of a record line.
constexpr int kRecordDownloadDue = 0;           // due, one or two versions ahead
constexpr int kRecordDownloaded = 1;            // the file was fetched completely
constexpr int kRecordDueClientsClosed = 2;      // due, and the clients were told to close

// Comparison results of a component (see CompareComponentVersion).
constexpr int kCompareCurrent = 0;
constexpr int kCompareNewComponent = 3;
constexpr int kCompareResumeDue = 4;
constexpr int kCompareResumeClientsClosed = 5;

// 0..5 from the last line of the component's name (letter case ignored): 4 or 5 when a
// download recorded for this version with state 0 or 2 has not finished, 0 when it has, 1 or
// 2 when the version is that much ahead of the record, 3 when further ahead, when the
// component has no line, or when the file cannot be read.
int CheckVersionRecord(const UpdaterPaths& paths, std::string_view name, int32_t version);

// Records "name,version,state", replacing the component's lines (letter case ignored) or
// adding one. The new file is written beside the old and renamed over it.
bool WriteVersionRecord(const UpdaterPaths& paths, std::string_view name, std::string_view versionText, int state);

// A fetched program that will not be started: the lines of its component (the component
// whose name is the program's file name) become due with the clients told to close, so the
// next start fetches it again. False when nothing was changed.
bool MarkProgramDueAgain(const UpdaterPaths& paths, std::string_view programFileName);

}  // namespace updater
