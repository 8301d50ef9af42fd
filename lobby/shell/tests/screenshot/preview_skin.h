// The lobby's kit, templates and skin for the preview programs the screenshot tests run.
#pragma once

#include <string>

#include "dialog_templates.h"
#include "lobbykit/lobby_kit.h"
#include "lobbykit/tray_icon.h"
#include "uikit/image_res_manager.h"
#include "uikit/ui_definition.h"

// The definitions and pictures of the skin in the folder; false when either is missing.
inline bool LoadLobbyPreviewSkin(const std::wstring& folder, UIDefinitionTable& definitions) {
    lobbykit::InstallLobbyKit(&definitions);
    RegisterLobbyTrayMenus();
    lobby::RegisterLobbyTemplates();
    return LoadUIDefinitionFile(folder + L"/Data/UIXML/ChsMain.xml", definitions) == 1 &&
           CImageResManager::GetInstance()->Load(folder + L"/KarvoSkin.kvsk", folder + L"/Data/UIXML/ImageResMain.xml") == 1;
}
