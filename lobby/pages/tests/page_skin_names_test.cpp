// Every picture, window, text and button the pages ask for by name is in the program
// folder's skin and definitions, and the resource pictures of their buttons are there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lobby/page_resources.h"
#include "lobbykit/skin_button_karvo.h"
#include "uikit/image_res_manager.h"
#include "uikit/ui_definition.h"

namespace {

// A misspelt or dropped name would otherwise show only as a blank spot or a dead button at run
// time. The check goes through pictures by name, then button pictures by number, then the element
// numbers of each window's definition.
TEST(PageSkinNames, EveryNameThePagesAskForIsThere) {
    const std::wstring folder = L"" KARVO_PROGRAM_FOLDER;
    CImageResManager* store = CImageResManager::GetInstance();
    // Later lookups depend on this load, so anything but 1 ends the test here and does not report
    // every name as missing.
    ASSERT_EQ(store->Load(folder + L"/KarvoSkin.kvsk", folder + L"/Data/UIXML/ImageResMain.xml"), 1);
    std::vector<std::wstring> pictures = {
        L"SettingBK_Speak", L"SettingBK_Mic", L"SettingBK_Mic_Dis", L"SettingBK_Video", L"DevChangeBK_AudioOut",
        L"DevChangeBK_AudioIn", L"setting_DropList_up", L"setting_DropList_over", L"MicPlayBack_Light",
        L"MicPlayBack_Gray", L"RememberY", L"VolueBK", L"VolueFor", L"SliderBarBK", L"SliderBarON", L"SliderDot",
        L"speak_normal", L"speak_Down", L"Mic_normal", L"Mic_Down", L"video_normal", L"video_down", L"Tab1BK",
        L"Tab23BK", L"ListBoxBlock",
    };
    // Adds the nine numbered pictures PP0 to PP8.
    for (int index = 0; index < 9; ++index) pictures.push_back(L"DingDiao\\PP" + std::to_wstring(index));
    // The length is printed in place of the name because a wide string cannot be written to the
    // narrow message stream.
    for (const std::wstring& picture : pictures) EXPECT_NE(store->GetImage(picture), nullptr) << picture.size();
    // The button pictures are looked up by resource number, so they have to be registered before
    // the loop asks for them.
    lobby::RegisterPageResources();
    // Walks the whole number range, so the constants between the two ends must stay consecutive.
    for (UINT id = lobby::IDB_PERSONAL_OK_DOWN; id <= lobby::IDB_PERSONAL_CLOSE; ++id) {
        if (id >= 173 && id <= 175) continue;   // no button uses them
        EXPECT_NE(lobbykit::LoadBitmapResource(id), nullptr) << id;
    }

    UIDefinitionTable definitions;
    ASSERT_EQ(LoadUIDefinitionFile(folder + L"/Data/UIXML/ChsMain.xml", definitions), 1);
    const struct {
        const wchar_t* window;
        std::vector<int> ids;
    } windows[] = {
        {L"CSettingDlg", {101, 102, 103, 104, 105, 106, 107, 4000, 4001, 5004}},
        {L"CDevSelectAvailable", {101, 102, 103, 104, 105, 106, 107, 5002, 5003, 5004}},
        {L"CPersonalInforDlg", {1050, 1051, 1052, 1053, 1054, 1055, 1056}},
        {L"CSysHeadIcon", {101, 102, 103}},
        {L"CImageEditerDlg", {101, 102, 103, 104, 105}},
        {L"CDingDiaoDlg", {101, 102, 120, 121, 130, 131, 142, 143, 144, 145, 301, 303, 5000, 5020, 5021, 5030, 5031,
                           5042, 5043, 5044}},
    };
    for (const auto& window : windows) {
        const UIDefinitionTable::Definition* elements = definitions.Find(window.window);
        ASSERT_NE(elements, nullptr) << window.window;
        for (int id : window.ids) {
            bool found = false;
            // Order and extra elements do not matter; each number only has to occur as the RESID
            // of some element in that window.
            for (const UIElement& element : *elements) found = found || element.Number(L"RESID") == id;
            EXPECT_TRUE(found) << id;
        }
    }
    // The store is shared by the whole process, so it is dropped to keep this skin out of later
    // tests. Pictures obtained from it must not be used after this.
    CImageResManager::DestroyInstance();
}

}  // namespace
