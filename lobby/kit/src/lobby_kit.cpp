/*
 * Applies the lobby's process-wide kit settings (profile, font, definition table, button factory)
 * and loads its definition file and pictures from paths that ProgramPath builds.
 */
#include "lobbykit/lobby_kit.h"

#include "lobbykit/lobby_skin_button.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_utilities.h"
#include "uikit/ui_definition.h"

namespace lobbykit {

// A family is kept on an exact match with this list; an empty name or another spelling yields
// kLobbyFontFamily.
std::wstring LobbyFontFamily(const std::wstring& requested) {
    static const wchar_t* const kFamilies[] = {L"微软雅黑", L"宋体", L"黑体", L"楷体", L"微軟正黑體"};
    for (const wchar_t* family : kFamilies) {
        if (requested == family) return requested;
    }
    return kLobbyFontFamily;
}

void InstallLobbyKit(UIDefinitionTable* definitions) {
    uikit::SetKitProfile(kLobbyKitProfile);
    uikit::SetApplicationFontName(kLobbyFontFamily);
    uikit::SetSkinPictureFolder(L"");
    uikit::SetUIDefinitionTable(definitions);
    SetSkinButtonFactory(&CLobbySkinButton::Make);
}

int LoadLobbyUIDefinition(UIDefinitionTable& definitions) {
    return LoadUIDefinitionFile(ProgramPath(kLobbyUIDefinitionFile), definitions);
}

int LoadLobbyImages() {
    return CImageResManager::GetInstance()->Load(ProgramPath(kLobbySkinPackage), ProgramPath(kLobbyImageListFile));
}

}  // namespace lobbykit
