// The profiles the programs ship, read as the programs read them: the whole file with
// two zero bytes after its UTF-16 text.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "karvo/media/graph_interfaces.h"

namespace media_test {

inline std::u16string LoadShippedProfile(const std::string& name) {
    std::ifstream file(std::string(KARVO_MEDIA_PROFILES) + "/" + name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    bytes.append(2, '\0');
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    }
    return units;
}

// The profile of a shipped file (one reference), or null when it does not load.
inline IWMProfile* ShippedProfile(const std::string& name) {
    std::u16string units = LoadShippedProfile(name);
    IWMProfileManager* manager = nullptr;
    WMCreateProfileManager(&manager);
    IWMProfile* profile = nullptr;
    EXPECT_EQ(manager->LoadProfileByData(units.c_str(), &profile), S_OK) << name;
    manager->Release();
    return profile;
}

}  // namespace media_test
