// Signing in through the real network library: the lobby's login check with a right and
// a wrong password, and the room link's registration that completes a lobby's login.
#include <gtest/gtest.h>

#include "support/net_client.h"
#include "support/service_fixture.h"

namespace service_testing {
namespace {

class LoginTest : public ServiceTest {};

TEST_F(LoginTest, RightPasswordGivesASessionAndWrongOnesAreRefused) {
    NetClient client;
    ASSERT_EQ(client.LogIn("alice", kAlicePassword), 0);
    std::string session;
    client.Main().GetSessionID(session);
    EXPECT_EQ(session.size(), 32u);
    std::wstring userId;
    client.Main().GetUserID(userId);
    EXPECT_EQ(userId, std::to_wstring(MemberId("alice")));

    struct Case {
        const char* name;
        const char* password;
    };
    const Case refused[] = {{"alice", kBobPassword}, {"alice", ""}, {"nobody", kAlicePassword}, {"", ""}};
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.password);
        NetClient other;
        EXPECT_NE(other.LogIn(c.name, c.password), 0);
        std::optional<NetResult> report = other.WaitFor(6309);
        ASSERT_TRUE(report);
        EXPECT_EQ(report->result, -2204);
    }
}

}  // namespace
}  // namespace service_testing
