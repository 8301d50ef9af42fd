/*
 * Turns the first network adapter's hardware address into text and hands it out as the machine id.
 * GetID supplies a zeroed buffer, GetMacAddress fills it through GetAdapterMacText, and the result
 * is logged at level 4 on the way out. Failure travels as an empty buffer, not as a return code.
 */
#include "core/machine_id.h"

#include <cstdio>
#include <cstring>

#include "core/network_log.h"
#include "karvo/machine_id.h"

namespace {

std::string FormatAddress(const karvo::HardwareAddress& a) {
    // Six pairs of hex digits and five colons make 17 characters, plus the NUL.
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
    return text;
}

}  // namespace

bool GetAdapterMacText(std::string& out, int lanaNumber) {
    if (lanaNumber != 0) return false;   // the first adapter is the only one the services use
    auto address = karvo::FirstAdapterAddress();
    if (!address) return false;
    out = FormatAddress(*address);
    return true;
}

int GetMacAddress(char* out) {
    // Without an adapter the buffer stays untouched and no file is written.
    if (!karvo::HasNetworkAdapter()) return 0;
    std::string text;
    if (GetAdapterMacText(text, 0)) {
        std::memcpy(out, text.c_str(), text.size() + 1);
    } else if (FILE* file = std::fopen("1.txt", "w")) {
        std::fputs("Failed to get MAC address!", file);
        std::fclose(file);
    }
    return 0;
}

std::string GetID() {
    // The zeroes make the id an empty string when nothing gets written.
    char buffer[256] = {};
    GetMacAddress(buffer);
    NetLog().Write(4, "GetID(mac_adr).mac_adr=%s\n", buffer);
    NetLog().Write(4, "start string mid = string(mac_adr)");
    std::string id(buffer);
    NetLog().Write(4, "mid length:%d", static_cast<int>(id.size()));
    NetLog().Write(4, "end string mid = string(mac_adr)");
    return id;
}
