/*
 * Checks the state that the main object keeps between requests: session texts, device type, server
 * addresses and the files read or made at set-up. The tests use its setters and getters directly
 * and send no request. Output arguments start with a wrong value where the test has to show that
 * they are overwritten.
 */
#include <gtest/gtest.h>

#include "support/main_service_fixture.h"

using namespace testing_support;

using MainSession = MainServiceTest;

TEST_F(MainSession, DeviceTypeAndSessionTextsComeBackAsSet) {
    MainNetWork& main = Main();
    main.SetDevType(L"6");
    EXPECT_STREQ(main.GetDevType(), L"6");
    EXPECT_EQ(main.GetDevTypeNo(), 0);   // only a login check sets the number

    main.SetSessionInfo("S-1", L"小明");
    std::string session;
    EXPECT_EQ(main.GetSessionID(session), "S-1");
    std::wstring user;
    main.GetUserID(user);
    EXPECT_EQ(user, L"小明");
    std::string ansi = "stale";
    main.GetUserIDAnsi(ansi);
    EXPECT_EQ(ansi, "");   // the narrow id comes only from a login reply

    // The copy is an array that belongs to the caller, who either passes it back in to be replaced
    // or frees it with delete[].
    char* copy = main.DupSessionID(nullptr);
    EXPECT_STREQ(copy, "S-1");
    copy = main.DupSessionID(copy);   // frees the previous copy
    EXPECT_STREQ(copy, "S-1");
    delete[] copy;
}

TEST_F(MainSession, ResetSessionClearsTheSessionAndKeepsTheServers) {
    MainNetWork& main = Main();
    main.SetDevType(L"6");
    main.SetSessionInfo("S-1", L"u");
    std::string ipBefore;
    uint16_t portBefore = 0;
    ASSERT_EQ(main.GetKNSSrvAddr(ipBefore, portBefore), 0);

    EXPECT_EQ(main.ResetSession(), 0);
    EXPECT_STREQ(main.GetDevType(), L"");
    std::string session = "x";
    EXPECT_EQ(main.GetSessionID(session), "");
    std::string ip;
    uint16_t port = 0;
    // Asked again after the reset: the addresses belong to the configuration, not to the session,
    // so no new set-up is needed before the next login.
    main.GetKNSSrvAddr(ip, port);
    EXPECT_EQ(ip, ipBefore);
    EXPECT_EQ(port, portBefore);
    EXPECT_TRUE(main.GetServerAddress(ServerKind::KIS));
}

TEST_F(MainSession, MissingConfigLeavesEveryServerUnset) {
    // Has to happen before Main() is called, so that the object finds no file when it is set up.
    std::filesystem::remove("config.ini");
    MainNetWork& main = Main();
    for (ServerKind kind : {ServerKind::KMS, ServerKind::KIS, ServerKind::KNS, ServerKind::KPS, ServerKind::KUS,
                            ServerKind::KDS, ServerKind::SCENEKDS})
        EXPECT_FALSE(main.GetServerAddress(kind));
    EXPECT_EQ(main.GetDnsKey(), 1);
    std::string ip;
    // Starts at 7 to show that a failed call still writes the port, as 0.
    uint16_t port = 7;
    EXPECT_EQ(main.GetKNSSrvAddr(ip, port), -1);
    EXPECT_EQ(port, 0);
}

TEST_F(MainSession, MissingRankingFileIsCreatedEmpty) {
    Main();
    EXPECT_TRUE(std::filesystem::exists("Data/KNSServerSort.xml"));
}

TEST_F(MainSession, SetCallBackFuncStoresTheMachineId) {
    // The id is the first adapter's hardware address, or empty without one.
    std::string id = Main().GetMachineID();
    // Six pairs of hex digits with five separators make 6 * 2 + 5 = 17 characters.
    EXPECT_TRUE(id.empty() || id.size() == 17) << id;
}
