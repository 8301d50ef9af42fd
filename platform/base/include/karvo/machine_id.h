// The hardware address of the machine's first network adapter, which the services
// send as the machine number.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace karvo {

using HardwareAddress = std::array<uint8_t, 6>;

// The first adapter (by name) that is not the loopback and has a non-zero hardware
// address; nullopt when there is none. sysClassNet is the folder to read, so tests can
// give a folder of their own.
std::optional<HardwareAddress> FirstAdapterAddress(const std::string& sysClassNet = "/sys/class/net");

// The IPv4 address (network byte order) of the first adapter that is up and is not the
// loopback, as the system lists them; nullopt when there is none. Asks no name server.
std::optional<uint32_t> FirstAdapterIPv4();

// True when the machine has any network adapter besides the loopback.
bool HasNetworkAdapter(const std::string& sysClassNet = "/sys/class/net");

}  // namespace karvo
