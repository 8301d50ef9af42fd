// Arbitrary version list replies, split at an arbitrary place, must never crash the framing
// or the line parser, and whatever they accept must be safe to use as a file name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/list_framing.h"
#include "core/text_lines.h"
#include "core/version_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view reply(reinterpret_cast<const char*>(data), size);
    size_t split = size == 0 ? 0 : data[0] % (size + 1);
    updater::VersionListFrame frame;
    std::string list(frame.Feed(reply.substr(0, split)));
    list += frame.Feed(reply.substr(split));
    if (list.size() > frame.Length() || frame.Length() > updater::kVersionListByteCap) std::abort();

    // The lines of the reply itself too, so the parser sees inputs the framing would refuse.
    for (std::string_view text : {std::string_view(list), reply}) {
        for (const std::string& line : updater::SplitLines(text)) {
            std::optional<updater::ComponentLine> component = updater::ParseComponentLine(line);
            if (!component) continue;
            if (component->fileName.empty() || component->fileName == "." || component->fileName == ".." ||
                component->fileName.find('/') != std::string::npos || component->name.size() > updater::kRecordNameBytes ||
                component->size < 0 || component->version < 0)
                std::abort();
        }
    }
    return 0;
}
