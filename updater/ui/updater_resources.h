// The updater's pictures and page, built into the program under the resource ids its
// windows ask for.
#pragma once

#include <cstddef>
#include <span>

namespace updater {

constexpr int kIconResource = 128;          // PNG, the program's icon
constexpr int kInstallBandResource = 135;   // PNG, 360 x 100, the prompt's band while installing
constexpr int kUpdateButtonResource = 138;  // PNG, four 106 x 35 slices, white is transparent
constexpr int kPromptPageResource = 140;    // HTML, the prompt's page
constexpr int kPromptBandResource = 141;    // PNG, 360 x 100, the prompt's band while asking

// The bytes of a resource; empty when there is none of that id.
std::span<const unsigned char> FindUpdaterResource(int id);

}  // namespace updater
