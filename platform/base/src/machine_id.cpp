/*
 * Finds the machine's adapters in two ways: names and hardware addresses come from a folder laid
 * out like /sys/class/net, the IPv4 address from getifaddrs. The two may pick different adapters,
 * as the first goes by name and the second by the system's order.
 */
#include "karvo/machine_id.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace karvo {
namespace {

std::optional<HardwareAddress> ParseAddress(const std::string& text) {
    unsigned v[6];
    char tail;
    // The extra %c catches text after the sixth byte: "02:42:ac:11:00:02" converts 6 items, while
    // a longer address converts 7 and is refused.
    if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &tail) != 6)
        return std::nullopt;
    HardwareAddress address;
    bool allZero = true;
    for (int i = 0; i < 6; ++i) {
        address[i] = static_cast<uint8_t>(v[i]);
        allZero = allZero && v[i] == 0;
    }
    if (allZero) return std::nullopt;
    return address;
}

// Adapter names other than the loopback, in name order.
std::vector<std::string> AdapterNames(const std::string& sysClassNet) {
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code error;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(sysClassNet, error)) {
        std::string name = entry.path().filename().string();
        if (name != "lo") names.push_back(name);
    }
    // Directory order is unspecified; sorting keeps the choice of first adapter stable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::optional<uint32_t> FirstAdapterIPv4() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return std::nullopt;
    std::optional<uint32_t> found;
    for (ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        // An entry may have no address at all, so the pointer is tested before the family.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK)) continue;
        found = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
    }
    freeifaddrs(list);
    return found;
}

bool HasNetworkAdapter(const std::string& sysClassNet) { return !AdapterNames(sysClassNet).empty(); }

std::optional<HardwareAddress> FirstAdapterAddress(const std::string& sysClassNet) {
    for (const std::string& name : AdapterNames(sysClassNet)) {
        std::ifstream file(sysClassNet + "/" + name + "/address");
        std::string line;
        // An adapter whose address file is absent or empty is passed over for the next.
        if (!std::getline(file, line)) continue;
        if (auto address = ParseAddress(line)) return address;
    }
    return std::nullopt;
}

}  // namespace karvo
