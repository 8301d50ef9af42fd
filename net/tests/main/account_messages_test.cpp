/*
 * Runs logins, account requests and user lists of the network object against a scripted server,
 * and checks the request bodies, the session values kept and the callbacks made. A test scripts a
 * reply for each command number before it makes the call, then reads the recorded callbacks. The
 * result of NormalLogCheck is checked as soon as it returns, while the other requests are answered
 * later and need a wait on the number of recorded calls. That number adds up until the recorder is
 * reset, so loops either reset it or count on from its current value.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/network_log.h"
#include "core/result_codes.h"
#include "karvonet/account_records.h"
#include "karvonet/getter_interfaces.h"
#include "support/main_service_fixture.h"

using namespace testing_support;

class AccountMessages : public MainServiceTest {};

namespace {

// The lobby's account object: login name, password, third text, device type, user type.
class Account : public IUserID_Password {
public:
    Account(std::wstring user, std::wstring password, std::wstring devType)
        : m_user(std::move(user)), m_password(std::move(password)), m_devType(std::move(devType)) {}
    // The getters hand out pointers into the member strings, so the account has to outlive the
    // login call that reads them.
    const wchar_t* GetUserID() override { return m_user.c_str(); }
    const wchar_t* GetPassword() override { return m_password.c_str(); }
    const wchar_t* GetThirdText() override { return L""; }
    const wchar_t* GetDevType() override { return m_devType.c_str(); }
    const wchar_t* GetUserType() override { return L"0"; }
    // Null, unlike the empty third text; the logins below succeed with it, so they must not depend
    // on this value.
    const wchar_t* GetSixthText() override { return nullptr; }

private:
    std::wstring m_user, m_password, m_devType;
};

const char* kLoginRows =
    "<ROOT><ITEM><SESSIONID>SESS-9</SESSIONID><USERID>歌手1</USERID><WLAN>203.0.113.7</WLAN></ITEM></ROOT>";

std::string LocalIP() {
    // A result of 0 means no address was found, and loopback takes its place. Login bodies are
    // compared as whole text, so the request has to carry this same value.
    std::string ip;
    if (GetLocalIPString(ip) == 0) ip = "127.0.0.1";
    return ip;
}

}  // namespace

TEST_F(AccountMessages, LoginCheckFollowsTheDeviceType) {
    // The device type picks the command. Only type 1 reports a successful login through the
    // callback; with 6 and 5 the caller learns of it from the return value and the stored session.
    struct Case { const wchar_t* devType; uint16_t command; bool callsBack; };
    const Case cases[] = {{L"6", 6309, false}, {L"5", 2576, false}, {L"1", 1001, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // A new server for each case, so the request count checked below starts at zero.
        StandInServer server;
        WriteConfig({"KMS", "KIS", "KPS"}, server.IP(), server.Port());
        server.Script(2009, ScriptedAnswer::Compressed("<ROOT/>"));   // a server list without rows
        server.Script(c.command, ScriptedAnswer::Compressed(kLoginRows));
        Calls().Reset();
        // Copies the login record out of the untyped callback pointer. The cast fits login events
        // alone, so the server-list event, null data and any count other than 56 are left
        // undecoded.
        Calls().SetDecoder([](void* data, int count, int event, int) -> std::any {
            if (event == 2009 || !data || count != 56) return {};
            return *static_cast<LoginSessionInfo*>(data);
        });
        MainNetWork main;
        main.SetCallBackFunc(&CallbackRecorder::Callback);
        main.SetLanServerAddress(server.Address());
        Account account(L"me@example.com", L"secret", c.devType);

        EXPECT_EQ(main.NormalLogCheck(&account), 0);
        std::string session;
        EXPECT_EQ(main.GetSessionID(session), "SESS-9");
        EXPECT_EQ(main.GetWanIP(), "203.0.113.7");
        std::string ansi;
        main.GetUserIDAnsi(ansi);
        // The same literal as in the reply, so the name is expected back byte for byte.
        EXPECT_EQ(ansi, "歌手1");
        ASSERT_EQ(server.RequestsFor(c.command).size(), 1u);
        EXPECT_EQ(server.RequestsFor(c.command)[0].body,
                  XmlBody("<USERID>me@example.com</USERID><PASSWORD>secret</PASSWORD><DEVTYPE>" +
                          std::string(c.devType == std::wstring(L"6") ? "6" : c.devType == std::wstring(L"5") ? "5" : "1") +
                          "</DEVTYPE><USERTYPE>0</USERTYPE><ULANIP>" + LocalIP() + "</ULANIP>"));

        // The recorder may also hold calls of other events, so only successful ones for this
        // command are collected.
        std::vector<RecordedCall> logins;
        for (const RecordedCall& call : Calls().Calls())
            if (call.event == c.command && call.result == 0) logins.push_back(call);
        ASSERT_EQ(logins.size(), c.callsBack ? 1u : 0u);
        if (c.callsBack) {
            // Throws if the decoder left the value empty, so this line also confirms the count of
            // 56.
            auto info = std::any_cast<LoginSessionInfo>(logins[0].data);
            EXPECT_EQ(info.sessionId, "SESS-9");
            EXPECT_EQ(info.userId, L"歌手1");
        }
    }
}

TEST_F(AccountMessages, LoginFailuresCarryTheDeviceTypesEvent) {
    // The four causes are a negative result from the server, success without a body, a closed
    // connection, and a body that cannot be decompressed. The method returns -1 for each of them,
    // so only the callback's result tells them apart. Type 6 calls back here too, although its
    // successful login is silent.
    struct Case { const wchar_t* devType; ScriptedAnswer answer; int event; int result; };
    const Case cases[] = {
        {L"6", ScriptedAnswer::Packet(-7), 6309, -7},
        {L"1", ScriptedAnswer::Packet(0), 1001, kResultNoLoginBody},
        {L"6", ScriptedAnswer::CloseWithoutReply(), 6309, kResultNetworkFailed},
        {L"1", ScriptedAnswer::Packet(0, "not compressed"), 1001, kResultBadReplyBody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        m_server.Script(2009, ScriptedAnswer::Compressed("<ROOT/>"));
        m_server.Script(static_cast<uint16_t>(c.event), c.answer);
        Calls().Reset();
        MainNetWork main;
        main.SetCallBackFunc(&CallbackRecorder::Callback);
        Account account(L"me", L"pw", c.devType);
        EXPECT_EQ(main.NormalLogCheck(&account), -1);
        auto calls = Calls().Calls();
        ASSERT_FALSE(calls.empty());
        // The login's own call is expected last, after whatever the exchange before it recorded.
        EXPECT_EQ(calls.back().event, c.event);
        EXPECT_EQ(calls.back().result, c.result);
    }
}

TEST_F(AccountMessages, LoginReplyWithoutRowsKeepsThePreviousSession) {
    // A readable reply without rows counts as a success: the return value is 0, the stored session
    // stays, and the callback delivers the old id.
    m_server.Script(1001, ScriptedAnswer::Compressed("<ROOT/>"));
    m_server.Script(2009, ScriptedAnswer::Compressed("<ROOT/>"));
    Calls().SetDecoder([](void* data, int count, int, int) -> std::any {
        return data && count == 56 ? std::any(*static_cast<LoginSessionInfo*>(data)) : std::any();
    });
    MainNetWork& main = Main();
    main.SetSessionInfo("OLD", L"old-user");
    Account account(L"me", L"pw", L"1");
    EXPECT_EQ(main.NormalLogCheck(&account), 0);
    auto login = Calls().Calls().back();
    ASSERT_EQ(login.event, 1001);
    EXPECT_EQ(std::any_cast<LoginSessionInfo>(login.data).sessionId, "OLD");
}

TEST_F(AccountMessages, ClosingMakesTheLoginSilent) {
    // This answer would normally be reported as a failed login. The closing flag suppresses the
    // callback but not the -1 returned to the caller.
    m_server.Script(1001, ScriptedAnswer::Packet(-3));
    m_server.Script(2009, ScriptedAnswer::Compressed("<ROOT/>"));
    MainNetWork& main = Main();
    main.SetClosing(true);
    Account account(L"me", L"pw", L"1");
    EXPECT_EQ(main.NormalLogCheck(&account), -1);
    for (const RecordedCall& call : Calls().Calls()) EXPECT_NE(call.event, 1001);
}

TEST_F(AccountMessages, RequestBodiesAreThoseTheServerExpects) {
    MainNetWork& main = Main();
    main.SetDevType(L"6");
    // QuitKis takes no arguments and sends this stored id.
    main.SetSessionInfo("S1", L"u");
    // The order is that of the account getters: user, password, third text, device type, user
    // type. The password holds markup characters to show that they are escaped in the body.
    const std::wstring account[5] = {L"名字", L"pw&<", L"", L"6", L"0"};
    // The new password sits at index 3. Index 2 must not show up in a body.
    const std::wstring texts[4] = {L"u1", L"old", L"ignored", L"new"};
    struct Case { std::function<int()> call; uint16_t command; std::string fields; };
    const std::string mac = main.GetMachineID();
    // A machine may have no number to report; the request then carries an empty element, and the
    // expected text follows suit.
    const std::string macField = mac.empty() ? "<MACHINENO/>" : "<MACHINENO>" + mac + "</MACHINENO>";
    const Case cases[] = {
        {[&] { return main.KisLogCheck(account); }, 6309,
         "<USERID>&#x540D;&#x5B57;</USERID><PASSWORD>pw&amp;&lt;</PASSWORD><DEVTYPE>6</DEVTYPE><USERTYPE>0</USERTYPE>"
         "<ULANIP>" + LocalIP() + "</ULANIP><MACADDR/>"},
        {[&] { return main.KisAcountCheck(texts); }, 2501, "<USERID>u1</USERID><PASSWORD>old</PASSWORD>"},
        {[&] { return main.ChangePassword(texts); }, 2509,
         "<USERID>u1</USERID><PASSWORD>old</PASSWORD><PASSWORDNEW>new</PASSWORDNEW>"},
        {[&] { return main.DeleteAccount(L"u2"); }, 533, "<USERID>u2</USERID>"},
        {[&] { return main.QuitKis(); }, 10, "<SESSIONID>S1</SESSIONID>"},
        {[&] { return main.UserRegistNotIE(L"a@b", L"u3", L"p3"); }, 2546,
         "<EMAIL>a@b</EMAIL><USERID>u3</USERID><UPWD>p3</UPWD>"},
        {[&] { return main.FindPassword(L"u4", 2); }, 2547, "<USERID>u4</USERID><OPTTYPE>2</OPTTYPE>"},
        {[&] { return main.GetUserList(2, 12); }, 532,
         macField + "<PAGECOUNT>12</PAGECOUNT><CURRPAGE>2</CURRPAGE>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        m_server.Script(c.command, ScriptedAnswer::Packet(0));
        // Taken before the call, because the answer may be recorded before the wait begins. The
        // recorder is not reset in this loop, so the wait is for one call more than before.
        size_t before = Calls().Count();
        ASSERT_EQ(c.call(), 0);
        ASSERT_TRUE(Calls().WaitFor(before + 1));
        auto bodies = BodiesFor(c.command);
        // Holds because no command number occurs twice in the table.
        ASSERT_EQ(bodies.size(), 1u);
        EXPECT_EQ(bodies[0], XmlBody(c.fields));
    }
}

TEST_F(AccountMessages, RegistrationByMachineNumberChangesWhatLaterRequestsSend) {
    m_server.Script(529, ScriptedAnswer::Compressed("<ROOT><ITEM><USERID>新用户</USERID><PASSWORD>p</PASSWORD></ITEM></ROOT>",
                                                    Compression::Gzip, 0));
    m_server.Script(532, ScriptedAnswer::Packet(0));
    Calls().SetDecoder(VectorDecoder<FiveWStringRecord>());
    MainNetWork& main = Main();
    // The number passed here is kept by the object, and the list request further down has to send
    // it in place of the machine's own.
    ASSERT_EQ(main.UserRegistByMachineNo(L"AA:BB"), 0);
    ASSERT_TRUE(Calls().WaitFor(1));
    auto call = Calls().Calls()[0];
    EXPECT_EQ(call.event, 529);
    auto records = std::any_cast<std::vector<FiveWStringRecord>>(call.data);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text1, L"新用户");
    EXPECT_EQ(records[0].text2, L"p");
    EXPECT_EQ(BodiesFor(529)[0], XmlBody("<MACHINENO>AA:BB</MACHINENO>"));

    main.GetUserList(1, 5);
    // The registration's call is still in the recorder, so the list answer is the second.
    ASSERT_TRUE(Calls().WaitFor(2));
    EXPECT_EQ(BodiesFor(532)[0], XmlBody("<MACHINENO>AA:BB</MACHINENO><PAGECOUNT>5</PAGECOUNT><CURRPAGE>1</CURRPAGE>"));
}

TEST_F(AccountMessages, UserListReadsItsPageHeaderAndNeedsRows) {
    struct Case { std::string xml; int result; size_t rows; };
    // A reply without rows becomes an error for the caller, even though the server's own result is
    // 0.
    const Case cases[] = {
        {"<ROOT><ITEM><USERID>a</USERID><NICKNAME>小</NICKNAME></ITEM><ITEM><USERID>b</USERID></ITEM></ROOT>", 0, 2},
        {"<ROOT/>", kResultNoUserRows, 0},
    };
    for (const Case& c : cases) {
        Calls().Reset();
        Calls().SetDecoder(VectorDecoder<MachineUserRecord>());
        // The header comes before the rows and holds, in order, the page total 4, the current page
        // 2 and the list value 9. The first record is expected to repeat all three.
        m_server.Script(532, ScriptedAnswer::Compressed(c.xml, Compression::Zlib, 0, ListHeader(4, 2, 9)));
        Main().GetUserList(2, 2);
        ASSERT_TRUE(Calls().WaitFor(1));
        auto call = Calls().Calls()[0];
        EXPECT_EQ(call.result, c.result);
        // The failing case has no records to read.
        if (c.rows == 0) continue;
        auto records = std::any_cast<std::vector<MachineUserRecord>>(call.data);
        ASSERT_EQ(records.size(), c.rows);
        EXPECT_EQ(records[0].currentPage, 2);
        EXPECT_EQ(records[0].pageTotal, 4);
        EXPECT_EQ(records[0].listValue, 9);
        EXPECT_EQ(records[0].NICKNAME, L"小");
        EXPECT_EQ(records[1].NICKNAME, L"");   // nothing leaks from the row before
    }
    // A paged reply shorter than its header cannot be read.
    Calls().Reset();
    m_server.Script(532, ScriptedAnswer::Packet(0, "short"));
    Main().GetUserList(1, 1);
    ASSERT_TRUE(Calls().WaitFor(1));
    EXPECT_EQ(Calls().Calls()[0].result, kResultBadReplyBody);
}

TEST_F(AccountMessages, ThePasswordNeverReachesTheLog) {
    NetLog().Configure(NetWorkLog::kFixedFile, 5);
    m_server.Script(2009, ScriptedAnswer::Compressed("<ROOT/>"));
    m_server.Script(1001, ScriptedAnswer::Compressed(kLoginRows));
    // The login is scripted to succeed, so a request that contains the password really is built
    // and sent while logging is on.
    Account account(L"me", L"VerySecret42", L"1");
    Main().NormalLogCheck(&account);
    NetLog().Configure(0x20, 0);
    // A relative path, so the log is looked for in the working directory of the test.
    std::ifstream log("NetWorkLog.log");
    std::stringstream text;
    text << log.rdbuf();
    // Without this check a missing or empty log would pass the search below and prove nothing.
    EXPECT_FALSE(text.str().empty());
    EXPECT_EQ(text.str().find("VerySecret42"), std::string::npos);
}
