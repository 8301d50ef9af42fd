// IPv4 socket addresses of the servers, the local address and socket start-up.
#pragma once

#include <netinet/in.h>

#include <cstdint>

#include <string>

// The platform's 16-byte IPv4 socket address; a missing address is an empty optional
// (or a null pointer where the caller asks for one).
using SockAddr = sockaddr_in;

// Starts the socket library (nothing to start on Linux); 1 as when version 1.1 was granted.
int InitWinsock();

// Family AF_INET, the dotted address (255.255.255.255 when the text is not one), the
// port in network order. The other eight bytes are not touched.
SockAddr* SockAddrFromIPText(SockAddr* out, const char* dottedText, uint16_t port);

// Family AF_INET, the address and the port (both given in host order) in network order.
// The other eight bytes are not touched. Returns out.
SockAddr* MakeSockAddr(SockAddr* out, uint32_t hostOrderIP, uint16_t hostOrderPort);

// A cleared address of a dotted IPv4 text (255.255.255.255 when it is not one) and a
// port in host order.
SockAddr MakeSockAddr(const std::string& dottedIP, uint16_t hostOrderPort);

// Clears the address, then: an empty host gives 0.0.0.0 and the port; a dotted host or
// a name that resolves gives its first IPv4 address and the port; a name that does not
// resolve gives 255.255.255.255 with port 0, which no connect reaches.
SockAddr* ResolveSockAddr(const std::string& host, SockAddr* out, uint16_t port);

// "a.b.c.d:port", or an empty text for address 0.
std::string SockAddrToString(const SockAddr* address);

// The dotted form of the address alone.
std::string SockAddrIPText(const SockAddr& address);

// The machine's LAN address (its first adapter that is up and not the loopback) as
// dotted text into out (at least 16 bytes); its length, or 0 with out unchanged when
// there is none.
int GetLocalIPText(char* out);
int GetLocalIPString(std::string& out);

// The first IPv4 address (network order) the platform's host lookup gives for a name or
// dotted text; false when it gives none.
bool LookUpIPv4(const char* host, in_addr& out);

// Replaces the name with its first address as dotted text; the length, or 0 with the
// name unchanged when it does not resolve.
int ResolveHostInPlace(std::string& name);
