// What the kit takes from the program that uses it: the program's profile (its numbers of
// the kit's messages, its design scale and drawing constants), its font family, its skin
// picture folder and its UI definition table. The program sets them once at start, before
// its first skinned window; the kit reads them on the window thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kvwin/types.h"

class UIDefinitionTable;
class CKarvoFoundationDlg;
class CListBase;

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

// The player's numbers of the kit's messages; other programs set their own in their profile.
inline constexpr UINT UM_LAYERED_REDRAW = 5123;
inline constexpr UINT UM_PAINT_PARENT_BACKGROUND = 5124;   // wParam: PaintParentBackgroundRecord*
inline constexpr UINT UM_REDRAW_ALL = 5125;
inline constexpr UINT UM_RELOAD_BACKGROUND = 5126;
inline constexpr UINT UM_REBUILD_UI = 5127;

// The player's kit: design coordinates of a 1280-pixel-wide layout on an 800-pixel band.
inline constexpr KitProfile kPlayerKitProfile{
    0.625,
    {UM_LAYERED_REDRAW, UM_PAINT_PARENT_BACKGROUND, UM_REDRAW_ALL, UM_RELOAD_BACKGROUND, UM_REBUILD_UI},
    255,
    18.75f,
    0.625};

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

// A stack of pages that open on top of each other (the player's menu stacks): pages on a
// stack close and cancel through it.
class PageStack {
public:
    virtual ~PageStack() = default;
    virtual CListBase* Top() const = 0;
    virtual void HideTop() = 0;
    // Destroys the top page's window and deletes the page through kvwin::DestroyAndDelete,
    // so a page may close itself from its own handlers (ClosePage) or go while it waits in
    // a modal loop: it is deleted once they have returned.
    virtual void PopTop() = 0;
    virtual void ShowTop() = 0;
};

// The program's windows the kit places pages by and reports to.
struct KitHost {
    // The main dialog, once its window initialised: windows whose LEFT or TOP is -1 centre
    // on its record, and pages sit in its content band.
    CKarvoFoundationDlg* mainDialog = nullptr;
    // The main dialog's content origin (screen coordinates): pages are placed from it.
    POINT contentOrigin{0, 0};
    // The two menu stacks whose top pages a page places as it shows (main menu, sing menu).
    PageStack* menuStacks[2] = {nullptr, nullptr};
    // The singing engine's play state (1 while a song plays): idle pages hide only then.
    int (*playState)() = nullptr;
};

KitHost& GetKitHost();

// The application's accelerator table in force (null: none, while a modal page runs), and
// the main table it returns to.
void SetAcceleratorTable(HACCEL table);
HACCEL GetAcceleratorTable();
void SetMainAcceleratorTable(HACCEL table);
HACCEL GetMainAcceleratorTable();

// The open skinned windows, in the order they initialised.
void AddOpenSkinnedWindow(HWND hwnd);
void RemoveOpenSkinnedWindow(HWND hwnd);
const std::vector<HWND>& OpenSkinnedWindows();

}  // namespace uikit
