/*
 * Fills IPv4 socket addresses from numbers, dotted text or host names, and turns addresses back
 * into text. Ports arrive in host order and are stored in network order, so printing swaps the
 * port back but reads the address bytes as they lie. Name lookups go through LookUpIPv4, which can
 * block while the platform resolves.
 */
#include "core/sock_addr.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "karvo/machine_id.h"

bool LookUpIPv4(const char* host, in_addr& out) {
    addrinfo hints{};
    // Limits the results to IPv4, which is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
    // Copied out before freeaddrinfo releases the list; out is written only on success.
    out = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

int InitWinsock() { return 1; }

SockAddr* SockAddrFromIPText(SockAddr* out, const char* dottedText, uint16_t port) {
    out->sin_family = AF_INET;
    if (inet_pton(AF_INET, dottedText ? dottedText : "", &out->sin_addr) != 1) out->sin_addr.s_addr = INADDR_NONE;
    out->sin_port = htons(port);
    return out;
}

SockAddr* MakeSockAddr(SockAddr* out, uint32_t hostOrderIP, uint16_t hostOrderPort) {
    out->sin_family = AF_INET;
    out->sin_addr.s_addr = htonl(hostOrderIP);
    out->sin_port = htons(hostOrderPort);
    return out;
}

SockAddr MakeSockAddr(const std::string& dottedIP, uint16_t hostOrderPort) {
    SockAddr address{};
    SockAddrFromIPText(&address, dottedIP.c_str(), hostOrderPort);
    return address;
}

SockAddr* ResolveSockAddr(const std::string& host, SockAddr* out, uint16_t port) {
    std::memset(out, 0, sizeof *out);
    out->sin_family = AF_INET;
    if (host.empty()) {
        out->sin_port = htons(port);
        return out;
    }
    // Dotted text is tried first, so the lookup runs only for what inet_pton refuses.
    if (inet_pton(AF_INET, host.c_str(), &out->sin_addr) == 1 || LookUpIPv4(host.c_str(), out->sin_addr)) {
        out->sin_port = htons(port);
    } else {
        out->sin_addr.s_addr = INADDR_NONE;
        out->sin_port = 0;
    }
    return out;
}

std::string SockAddrIPText(const SockAddr& address) {
    const auto* b = reinterpret_cast<const unsigned char*>(&address.sin_addr.s_addr);
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return text;
}

std::string SockAddrToString(const SockAddr* address) {
    if (!address || address->sin_addr.s_addr == 0) return {};
    return SockAddrIPText(*address) + ":" + std::to_string(ntohs(address->sin_port));
}

int GetLocalIPText(char* out) {
    // The machine's own adapter list, not a lookup of its host name: the name often maps
    // to a loopback address, and a lookup may ask a name server.
    std::optional<uint32_t> found = karvo::FirstAdapterIPv4();
    if (!found) return 0;
    in_addr address;
    // Stored without htonl: the value is taken as already being in network order.
    address.s_addr = *found;
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &address, text, sizeof text);
    std::strcpy(out, text);
    return static_cast<int>(std::strlen(text));
}

int GetLocalIPString(std::string& out) {
    out.clear();
    char text[INET_ADDRSTRLEN] = {};
    int length = GetLocalIPText(text);
    if (length > 0) out = text;
    return length;
}

int ResolveHostInPlace(std::string& name) {
    in_addr address;
    if (!LookUpIPv4(name.c_str(), address)) return 0;
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &address, text, sizeof text);
    // Replaced only after the lookup succeeded, which keeps the old name on failure.
    name = text;
    return static_cast<int>(name.size());
}
