// Reading and rewriting version_check.list.
#include "core/version_record.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/file_names.h"
#include "core/text_lines.h"
#include "core/version_list.h"

namespace updater {
namespace {

// The comparison and the downloads write records from different threads, one after the other.
std::mutex g_recordLock;

// A line without a comma is returned whole, so callers check for the comma themselves.
std::string_view RecordName(std::string_view line) { return line.substr(0, line.find(',')); }

}  // namespace

int CheckVersionRecord(const UpdaterPaths& paths, std::string_view name, int32_t version) {
    std::lock_guard<std::mutex> hold(g_recordLock);
    std::optional<std::vector<std::string>> lines = ReadTextLines(paths.VersionCheckList());
    if (!lines) return kCompareNewComponent;
    // The loop does not stop at a match, so a later line of the same name overrides an earlier
    // one.
    int result = kCompareNewComponent;
    for (const std::string& text : *lines) {
        std::string_view line = text;
        size_t first = line.find(',');
        size_t last = line.rfind(',');
        if (first == std::string_view::npos || !NamesEqualIgnoringCase(RecordName(line), name)) continue;
        // With "ui_main.exe,104,1" recorded, version 105 is 1 ahead and gives 1, version 107 is 3
        // ahead and gives 3, and version 104 gives 0 because state 1 is neither "0" nor "2". A
        // line with a single comma has no version field and counts as version 0.
        int64_t recorded = first < last ? LeadingNumber(line.substr(first + 1, last - first - 1)) : 0;
        std::string_view state = line.substr(last + 1);
        int64_t ahead = int64_t{version} - recorded;
        if (ahead < 1) result = state == "0" ? kCompareResumeDue : state == "2" ? kCompareResumeClientsClosed : kCompareCurrent;
        else if (ahead <= 2) result = static_cast<int>(ahead);
        else result = kCompareNewComponent;
    }
    return result;
}

bool WriteVersionRecord(const UpdaterPaths& paths, std::string_view name, std::string_view versionText, int state) {
    // Held from reading to replacing; otherwise a record written by another thread in between
    // would be lost.
    std::lock_guard<std::mutex> hold(g_recordLock);
    std::string newLine = std::string(name) + "," + std::string(versionText) + "," + std::to_string(state);
    std::optional<std::vector<std::string>> lines = ReadTextLines(paths.VersionCheckList());
    std::string text;
    bool replaced = false;
    if (lines) {
        // Lines of other components are kept in their order. If the name occurs more than once,
        // every one of its lines becomes the new line, so they cannot disagree afterwards.
        for (const std::string& line : *lines) {
            bool same = line.find(',') != std::string::npos && NamesEqualIgnoringCase(RecordName(line), name);
            text += same ? newLine : line;
            text += "\r\n";
            replaced = replaced || same;
        }
    }
    if (!replaced) text += newLine + "\r\n";
    return ReplaceFileAtomically(paths.VersionCheckList(), paths.TempVersionList(), text);
}

bool MarkProgramDueAgain(const UpdaterPaths& paths, std::string_view programFileName) {
    std::lock_guard<std::mutex> hold(g_recordLock);
    std::optional<std::vector<std::string>> lines = ReadTextLines(paths.VersionCheckList());
    if (!lines) return false;
    std::string text;
    bool changed = false;
    // Only the text after the last comma changes: "ui_setup.exe,105,1" becomes
    // "ui_setup.exe,105,2", for which CheckVersionRecord gives 5 at the same version. A line needs
    // two commas to qualify, so that name and version both survive.
    for (const std::string& line : *lines) {
        size_t last = line.rfind(',');
        // Downloads are stored under the plain file name of their component's name.
        bool ours = last != std::string::npos && line.find(',') < last &&
                    PlainFileName(RecordName(line)) == std::optional<std::string>(programFileName);
        text += ours ? line.substr(0, last + 1) + std::to_string(kRecordDueClientsClosed) : line;
        text += "\r\n";
        changed = changed || ours;
    }
    // Without a matching line the file is not rewritten.
    return changed && ReplaceFileAtomically(paths.VersionCheckList(), paths.TempVersionList(), text);
}

}  // namespace updater
