// Writing and working off delete.list.
#include "core/delete_list.h"

#include <unistd.h>

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/text_lines.h"

namespace updater {

bool AddToDeleteList(const UpdaterPaths& paths, const std::filesystem::path& program) {
    return AppendToFile(paths.DeleteList(), program.string() + "\r\n");
}

// Each path gets one attempt: the list is removed even when some files could not be deleted.
void ApplyDeleteList(const UpdaterPaths& paths) {
    std::optional<std::vector<std::string>> lines = ReadTextLines(paths.DeleteList());
    if (!lines) return;
    // The result is ignored, so one file that cannot be deleted does not hold up the others.
    for (const std::string& line : *lines)
        if (!line.empty()) ::unlink(line.c_str());
    std::error_code error;
    std::filesystem::remove(paths.DeleteList(), error);
}

}  // namespace updater
