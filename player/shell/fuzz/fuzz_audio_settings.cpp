// The two audio settings files from outside: the bytes are read as an audio settings file
// and as the device choices, and what was read is printed again. Input that does not
// start a document becomes the attributes of a setting, so the number readers see
// hostile values from the first run on.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "player/audio_config.h"
#include "player/audio_device_config.h"

namespace {

// The device choices are read from the working folder's Data/AppSets.
const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path path = ProgramTempFolder().Path();
        std::filesystem::create_directories(path / "Data" / "AppSets");
        std::filesystem::current_path(path);
        return path;
    }();
    return folder;
}

void Write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    if (size > 0 && data[0] != '<') {
        const std::string attributes = text.substr(1);
        text = data[0] % 2 ? "<Set><Value><Item " + attributes + "/></Value><AudioEffset " + attributes +
                                 "><Item " + attributes + "/></AudioEffset></Set>"
                           : "<element " + attributes + "><Item " + attributes + "/></element>";
    }
    const std::filesystem::path& folder = Folder();
    Write(folder / "settings.xml", text);
    AudioConfig config(karvo::Utf8ToWide((folder / "settings.xml").string()));
    config.Load();
    (void)config.FileText();
    if (Item* key = config.FindItem(kItemKey)) key->SetByRatio(0.5f);
    config.ResetToDefaults();

    Write(folder / "Data" / "AppSets" / "AudioDeviceConfig.xml", text);
    AudioDeviceConfig choices;
    choices.Load();
    choices.SelectForDevice(L"Karvo USB Audio");
    (void)choices.FileText();
    return 0;
}
