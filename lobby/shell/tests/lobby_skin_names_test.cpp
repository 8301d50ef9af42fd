// Every picture, window definition, text and button the lobby's code asks for by name is
// in the program folder's skin, definitions and data.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "uikit/image_res_manager.h"
#include "uikit/skin_package_reader.h"
#include "uikit/ui_definition.h"

namespace {

// Runs against the real program folder, so a picture, window or id renamed in the data but not in
// the code, or the other way round, fails here. When the code starts to ask for a new name, it
// must be added to the lists below by hand.
TEST(LobbySkinNames, EveryNameTheCodeAsksForIsThere) {
    // Joining a wide and a narrow literal gives a wide one, so the folder macro must expand to a
    // plain string literal.
    const std::wstring folder = L"" KARVO_PROGRAM_FOLDER;
    CImageResManager* store = CImageResManager::GetInstance();
    // The pictures must be loaded first, because the lookups below all go to this store.
    ASSERT_EQ(store->Load(folder + L"/KarvoSkin.kvsk", folder + L"/Data/UIXML/ImageResMain.xml"), 1);
    const wchar_t* const pictures[] = {
        L"RememberN", L"RememberY", L"Login_Lock", L"EditBkSign_on", L"EditBkSign_normal", L"EditBkLogin_nomal",
        L"userframe_over", L"userframe", L"Market", L"Charge", L"goldmicN", L"goldmicN_over", L"goldmicY",
        L"goldmicY_over", L"ExitSetup_RadioBtnInner", L"ExitSetup_CheckBoxInner", L"progressIn", L"progressOut",
    };
    for (const wchar_t* picture : pictures) EXPECT_NE(store->GetImage(picture), nullptr) << picture;

    UIDefinitionTable definitions;
    ASSERT_EQ(LoadUIDefinitionFile(folder + L"/Data/UIXML/ChsMain.xml", definitions), 1);
    // Goes through every definition in the file, not just the windows listed further down, so a
    // broken picture name in an otherwise unlisted window is found too.
    for (const auto& [name, elements] : definitions.Windows()) {
        for (const UIElement& element : elements) {
            for (const wchar_t* attribute : {L"IMAGEF", L"NORMAL_IMAGE_RESID", L"OVER_IMAGE_RESID", L"DOWN_IMAGE_RESID",
                                             L"DISABLE_IMAGE_RESID", L"SRC"}) {
                const std::wstring picture = element.Text(attribute);
                // An element without this attribute gives an empty text, which is no request for a
                // picture.
                if (!picture.empty()) {
                    EXPECT_NE(store->GetImage(picture), nullptr) << picture << " of " << name;
                }
            }
        }
    }
    // The windows by name, with the texts and buttons their code reaches.
    const struct {
        const wchar_t* window;
        // An empty list still checks that the window's definition exists.
        std::vector<int> ids;
    } windows[] = {
        {L"CLoginDlg", {101, 102, 1005, 1007, 1008, 1009}},
        {L"Cxxxxdlg", {101}},
        {L"CKarvoMobileDlg", {101, 103, 104, 105, 106, 107, 108, 109, 110, 111, 210, 1002, 1003, 1004, 1005, 2001,
                              2002, 2003, 3002, 3003, 3004, 3005, 3006, 3007}},
        {L"CExitSetupDlg", {100, 101, 102}},
        {L"CInforGoldMicDlg", {}},
        {L"CShengjiDlg_Y", {4002}},
        {L"CShengjiDlg_N", {4001, 4003}},
        {L"CTipMoney_Y", {4003}},
        {L"CTipMoney_N", {4001, 4003}},
        {L"PromptMessageBox", {101, 1000}},
        {L"CommMessagebox", {101, 1000}},
        {L"LoginOffMessagebox", {101, 1000}},
        {L"MB_OKCANCEL", {101, 102, 1000}},
    };
    for (const auto& window : windows) {
        const UIDefinitionTable::Definition* elements = definitions.Find(window.window);
        // Stops the test here, since the pointer is followed in the loop below.
        ASSERT_NE(elements, nullptr) << window.window;
        for (int id : window.ids) {
            bool found = false;
            // Only the presence of the id counts; a second element with the same RESID would pass
            // as well.
            for (const UIElement& element : *elements) found = found || element.Number(L"RESID") == id;
            EXPECT_TRUE(found) << id << " of " << window.window;
        }
    }
    // The icons and the default head picture.
    SkinPackageReader package;
    ASSERT_TRUE(package.Open(folder + L"/KarvoSkin.kvsk"));
    auto buffer = std::make_unique<char[]>(1 << 20);
    for (const char* icon : {"LOBBY_ICON.PNG", "LOBBY_ICON_SIGNED_IN.PNG"}) {
        // ReadEntry is expected to give the number of bytes read, so an entry that is absent or
        // empty fails alike.
        EXPECT_GT(package.ReadEntry(buffer.get(), 1 << 20, icon), 0u) << icon;
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(KARVO_PROGRAM_FOLDER "/Data/headicon/Face2.png"));
    EXPECT_TRUE(std::filesystem::is_regular_file(KARVO_PROGRAM_FOLDER "/Data/VolCtl_ocx.xml"));
    // The store is one object for the whole process, so it is dropped here to keep these pictures
    // out of later tests.
    CImageResManager::DestroyInstance();
}

}  // namespace
