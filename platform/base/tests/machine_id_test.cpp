/*
 * Tests the search for a network adapter's hardware address and IPv4 address. The hardware tests
 * run against a made-up folder tree, so their results do not depend on the machine; the IPv4 test
 * uses the real adapters and passes when there are none.
 */
#include "karvo/machine_id.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

// A stand-in for /sys/class/net with the given adapters and their address files.
class FakeSysClassNet {
public:
    // The process id keeps test processes running at the same time apart; leftovers under the same
    // name are cleared first.
    FakeSysClassNet() : m_root(std::filesystem::temp_directory_path() / ("karvo_net_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
    }
    ~FakeSysClassNet() { std::filesystem::remove_all(m_root); }
    void Add(const std::string& name, const std::string& address) {
        std::filesystem::create_directories(m_root / name);
        std::ofstream(m_root / name / "address") << address << "\n";
    }
    std::string Path() const { return m_root.string(); }

private:
    std::filesystem::path m_root;
};

}  // namespace

TEST(FirstAdapterAddress, SkipsLoopbackAndEmptyAddresses) {
    FakeSysClassNet net;
    net.Add("lo", "00:00:00:00:00:00");
    net.Add("eth1", "02:00:00:00:00:02");
    net.Add("dummy0", "00:00:00:00:00:00");
    // eth0 is expected although eth1 was added before it, so the order of creation must not
    // decide.
    net.Add("eth0", "52:54:00:ab:cd:ef");
    auto address = karvo::FirstAdapterAddress(net.Path());
    ASSERT_TRUE(address);
    EXPECT_EQ((*address)[0], 0x52);
    EXPECT_EQ((*address)[5], 0xEF);
    EXPECT_TRUE(karvo::HasNetworkAdapter(net.Path()));
}

TEST(FirstAdapterAddress, NoAdapterGivesNothing) {
    FakeSysClassNet net;
    net.Add("lo", "00:00:00:00:00:00");
    EXPECT_FALSE(karvo::FirstAdapterAddress(net.Path()));
    EXPECT_FALSE(karvo::HasNetworkAdapter(net.Path()));
    // A missing folder gives an empty result, not an exception.
    EXPECT_FALSE(karvo::FirstAdapterAddress(net.Path() + "/missing"));
}

TEST(FirstAdapterIPv4, IsNeverTheLoopback) {
    // Machines differ in their adapters; whatever is found must be a usable LAN address.
    if (auto address = karvo::FirstAdapterIPv4()) {
        const uint8_t firstByte = static_cast<uint8_t>(*address & 0xFF);   // network order
        EXPECT_NE(firstByte, 127);
        EXPECT_NE(*address, 0u);
    }
}
