/*
 * Holds the settings and handles that the kit's windows share, in one context reached through
 * plain functions. Nothing here locks, so callers on several threads would have to do so
 * themselves.
 */
#include "uikit/kit_context.h"

#include <algorithm>

namespace uikit {

namespace {

struct KitContext {
    // Applies until SetKitProfile is called, so reading the profile early still gives usable
    // values.
    KitProfile profile = kPlayerKitProfile;
    std::wstring fontName;
    std::wstring skinPictureFolder;
    UIDefinitionTable* definitions = nullptr;
    KitHost host;
    HACCEL accelerators = nullptr;
    HACCEL mainAccelerators = nullptr;
    std::vector<HWND> openWindows;
};

KitContext& Context() {
    // Built on first use, so it is ready even for a call made while other statics are being set
    // up.
    static KitContext context;
    return context;
}

}  // namespace

void SetKitProfile(const KitProfile& profile) { Context().profile = profile; }
// Returns a reference into the context, so a later SetKitProfile changes what its holder sees.
const KitProfile& GetKitProfile() { return Context().profile; }

void SetApplicationFontName(const std::wstring& family) { Context().fontName = family; }
const std::wstring& GetApplicationFontName() { return Context().fontName; }

void SetSkinPictureFolder(const std::wstring& folderText) { Context().skinPictureFolder = folderText; }
const std::wstring& GetSkinPictureFolder() { return Context().skinPictureFolder; }

// Only the pointer is kept: the table must outlive its use, and null means there is none.
void SetUIDefinitionTable(UIDefinitionTable* table) { Context().definitions = table; }
UIDefinitionTable* GetUIDefinitionTable() { return Context().definitions; }

KitHost& GetKitHost() { return Context().host; }

void SetAcceleratorTable(HACCEL table) { Context().accelerators = table; }
HACCEL GetAcceleratorTable() { return Context().accelerators; }
void SetMainAcceleratorTable(HACCEL table) { Context().mainAccelerators = table; }
HACCEL GetMainAcceleratorTable() { return Context().mainAccelerators; }

void AddOpenSkinnedWindow(HWND hwnd) { Context().openWindows.push_back(hwnd); }

void RemoveOpenSkinnedWindow(HWND hwnd) {
    std::vector<HWND>& windows = Context().openWindows;
    // Removes every copy of the handle, since adding does not check for duplicates; an unknown
    // handle changes nothing.
    windows.erase(std::remove(windows.begin(), windows.end(), hwnd), windows.end());
}

// Opening or closing a skinned window changes this vector, so a loop that may do either should
// walk a copy.
const std::vector<HWND>& OpenSkinnedWindows() { return Context().openWindows; }

}  // namespace uikit
