// The UI definition and the other XML lists from outside: the text is read as a UI
// definition, every window's elements become the dialogs' records, and the same text is
// read as an image list, a screen-mode list and a component list.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "uikit/ocx_manager.h"
#include "uikit/ui_config_manager.h"
#include "uikit/ui_definition.h"
#include "uikit/ui_records.h"

namespace {

std::wstring FuzzFile() {
    static const std::wstring path = karvo::Utf8ToWide(ProgramTempFolder().File("list.xml"));
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Input that does not start a document becomes the attributes of one element of a
    // window, so the record readers see hostile values from the first run on.
    static const char* const kTags[] = {"BACKGROUND", "BUTTON", "OTHERCONTROL", "STRING", "ImageEX"};
    std::string text(reinterpret_cast<const char*>(data), size);
    if (size > 0 && data[0] != '<') {
        text = std::string("<root><WND><Window><") + kTags[data[0] % 5] + " " + text.substr(1) + "/></Window></WND></root>";
    }
    UIDefinitionTable table;
    if (LoadUIDefinitionText(text, table) == 1) {
        UIBackgroundDef main;
        main.width = 1024;
        main.height = 768;
        for (const auto& [name, elements] : table.Windows()) {
            for (const UIElement& element : elements) {
                UIBackgroundDef background;
                ReadBackgroundDef(element, 0.625, background);
                CentreOnMainRecord(background, main);
                (void)ReadButtonDef(element, 0.625);
                (void)ReadControlDef(element, 0.625);
                (void)ReadStringDef(element, 0.625);
                (void)ReadImageDef(element, 0.625);
            }
        }
    }
    std::ofstream(karvo::WideToUtf8(FuzzFile()), std::ios::binary | std::ios::trunc) << text;
    CUIConfigManager::GetInstance()->Load(FuzzFile());
    COcxManager components;
    components.Load(FuzzFile());
    return 0;
}
