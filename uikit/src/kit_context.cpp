#include "uikit/kit_context.h"

namespace uikit {

namespace {

struct KitContext {
    KitProfile profile = kPlayerKitProfile;
    std::wstring fontName;
    std::wstring skinPictureFolder;
    UIDefinitionTable* definitions = nullptr;
};

KitContext& Context() {
    static KitContext context;
    return context;
}

}  // namespace

void SetKitProfile(const KitProfile& profile) { Context().profile = profile; }
const KitProfile& GetKitProfile() { return Context().profile; }

void SetApplicationFontName(const std::wstring& family) { Context().fontName = family; }
const std::wstring& GetApplicationFontName() { return Context().fontName; }

void SetSkinPictureFolder(const std::wstring& folderText) { Context().skinPictureFolder = folderText; }
const std::wstring& GetSkinPictureFolder() { return Context().skinPictureFolder; }

void SetUIDefinitionTable(UIDefinitionTable* table) { Context().definitions = table; }
UIDefinitionTable* GetUIDefinitionTable() { return Context().definitions; }

}  // namespace uikit
