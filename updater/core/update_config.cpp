// Reading update.cfg.
#include "core/update_config.h"

#include <algorithm>

#include "core/file_names.h"
#include "core/text_lines.h"

namespace updater {
namespace {

// update.cfg holds three short lines; anything larger is not ours.
constexpr size_t kConfigByteCap = 64 * 1024;

}  // namespace

std::string StarredValue(std::string_view line) {
    size_t first = line.find('*');
    size_t last = line.rfind('*');
    // One star is both first and last, so it counts as no value. With more, inner stars stay:
    // "x*a*b*" gives "a*b".
    if (first == std::string_view::npos || last == first) return {};
    return std::string(line.substr(first + 1, last - first - 1));
}

std::optional<UpdateConfig> ReadUpdateConfig(const UpdaterPaths& paths) {
    std::optional<std::vector<std::string>> lines = ReadTextLines(paths.ConfigFile(), kConfigByteCap);
    if (!lines) return std::nullopt;
    // Padding to four lines keeps the indexes below valid for a short or empty file; further lines
    // are ignored.
    lines->resize(std::max<size_t>(lines->size(), 4));
    UpdateConfig config;
    config.listAddress = StarredValue((*lines)[0]);
    config.downloadPrefix = StarredValue((*lines)[1]);
    // A name that PlainFileName turns down becomes empty, which ClientProgramPath then treats as
    // no program.
    config.clientProgram = PlainFileName(StarredValue((*lines)[2])).value_or(std::string());
    config.advertAddress = StarredValue((*lines)[3]);
    return config;
}

std::optional<std::filesystem::path> ClientProgramPath(const UpdaterPaths& paths) {
    std::optional<UpdateConfig> config = ReadUpdateConfig(paths);
    // The empty name must stop here, since appending it to the root would give the folder itself.
    if (!config || config->clientProgram.empty()) return std::nullopt;
    return paths.Root() / config->clientProgram;
}

}  // namespace updater
