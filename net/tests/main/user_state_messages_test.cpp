/*
 * Runs the calls that report a member's state, tone, rights and address against a scripted server.
 * One table gives the command number and XML body expected from each call, another scripts a reply
 * and states the count, event, result and data the callback must bring. Smaller tests cover a call
 * with nobody signed in, input refused before any connection, and a call that runs on its own
 * thread. In the calls whose last argument is a flag, 1 returns 0 and the other values tried
 * return -1, although the request goes out either way.
 */
#include "main/user_state_messages.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <type_traits>

#include "core/result_codes.h"
#include "karvonet/getter_interfaces.h"
#include "karvonet/user_state_records.h"
#include "support/main_service_fixture.h"
#include "support/message_cases.h"

using namespace testing_support;

// Keeps the sign-in as a separate step instead of part of the setup, so a test can also run with
// nobody signed in.
class UserStateMessages : public MainServiceTest {
protected:
    // Sets the values that the expected bodies repeat, so a change here must be made there too.
    // The name ends in a character outside ASCII on purpose: U+5F20 has to appear in a body as the
    // reference &#x5F20;. The returned reference is to the shared Main() object, and later
    // settings add to these.
    MainNetWork& SignedIn() {
        MainNetWork& main = Main();
        main.SetSessionInfo("S-1", L"u\u5F20");
        main.SetAccount(L"me@k.cn");
        main.SetMachineID("00:1A:2B:3C:4D:5E");
        return main;
    }
};

namespace {

// Plays the caller's side of the state interface with fixed answers, which come back in the
// request as TERMINER 6, STATE 1 and the IPADDR text.
class LobbyState : public IUserStateInfo {
public:
    // Left public so that a test can put nullptr here; the request then carries an empty IPADDR
    // element instead of leaving it out.
    const wchar_t* address = L"10.0.0.8";
    int GetTerminalType() override { return 6; }
    int GetState() override { return 1; }
    const wchar_t* GetIPAddress() override { return address; }
};

// The four rights as the lobby reads them: the getters in slot order.
std::any SeeRights(void* data, int, int, int) {
    // A reply without data gives an empty any, so a row that expects a failure can use the same
    // decoder.
    if (!data) return {};
    // Going back from void* is valid only if the pointer was an IUserRightList* when it became
    // void*, because static_cast adjusts nothing here.
    auto* rights = static_cast<IUserRightList*>(data);
    // The values are copied out as plain numbers, so the later check does not need the rights
    // object itself.
    return std::array<int, 4>{rights->GetVod(), rights->GetUpload(), rights->GetVodCoins(), rights->GetUploadCoins()};
}

// The two fields that open the body of each signed-in request below; they must agree with what
// SignedIn() sets.
const std::string kUserAndAccount = "<USERID>u&#x5F20;</USERID><EMAIL>me@k.cn</EMAIL>";

}  // namespace

