// The version comparison over all.list.
#include "core/version_compare.h"

#include <unistd.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/file_names.h"
#include "core/setup_folders.h"
#include "core/text_lines.h"
#include "core/version_record.h"

namespace updater {
namespace {

// update.list shorter than this holds no component line.
constexpr uintmax_t kUpdateListMinBytes = 7;

// Takes the number between the first ':' and the last '#' of the first line that has a '#'.
// "ver:105#x" gives 105 and "12#" gives 12, while "5#a:b", with its colon behind the '#', gives 0.
// An unreadable file gives none, which the caller must keep apart from version 0.
std::optional<int64_t> InstalledVersion(const std::filesystem::path& iniFile) {
    std::optional<std::vector<std::string>> lines = ReadTextLines(iniFile);
    if (!lines) return std::nullopt;
    for (const std::string& text : *lines) {
        std::string_view line = text;
        size_t hash = line.rfind('#');
        if (hash == std::string_view::npos) continue;
        size_t colon = line.find(':');
        size_t start = colon == std::string_view::npos ? 0 : colon + 1;
        return start < hash ? LeadingNumber(line.substr(start, hash - start)) : 0;
    }
    return 0;
}

}  // namespace

int CheckComponentIni(const UpdaterPaths& paths, std::string_view name, int32_t version) {
    // "ui_main.exe" is looked up in "ui.ini". A name without '_' is used whole.
    std::optional<std::string> iniName = PlainFileName(std::string(name.substr(0, name.find('_'))) + ".ini");
    if (!iniName) return kCompareNewComponent;
    std::optional<int64_t> installed = InstalledVersion(paths.IniFolder() / *iniName);
    if (!installed) return kCompareNewComponent;
    // Computed in 64 bits: an installed value can be as low as -2147483647, and 999999999 minus
    // that no longer fits an int, so the result is capped below.
    int64_t ahead = int64_t{version} - *installed;
    if (ahead <= 0) return 0;
    return static_cast<int>(std::min<int64_t>(ahead, std::numeric_limits<int>::max()));
}

int CompareComponentVersion(const UpdaterPaths& paths, ClientNotifier& notifier, const ComponentLine& component) {
    // The ini file only decides whether the component is current. Once it is behind, the result
    // comes from version_check.list alone.
    if (CheckComponentIni(paths, component.name, component.version) < 1) return kCompareCurrent;
    int result = CheckVersionRecord(paths, component.name, component.version);
    if ((result == kCompareNewComponent || result == kCompareResumeClientsClosed) && notifier.NotifiedCount() < 2)
        notifier.NotifyClientsToClose(paths.ClientWindowList());
    return result;
}

CompareOutcome CompareVersionList(const UpdaterPaths& paths, ClientNotifier& notifier) {
    std::optional<std::vector<std::string>> lines = ReadTextLines(paths.AllList());
    std::string updateList;
    // An unreadable all.list counts as an empty one, so the run goes on to the set-up folders.
    for (const std::string& line : lines.value_or(std::vector<std::string>())) {
        std::optional<ComponentLine> component = ParseComponentLine(line);
        if (!component) continue;
        int result = CompareComponentVersion(paths, notifier, *component);
        if (result == kCompareCurrent) continue;
        updateList += component->line + "\r\n";
        if (result == kCompareResumeDue || result == kCompareResumeClientsClosed) continue;   // the partial file resumes
        // The state is recorded before any download, so a later run finds 0 or 2 for this version
        // and resumes. Results 1 and 2 store 0, result 3 stores 2.
        WriteVersionRecord(paths, component->name, component->versionText,
                           result == kCompareNewComponent ? kRecordDueClientsClosed : kRecordDownloadDue);
        // A file of this name belongs to another version and must not be resumed as part of the
        // new one.
        if (std::optional<std::string_view> folder = FolderOfCategory(component->category))
            ::unlink((paths.Root() / *folder / component->fileName).c_str());
    }
    std::error_code error;
    std::filesystem::remove(paths.AllList(), error);

    if (updateList.size() >= kUpdateListMinBytes && WriteWholeFile(paths.UpdateList(), updateList))
        return CompareOutcome::LoadQueue;
    std::filesystem::remove(paths.UpdateList(), error);

    CreateSetupFolders(paths);
    if (RemoveEmptySetupFolders(paths)) return CompareOutcome::Finish;
    // Makes the folders again that the call above may have removed, before the programs are
    // counted.
    CreateSetupFolders(paths);
    SetupCounts counts{};
    if (CountSetupPrograms(paths, counts) > 0) {
        notifier.NotifyClientsToClose(paths.ClientWindowList());
        return CompareOutcome::Prompt;
    }
    // Something is left in the folders but no set-up program to offer, so the whole trees go.
    for (size_t folder = 0; folder < kCategoryFolders.size(); ++folder) DeleteFolderTree(paths.SetupFolder(folder));
    return CompareOutcome::Finish;
}

}  // namespace updater
