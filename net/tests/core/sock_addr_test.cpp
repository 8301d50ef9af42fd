#include "core/sock_addr.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace {

// Blanks make it no host name at all, so the lookup fails on this machine without a
// query to a name server: tests talk to nothing but loopback.
constexpr const char* kUnresolvableName = "no such host";

}  // namespace

TEST(ResolveSockAddr, EmptyHostGivesAddressZeroWithThePort) {
    SockAddr address;
    ResolveSockAddr("", &address, 8000);
    EXPECT_EQ(address.sin_addr.s_addr, 0u);
    EXPECT_EQ(ntohs(address.sin_port), 8000);
    EXPECT_EQ(SockAddrToString(&address), "");
}

TEST(ResolveSockAddr, DottedAddressComesBackThroughTheText) {
    SockAddr address;
    ResolveSockAddr("10.1.2.3", &address, 6001);
    EXPECT_EQ(SockAddrToString(&address), "10.1.2.3:6001");
    ResolveSockAddr("localhost", &address, 7);
    EXPECT_EQ(SockAddrToString(&address), "127.0.0.1:7");
}

TEST(ResolveSockAddr, UnresolvableNameGivesAnAddressNoConnectReaches) {
    SockAddr address;
    ResolveSockAddr(kUnresolvableName, &address, 6001);
    EXPECT_EQ(address.sin_addr.s_addr, INADDR_NONE);
    EXPECT_EQ(address.sin_port, 0);
}

TEST(SockAddrFromIPText, NonDottedTextGivesTheBroadcastAddress) {
    SockAddr address{};
    SockAddrFromIPText(&address, "not an address", 80);
    EXPECT_EQ(SockAddrToString(&address), "255.255.255.255:80");
}

TEST(ResolveHostInPlace, LeavesAnUnresolvableNameAlone) {
    std::string name = "localhost";
    EXPECT_EQ(ResolveHostInPlace(name), 9);
    EXPECT_EQ(name, "127.0.0.1");
    name = kUnresolvableName;
    EXPECT_EQ(ResolveHostInPlace(name), 0);
    EXPECT_EQ(name, kUnresolvableName);
}
