// What the kit takes from the program that uses it: the program's profile (its numbers of
// the kit's messages, its design scale and drawing constants), its font family, its skin
// picture folder and its UI definition table. The program sets them once at start, before
// its first skinned window; the kit reads them on the window thread.
#pragma once

#include <cstdint>
#include <string>

class UIDefinitionTable;

namespace uikit {

// The kit's private window messages, numbered per program.
struct KitMessages {
    unsigned layeredRedraw;           // to a page: push the memory image; to a control: paint yourself
    unsigned paintParentBackground;   // control -> page: paint under my rectangle, give me the image's DC
    unsigned redrawAll;               // a layered page to itself: paint everything and every child
    unsigned reloadBackground;
    unsigned rebuildUi;
};

struct KitProfile {
    double designScale;           // definition coordinates and font sizes x this, truncated
    KitMessages messages;
    std::uint8_t stringAlpha;     // alpha of the definition's texts
    float skinFontPixels;         // em size of the buttons' shared font
    double sliderThumbScale;      // a slider's thumb is drawn at this share of its picture
};

// The player's kit: design coordinates of a 1280-pixel-wide layout on an 800-pixel band.
inline constexpr KitProfile kPlayerKitProfile{0.625, {5123, 5124, 5125, 5126, 5127}, 255, 18.75f, 0.625};

// Set before the first skinned window; the player's profile until then.
void SetKitProfile(const KitProfile& profile);
const KitProfile& GetKitProfile();

// The application's first font family (an installed one, chosen at start); the
// definition's texts and the buttons' font use it.
void SetApplicationFontName(const std::wstring& family);
const std::wstring& GetApplicationFontName();

// The folder text, relative to the program folder, of background pictures that are not in
// the skin package (a settings value such as "\Data\Skin\"); empty by default.
void SetSkinPictureFolder(const std::wstring& folderText);
const std::wstring& GetSkinPictureFolder();

// The application's UI definition table (owned by the application).
void SetUIDefinitionTable(UIDefinitionTable* table);
UIDefinitionTable* GetUIDefinitionTable();

}  // namespace uikit