TEST_F(UserStateMessages, SendEachRequestAsTheServerExpects) {
    MainNetWork& main = SignedIn();
    main.SetClientIP("203.0.113.9");
    // Both states are captured by reference in the table's calls and therefore live in the test
    // body until the table is done.
    LobbyState state;
    LobbyState stateWithoutAddress;
    stateWithoutAddress.address = nullptr;
    // The zero in the middle shows that the given length, not a terminator, ends the sound. The
    // seven bytes 52 49 46 46 00 FF 10 become UklG, RgD/ and EA==, the last group holding one byte
    // and two pads.
    const char sound[] = {'R', 'I', 'F', 'F', '\0', '\xFF', '\x10'};
    // Wraps a call so that the room node rows are replaced just before it runs. The inner lambda
    // holds copies of the row and the call, since it outlives both parameters.
    auto withKnsRow = [](XmlRow row, auto call) {
        return [row, call](MainNetWork& m) {
            m.SetKnsRows({row});
            return call(m);
        };
    };
    auto setState = [&](MainNetWork& m) { return m.SetUserState(&state); };
    const std::string stateFields =
        "<STATE>1</STATE><IPADDR>10.0.0.8</IPADDR><MACADDR>00:1A:2B:3C:4D:5E</MACADDR><TERMINER>6</TERMINER>";
    // The rows share one object, so their order matters: the state request without room nodes
    // stands before those that set a node, as the node would stay and add a KNSID element.
    ExpectRequests(main, m_server, {
        {"own address: the header alone", [](MainNetWork& m) { return m.GetLocalIP(1); }, 0, 6317, ""},
        {"own address here", [](MainNetWork& m) { return m.GetLocalIP(0); }, -1, 6317, ""},
        {"voice tone", [](MainNetWork& m) { return m.GetUserTone(1); }, 0, 6318, XmlBody(kUserAndAccount)},
        {"voice tone here", [](MainNetWork& m) { return m.GetUserTone(3); }, -1, 6318, XmlBody(kUserAndAccount)},
        {"rights", [](MainNetWork& m) { return m.GetUserRight(1); }, 0, 6319, XmlBody(kUserAndAccount)},
        {"rights here", [](MainNetWork& m) { return m.GetUserRight(-1); }, -1, 6319, XmlBody(kUserAndAccount)},
        {"pause notices", [](MainNetWork& m) { return m.GetPauseMsg(6); }, 0, 2011, XmlBody("<DEVTYPE>6</DEVTYPE>")},
        {"state without room nodes", setState, 0, 6303, XmlBody(kUserAndAccount + stateFields)},
        {"state on the first room node", withKnsRow({{"IP", "1.1.1.1"}, {"KNSID", "12"}}, setState), 0, 6303,
         XmlBody(kUserAndAccount + stateFields + "<KNSID>12</KNSID>")},
        {"state on a room node without id", withKnsRow({{"IP", "1.1.1.1"}}, setState), 0, 6303,
         XmlBody(kUserAndAccount + stateFields + "<KNSID/>")},
        {"state without address", [&](MainNetWork& m) {
             // Removes the node left by the rows above; otherwise the body would end in a KNSID
             // element.
             m.SetKnsRows({});
             return m.SetUserState(&stateWithoutAddress);
         }, 0, 6303,
         XmlBody(kUserAndAccount + "<STATE>1</STATE><IPADDR/><MACADDR>00:1A:2B:3C:4D:5E</MACADDR><TERMINER>6</TERMINER>")},
        {"save tone", [&](MainNetWork& m) { return m.SaveUserTone(3, L"440.5", 1, sound, sizeof sound, -7); }, 0, 6316,
         XmlBody(kUserAndAccount + "<TONE>3</TONE><HERTZ>440.5</HERTZ><SEX>1</SEX><SOUND>UklGRgD/EA==</SOUND>"
                                   "<IPADDRESS>203.0.113.9</IPADDRESS><TREBLE>-7</TREBLE>")},
        {"save tone without sound or frequency", [](MainNetWork& m) { return m.SaveUserTone(0, nullptr, 2, nullptr, 0, 0); },
         0, 6316,
         XmlBody(kUserAndAccount + "<TONE>0</TONE><HERTZ/><SEX>2</SEX><SOUND/><IPADDRESS>203.0.113.9</IPADDRESS>"
                                   "<TREBLE>0</TREBLE>")},
    });
}

TEST_F(UserStateMessages, PauseNoticesNeedNobodySignedIn) {
    m_server.Script(2011, ScriptedAnswer::Packet(0));
    EXPECT_EQ(Main().GetPauseMsg(6), 0);
    // GetPauseMsg returns before the exchange is over, so the body is looked at only after the
    // callback has come.
    ASSERT_TRUE(Calls().WaitFor(1));
    EXPECT_EQ(BodiesFor(2011), std::vector<std::string>{XmlBody("<DEVTYPE>6</DEVTYPE>")});
}

// A negative length and a length without a sound are both refused with -1. No sound with length 0
// is valid, as the request table shows with its empty SOUND element.
TEST_F(UserStateMessages, SaveToneRefusesALengthThatDoesNotDescribeTheSound) {
    MainNetWork& main = SignedIn();
    const char sound[] = "abc";
    EXPECT_EQ(main.SaveUserTone(1, L"1", 1, sound, -1, 1), -1);
    EXPECT_EQ(main.SaveUserTone(1, L"1", 1, nullptr, 4, 1), -1);
    // No thread record, connection or callback may exist: the refusal comes before any work is
    // started.
    EXPECT_EQ(main.ThreadRecordCount(), 0u);
    EXPECT_EQ(m_server.ConnectionCount(), 0);
    EXPECT_EQ(Calls().Count(), 0u);
    EXPECT_EQ(main.SetUserState(nullptr), -1);
    EXPECT_EQ(m_server.ConnectionCount(), 0);
}

