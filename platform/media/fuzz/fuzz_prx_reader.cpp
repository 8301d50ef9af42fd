// Fuzzes the profile reader: the bytes as a UTF-16LE document (zero-terminated, as the
// programs hand files over) and as UTF-8 text.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "karvo/media/wm_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char16_t> units(size / 2 + 1, u'\0');
    for (size_t i = 0; i + 1 < size; i += 2) units[i / 2] = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    IWMProfileManager* manager = nullptr;
    if (SUCCEEDED(WMCreateProfileManager(&manager))) {
        IWMProfile* profile = nullptr;
        if (SUCCEEDED(manager->LoadProfileByData(units.data(), &profile))) profile->Release();
        manager->Release();
    }
    std::vector<WmStreamInfo> streams;
    karvo::media::ParseProfileXml(std::string_view(reinterpret_cast<const char*>(data), size), &streams);
    return 0;
}
