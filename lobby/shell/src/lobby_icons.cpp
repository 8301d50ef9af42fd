#include "lobby_icons.h"

#include <map>
#include <memory>
#include <string>

#include "lobbykit/lobby_kit.h"
#include "uikit/kit_utilities.h"
#include "uikit/skin_package_reader.h"

namespace lobby {
namespace {

// An icon picture is small; a larger entry is not one of ours.
constexpr std::size_t kIconCap = 256 * 1024;

const char* EntryOf(UINT id) {
    switch (id) {
    case IDR_MAINFRAME:
    case IDI_TRAY_SIGNED_OUT: return "lobby_icon.png";
    case IDI_TRAY_SIGNED_IN: return "lobby_icon_signed_in.png";
    default: return nullptr;
    }
}

}  // namespace

HICON LoadLobbyIcon(UINT id) {
    static std::map<UINT, HICON> icons;   // the UI thread's; icons live as long as the process
    const auto known = icons.find(id);
    if (known != icons.end()) return known->second;
    const char* entry = EntryOf(id);
    HICON icon = nullptr;
    SkinPackageReader package;
    if (entry != nullptr && package.Open(ProgramPath(lobbykit::kLobbySkinPackage))) {
        auto bytes = std::make_unique<char[]>(kIconCap);
        const unsigned length = package.ReadEntry(bytes.get(), kIconCap, entry);
        if (length > 0) icon = kvwin::LoadIconData(bytes.get(), length);
    }
    icons[id] = icon;
    return icon;
}

}  // namespace lobby