// Each row names the command, the reply, the call, then the callback's count, event and result,
// its decoder and its check. The count is not a number of rows: it is 4 for two addresses as well
// as for three tones, and 0 for notices that do carry data.
TEST_F(UserStateMessages, TurnEachReplyIntoItsCallback) {
    auto tone = [](MainNetWork& m) { return m.GetUserTone(1); };
    auto rights = [](MainNetWork& m) { return m.GetUserRight(1); };
    auto pause = [](MainNetWork& m) { return m.GetPauseMsg(6); };
    // Takes the rights in the order of SeeRights. In the mixed row VOD is "true" and gives 1,
    // while "True", "1" and the absent UPLOADCOINS give 0, hence 1, 0, 0, 0. The extra parentheses
    // around the cast keep the macro from splitting it at the comma in the array type.
    auto expectRights = [](std::array<int, 4> expected) {
        return [expected](const std::any& data) { EXPECT_EQ((std::any_cast<std::array<int, 4>>(data)), expected); };
    };
    ExpectReplies(SignedIn(), m_server, {
        {"own address", 6317,
         ScriptedAnswer::Compressed("<ROOT><ITEM><IP>203.0.113.9</IP></ITEM><ITEM><IP>10.0.0.1</IP></ITEM></ROOT>"),
         [](MainNetWork& m) { return m.GetLocalIP(1); }, 4, 6317, 0, VectorDecoder<std::string>(),
         [](const std::any& data) {
             EXPECT_EQ(std::any_cast<std::vector<std::string>>(data),
                       (std::vector<std::string>{"203.0.113.9", "10.0.0.1"}));
         }},
        {"voice tones of three rows", 6318,
         ScriptedAnswer::Compressed("<ROOT><ITEM><SEX>1</SEX><TONE>3</TONE><HERTZ>440</HERTZ><TREBLE>2</TREBLE>"
                                    "<IP>1.2.3.4</IP></ITEM><ITEM><TONE>5</TONE></ITEM><ITEM><HERTZ>高</HERTZ></ITEM></ROOT>"),
         tone, 4, 6318, 0, VectorDecoder<UserToneInfo>(),
         [](const std::any& data) {
             const auto tones = std::any_cast<std::vector<UserToneInfo>>(data);
             // A failed ASSERT leaves just this lambda, which is enough to stop the indexing below
             // from running past the end.
             ASSERT_EQ(tones.size(), 3u);
             EXPECT_EQ(tones[0].SEX, "1");
             EXPECT_EQ(tones[0].TONE, "3");
             EXPECT_EQ(tones[0].HERTZ, "440");
             EXPECT_EQ(tones[0].TREBLE, "2");
             EXPECT_EQ(tones[0].IP, "1.2.3.4");
             EXPECT_EQ(tones[1].TONE, "5");
             // An element absent from a row leaves its field empty; nothing is carried over from
             // the row before, whose SEX was 1.
             EXPECT_EQ(tones[1].SEX, "");
             EXPECT_EQ(tones[2].HERTZ, "\xE9\xAB\x98");   // the reply's UTF-8 bytes, unconverted
         }},
        {"no tone on record", 6318, ScriptedAnswer::Packet(-119), tone, 0, 6318, -119, {}, {}},
        {"tone without body", 6318, ScriptedAnswer::Packet(0), tone, 0, 6318, kResultBadReplyBody, {}, {}},
        {"rights: only the exact text true, only the first row", 6319,
         ScriptedAnswer::Compressed("<ROOT><ITEM><VOD>true</VOD><UPLOAD>True</UPLOAD><VODCOINS>1</VODCOINS></ITEM>"
                                    "<ITEM><VOD>true</VOD><UPLOAD>true</UPLOAD><VODCOINS>true</VODCOINS>"
                                    "<UPLOADCOINS>true</UPLOADCOINS></ITEM></ROOT>"),
         rights, 4, 6319, 0, SeeRights, expectRights({1, 0, 0, 0})},
        {"all rights", 6319,
         ScriptedAnswer::Compressed("<ROOT><ITEM><VOD>true</VOD><UPLOAD>true</UPLOAD><VODCOINS>true</VODCOINS>"
                                    "<UPLOADCOINS>true</UPLOADCOINS></ITEM></ROOT>"),
         rights, 4, 6319, 0, SeeRights, expectRights({1, 1, 1, 1})},
        {"rights without rows", 6319, ScriptedAnswer::Compressed("<ROOT/>"), rights, 0, 6319, kResultNoRowsFamily,
         SeeRights, {}},
        {"pause notices", 2011,
         ScriptedAnswer::Compressed("<ROOT><ITEM><STARTTIME>2024-01-01 00:00:00</STARTTIME>"
                                    "<ENDTIME>2024-01-01 06:00:00</ENDTIME><PUBLISHTIME>2023-12-30</PUBLISHTIME>"
                                    "<TITLE>系统维护</TITLE><CONTENT>服务暂停</CONTENT></ITEM></ROOT>",
                                    Compression::Gzip),
         pause, 0, 2011, 0, VectorDecoder<PauseMsgInfo>(),
         [](const std::any& data) {
             const auto notices = std::any_cast<std::vector<PauseMsgInfo>>(data);
             ASSERT_EQ(notices.size(), 1u);
             // Notice fields are wide text converted from the reply's UTF-8, unlike the tone
             // fields above, which keep the bytes as they came.
             EXPECT_EQ(notices[0].STARTTIME, L"2024-01-01 00:00:00");
             EXPECT_EQ(notices[0].ENDTIME, L"2024-01-01 06:00:00");
             EXPECT_EQ(notices[0].PUBLISHTIME, L"2023-12-30");
             EXPECT_EQ(notices[0].TITLE, L"\u7CFB\u7EDF\u7EF4\u62A4");
             EXPECT_EQ(notices[0].CONTENT, L"\u670D\u52A1\u6682\u505C");
         }},
        {"no pause notices", 2011, ScriptedAnswer::Compressed("<ROOT></ROOT>"), pause, 0, 2011, kResultNoRowsFamily, {},
         {}},
        {"state", 6303, ScriptedAnswer::Compressed("<ROOT><ITEM><USERID>张三</USERID></ITEM><ITEM/></ROOT>"),
         [](MainNetWork& m) {
             // The state ends with this lambda, so its getters cannot be called once SetUserState
             // has returned.
             LobbyState state;
             return m.SetUserState(&state);
         },
         0, 6303, 0, VectorDecoder<std::wstring>(),
         [](const std::any& data) {
             // The empty second row still counts and gives an empty name, so positions in the list
             // match positions in the reply.
             EXPECT_EQ(std::any_cast<std::vector<std::wstring>>(data),
                       (std::vector<std::wstring>{L"\u5F20\u4E09", L""}));
         }},
        {"tone saved", 6316, ScriptedAnswer::Packet(0), [](MainNetWork& m) { return m.SaveUserTone(1, L"1", 1, "a", 1, 1); },
         0, 6316, 0, {}, {}},
        {"tone refused", 6316, ScriptedAnswer::Packet(-3), [](MainNetWork& m) { return m.SaveUserTone(1, L"1", 1, "a", 1, 1); },
         0, 6316, -3, {}, {}},
    });
}

TEST_F(UserStateMessages, SynchronousToneCallsBackBeforeItReturns) {
    // Script and decoder have to be in place first, because the callback already runs inside the
    // call.
    m_server.Script(6318, ScriptedAnswer::Compressed("<ROOT><ITEM><TONE>3</TONE></ITEM></ROOT>"));
    Calls().SetDecoder(VectorDecoder<UserToneInfo>());
    // With flag 0 the return of -1 does not mean failure; the outcome is in the callback alone.
    EXPECT_EQ(SignedIn().GetUserTone(0), -1);
    const auto calls = Calls().Calls();   // no waiting
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].thread, std::this_thread::get_id());
    EXPECT_EQ(calls[0].count, 4);
    EXPECT_EQ(std::any_cast<std::vector<UserToneInfo>>(calls[0].data).at(0).TONE, "3");
}

// Code that holds an interface pointer cannot delete through it, so the state stays the property
// of the caller who made it.
static_assert(!std::is_destructible_v<IUserStateInfo>);
