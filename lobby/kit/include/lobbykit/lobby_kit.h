// The lobby's profile of the shared UI kit: its numbers of the kit's messages and of its own
// window messages, coordinates used as written (no design scale), texts at alpha 254, the
// buttons' 18-pixel font and sliders' thumbs at their natural size; and its start-up of the
// kit (UI definition, picture store).
#pragma once

#include <string>

#include "kvwin/types.h"
#include "uikit/kit_context.h"

class UIDefinitionTable;

namespace lobbykit {

inline constexpr UINT UM_LIST_ADD_ITEM = 5128;        // wParam row, lParam const wchar_t* text
inline constexpr UINT UM_LOBBY_TRAY_NOTIFY = 5131;    // wParam icon id, lParam mouse message
inline constexpr UINT UM_LIST_SELECTED = 5132;        // to the list's parent: wParam owner id, lParam row
inline constexpr UINT UM_PAINT_PARENT_BACKGROUND = 5134;
inline constexpr UINT UM_RELOAD_BACKGROUND = 5136;
inline constexpr UINT UM_REBUILD_UI = 5137;
inline constexpr UINT UM_REDRAW_ALL = 5138;
inline constexpr UINT UM_LAYERED_REDRAW = 5139;

inline constexpr uikit::KitProfile kLobbyKitProfile{
    1.0,
    {UM_LAYERED_REDRAW, UM_PAINT_PARENT_BACKGROUND, UM_REDRAW_ALL, UM_RELOAD_BACKGROUND, UM_REBUILD_UI},
    254,
    18.0f,
    1.0};

// The family the lobby's texts use unless a text names one of its five families.
inline constexpr const wchar_t* kLobbyFontFamily = L"微软雅黑";

// The definition text's FONT_FAMILY as the family drawn: one of the five it may name, else
// the lobby's family.
std::wstring LobbyFontFamily(const std::wstring& requested);

// The lobby's files under the program folder.
inline constexpr const wchar_t* kLobbyUIDefinitionFile = L"\\Data\\UIXML\\ChsMain.xml";
inline constexpr const wchar_t* kLobbyImageListFile = L"\\Data\\UIXML\\ImageResMain.xml";
inline constexpr const wchar_t* kLobbySkinPackage = L"\\KarvoSkin.kvsk";
inline constexpr const wchar_t* kCityDictionaryFile = L"\\Data\\dic_city.xml";

// The system head icons: skin pictures by the name format's number 0 to 27, and the same
// pictures as files under the program folder, the ones uploaded when a member picks one.
inline constexpr int kHeadIconCount = 28;
inline constexpr const wchar_t* kHeadIconPictureFormat = L"HeadIcon%d";
inline constexpr const wchar_t* kHeadIconFileFormat = L"\\Picture\\PersonalInfor\\headIcon\\HeadIcon%d.png";

// Puts the lobby's profile, font, (empty) picture folder and button kind in force and makes
// the table the kit's definition table. Call before the first lobby window.
void InstallLobbyKit(UIDefinitionTable* definitions);

// Loads the lobby's UI definition from the program folder into the table: 1 on success.
int LoadLobbyUIDefinition(UIDefinitionTable& definitions);
// Loads the lobby's pictures from the skin package: the picture store's result (1 loaded).
int LoadLobbyImages();

}  // namespace lobbykit
