/*
 * Checks the charge, figures, area, permission and order number requests of MainNetWork both ways:
 * the XML they send to a scripted server and the callbacks made from its replies. Callback data
 * comes as a void pointer whose real type depends on the event and the result, so small decoder
 * functions copy it into values that can be compared after the callback has ended. The charge is
 * the special case: on success its callback carries the server's answer, on failure the caller's
 * own charge. Further tests cover the routing to the pay server, a configuration without one, and
 * reply handlers called directly.
 */
#include "main/charge_messages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <type_traits>

#include "core/result_codes.h"
#include "karvonet/charge_records.h"
#include "karvonet/getter_interfaces.h"
#include "support/main_service_fixture.h"
#include "support/message_cases.h"

using namespace testing_support;

class ChargeMessages : public MainServiceTest {
protected:
    // Gives the session, user and account that the expected bodies contain; the user's U+5F20
    // appears there as &#x5F20;. Tests that change the server configuration do so before they call
    // this.
    MainNetWork& SignedIn() {
        MainNetWork& main = Main();
        main.SetSessionInfo("S-1", L"u\u5F20");
        main.SetAccount(L"me@k.cn");
        return main;
    }
};

namespace {

// The lobby's own charge record: its texts may be missing.
class LobbyCharge : public IChargeFeeinParam {
public:
    int kind = 1;
    // These are plain pointers that own nothing, so a test can set one to null, or swap it after a
    // call to see whether the request still reads the caller's object.
    const wchar_t* songId = L"S1";
    const wchar_t* songName = L"\u6708\u4EAE";
    const wchar_t* orderNo = L"O-77";
    int GetOptType() override { return kind; }
    const wchar_t* GetSongID() override { return songId; }
    const wchar_t* GetSongName() override { return songName; }
    const wchar_t* GetOrderNo() override { return orderNo; }
};

// What a caller reads of a charge through the interface it was handed.
struct ChargeSeen {
    // The texts are held as strings and not as pointers, so the value stays valid after the
    // callback's data is gone.
    int kind;
    std::wstring songId, songName, orderNo;
    // Compares member by member, which lets one EXPECT_EQ check the whole charge.
    bool operator==(const ChargeSeen&) const = default;
};
std::any SeeCharge(void* data, int, int, int) {
    if (!data) return {};
    // The cast is right just for the data of a charge that failed; a successful charge carries an
    // IChargeFeeBack and needs SeeChargeBack.
    auto* charge = static_cast<IChargeFeeinParam*>(data);
    // A std::wstring must not be built from a null pointer, so this relies on the handed-back
    // charge giving empty texts where the caller's gave null.
    return ChargeSeen{charge->GetOptType(), charge->GetSongID(), charge->GetSongName(), charge->GetOrderNo()};
}

struct ChargeBackSeen {
    std::wstring userId, noticeCode;
    int kind;
    bool operator==(const ChargeBackSeen&) const = default;
};
// Counterpart of SeeCharge for a charge that succeeded; without data it gives an empty value in
// the same way.
std::any SeeChargeBack(void* data, int, int, int) {
    if (!data) return {};
    auto* back = static_cast<IChargeFeeBack*>(data);
    return ChargeBackSeen{back->GetUserID(), back->GetNoticeCode(), back->GetOptType()};
}

std::any SeeText(void* data, int, int, int) {
    if (!data) return {};
    // Copies the order number out, since the pointer belongs to the callback.
    return *static_cast<ChargeOrderNo*>(data);
}

const std::string kEmptyChargeRoot = "<ROOT/>";

}  // namespace

TEST_F(ChargeMessages, SendEachRequestAsTheServerExpects) {
    MainNetWork& main = SignedIn();
    LobbyCharge charge;
    // Song name and order number give null while the song id keeps its text. The body is expected
    // to hold <SONGNAME/> and <ORDERNO />, so the elements stay in place without content.
    LobbyCharge chargeWithoutTexts;
    chargeWithoutTexts.kind = 2;
    chargeWithoutTexts.songName = nullptr;
    chargeWithoutTexts.orderNo = nullptr;
    // The device type outlasts the wrapped call: the cases below that set none run with the type
    // of the case before them.
    auto withDevType = [](const wchar_t* devType, auto call) {
        return [devType, call](MainNetWork& m) {
            m.SetDevType(devType);
            return call(m);
        };
    };
    auto figures = [](MainNetWork& m) { return m.GetUserSpecialInfo(); };
    auto permission = [](MainNetWork& m) { return m.GetOperatePermission(5); };
    auto ktv = [](MainNetWork& m) { return m.KtvOperateUpload(L"S1", L"\u6708\u4EAE", 5); };
    const std::string session = "<SESSIONID>S-1</SESSIONID>";
    // The charge, the order number and the device type 6 form of the permission identify the user
    // by these two elements and carry no session; the other requests in the table send the
    // session.
    const std::string userAndAccount = "<USERID>u&#x5F20;</USERID><EMAIL>me@k.cn</EMAIL>";
    // Shared by 6301 and 2554, as the device type changes the command of the song report but not
    // its body. USERID stays empty although a user is signed in.
    const std::string ktvBody =
        XmlBody(session + "<USERID/><SONGID>S1</SONGID><SONGNAME>&#x6708;&#x4EAE;</SONGNAME><OPTTYPE>5</OPTTYPE>");
    // With device type 6 the figures move from 2551 to 6305, the permission from 2553 to 6306 and
    // the song report from 2554 to 6301. Areas and the older charge report keep 2552 and 2555
    // despite type 6, and the charge is 6307 even with type 2. The blanks in the OPTTYPE and
    // ORDERNO tags of the charge are part of the expected text; OPTTYPE has none elsewhere.
    ExpectRequests(main, m_server, {
        {"figures, device type 6", withDevType(L"6", figures), 0, 6305, XmlBody(session)},
        {"figures, device type 2", withDevType(L"2", figures), 0, 2551, XmlBody(session)},
        {"areas", withDevType(L"6", [](MainNetWork& m) { return m.GetAreaInfo(3); }), 0, 2552,
         XmlBody(session + "<TYPEID>3</TYPEID>")},
        {"permission, device type 6", withDevType(L"6", permission), 0, 6306,
         XmlBody(userAndAccount + "<OPTTYPE>5</OPTTYPE>")},
        {"permission, device type 2", withDevType(L"2", permission), 0, 2553,
         XmlBody(session + "<OPTTYPE>5</OPTTYPE>")},
        {"song report, device type 6", withDevType(L"6", ktv), 0, 6301, ktvBody},
        {"song report, device type 2", withDevType(L"2", ktv), 0, 2554, ktvBody},
        {"older charge report", withDevType(L"6", [](MainNetWork& m) { return m.ChargeOperateUpload(1, L"S1", L"\u6B4C"); }),
         0, 2555, XmlBody(session + "<OPTTYPE>1</OPTTYPE><SONGID>S1</SONGID><SONGNAME>&#x6B4C;</SONGNAME>")},
        {"charge", withDevType(L"2", [&](MainNetWork& m) { return m.KPSChargeOperateUpload(&charge); }), 0, 6307,
         XmlBody(userAndAccount + "<OPTTYPE >1</OPTTYPE ><SONGID>S1</SONGID><SONGNAME>&#x6708;&#x4EAE;</SONGNAME>"
                                  "<ORDERNO >O-77</ORDERNO >")},
        {"charge whose getters give null", [&](MainNetWork& m) { return m.KPSChargeOperateUpload(&chargeWithoutTexts); },
         0, 6307, XmlBody(userAndAccount + "<OPTTYPE >2</OPTTYPE ><SONGID>S1</SONGID><SONGNAME/><ORDERNO />")},
        {"order number", [](MainNetWork& m) { return m.KPSGetChargeOrderNo(); }, 0, 6320, XmlBody(userAndAccount)},
    });
}

TEST_F(ChargeMessages, PayCommandsGoToThePayServer) {
    StandInServer kps;
    ConfigureServers({"KIS"});
    // The pay server's address is added behind the existing settings, and the stream is closed by
    // the end of the statement, before SignedIn() first touches the main service.
    std::ofstream("config.ini", std::ios::app) << "KPSSrv_ip = 127.0.0.1\nKPSSrv_port = " << kps.Port() << "\n";
    kps.ScriptDefault(ScriptedAnswer::Packet(0));
    m_server.ScriptDefault(ScriptedAnswer::Packet(0));
    MainNetWork& main = SignedIn();
    // Without type 6 the first three requests below would go out under their other commands, 2551,
    // 2553 and 2554.
    main.SetDevType(L"6");
    LobbyCharge charge;
    main.GetUserSpecialInfo();
    main.GetOperatePermission(1);
    main.KtvOperateUpload(L"S", L"N", 5);
    main.KPSChargeOperateUpload(&charge);
    main.KPSGetChargeOrderNo();
    main.GetAreaInfo(1);
    main.ChargeOperateUpload(1, L"S", L"N");
    // Five pay commands and two ordinary ones make seven callbacks; all have to be in before the
    // servers' lists are counted.
    ASSERT_TRUE(Calls().WaitFor(7));
    // The list holds ints that are narrowed to uint16_t; the numbers fit. The streamed command
    // tells which one failed.
    for (uint16_t command : {6305, 6306, 6301, 6307, 6320}) EXPECT_EQ(kps.RequestsFor(command).size(), 1u) << command;
    for (uint16_t command : {2552, 2555}) EXPECT_EQ(m_server.RequestsFor(command).size(), 1u) << command;
    // The total rules out a request that reached both servers, or an extra one under another
    // command.
    EXPECT_EQ(kps.Requests().size() + m_server.Requests().size(), 7u);
}

TEST_F(ChargeMessages, TurnEachReplyIntoItsCallback) {
    MainNetWork& main = SignedIn();
    LobbyCharge charge;
    // Four cases run this, so the song id is put back first. The change comes after the call has
    // returned but possibly before the reply is handled, so a request still pointing at the
    // caller's object would hand back the changed text.
    auto doCharge = [&](MainNetWork& m) {
        charge.songId = L"S1";
        int started = m.KPSChargeOperateUpload(&charge);
        charge.songId = L"changed after the call";   // the request kept its own copy
        return started;
    };
    auto orderNo = [](MainNetWork& m) { return m.KPSGetChargeOrderNo(); };
    auto figures = [](MainNetWork& m) { return m.GetUserSpecialInfo(); };
    const ChargeSeen given{1, L"S1", L"\u6708\u4EAE", L"O-77"};
    // Used by the three failing charge cases, which differ in their result code but must hand back
    // the same charge.
    auto expectGivenCharge = [&](const std::any& data) { EXPECT_EQ(std::any_cast<ChargeSeen>(data), given); };
    // No device type is set, so figures, permission and song report use their 25xx commands. The
    // number after the call is the expected count: 64 for a charge or order number that succeeded,
    // 96 for one that failed, and 0 for the other replies.
    ExpectReplies(main, m_server, {
        {"figures of two rows", 2551,
         ScriptedAnswer::Compressed(
             "<ROOT><ITEM><GOLDMIC>3</GOLDMIC><LEVEL>五级</LEVEL><SINGC>12</SINGC><EMAIL>first@k.cn</EMAIL>"
             "<NICKNAME>小明</NICKNAME><SEX>1</SEX><TONENAME>男高音</TONENAME><STARTDATE>2020-01-01</STARTDATE></ITEM>"
             "<ITEM><EMAIL>second@k.cn</EMAIL><UPLOADVIDEOCOUNT>4</UPLOADVIDEOCOUNT></ITEM></ROOT>"),
         figures, 0, 2551, 0, VectorDecoder<UserSpecialInfo>(),
         [&](const std::any& data) {
             // The second row lacks most elements. An absent number reads as 0 and an absent text
             // as empty, with nothing carried over from the row before.
             const auto rows = std::any_cast<std::vector<UserSpecialInfo>>(data);
             ASSERT_EQ(rows.size(), 2u);
             EXPECT_EQ(rows[0].GOLDMIC, 3);
             EXPECT_EQ(rows[0].LEVEL, L"\u4E94\u7EA7");
             EXPECT_EQ(rows[0].SINGC, 12);
             EXPECT_EQ(rows[0].NICKNAME, L"\u5C0F\u660E");
             EXPECT_EQ(rows[0].SEX, 1);
             EXPECT_EQ(rows[0].TONENAME, L"\u7537\u9AD8\u97F3");
             EXPECT_EQ(rows[0].STARTDATE, L"");   // never read from this reply
             EXPECT_EQ(rows[1].EMAIL, L"second@k.cn");
             EXPECT_EQ(rows[1].UPLOADVIDEOCOUNT, 4);
             EXPECT_EQ(rows[1].GOLDMIC, 0);
             // Reading this reply has a side effect on the service: the account set by SignedIn()
             // is replaced. The cases that follow run with the new account, which doesn't matter
             // to them because they check replies and not bodies.
             EXPECT_EQ(main.GetAccount(), L"second@k.cn");   // later requests send the last row's account
         }},
        {"figures refused", 2551, ScriptedAnswer::Packet(-7), figures, 0, 2551, -7, {}, {}},
        {"areas", 2552, ScriptedAnswer::Compressed("<ROOT><ITEM><ID>10</ID><NAME>广东</NAME></ITEM><ITEM><ID>11</ID></ITEM></ROOT>",
                                                   Compression::Gzip),
         [](MainNetWork& m) { return m.GetAreaInfo(1); }, 0, 2552, 0, VectorDecoder<TwoWStringRecord>(),
         [](const std::any& data) {
             // ID goes to text1 and NAME to text2; the second area has no NAME, so its text2 is
             // empty.
             const auto areas = std::any_cast<std::vector<TwoWStringRecord>>(data);
             ASSERT_EQ(areas.size(), 2u);
             EXPECT_EQ(areas[0].text1, L"10");
             EXPECT_EQ(areas[0].text2, L"\u5E7F\u4E1C");
             EXPECT_EQ(areas[1].text2, L"");
         }},
        {"areas without rows", 2552, ScriptedAnswer::Compressed(kEmptyChargeRoot), [](MainNetWork& m) { return m.GetAreaInfo(1); },
         0, 2552, kResultNoRowsFamily, {}, {}},
        {"permission", 2553,
         ScriptedAnswer::Compressed("<ROOT><ITEM><FAILDES>余额不足</FAILDES><CURRMSC>2</CURRMSC><CURRMUC>-1</CURRMUC>"
                                    "<ISCURRENCY>1</ISCURRENCY></ITEM></ROOT>"),
         [](MainNetWork& m) { return m.GetOperatePermission(1); }, 0, 2553, 0, VectorDecoder<OperatePermissionInfo>(),
         [](const std::any& data) {
             // CURRMUC keeps its minus sign as a number, while ISCURRENCY stays a text even though
             // it looks like a number.
             const auto rows = std::any_cast<std::vector<OperatePermissionInfo>>(data);
             ASSERT_EQ(rows.size(), 1u);
             EXPECT_EQ(rows[0].FAILDES, L"\u4F59\u989D\u4E0D\u8DB3");
             EXPECT_EQ(rows[0].CURRMSC, 2);
             EXPECT_EQ(rows[0].CURRMUC, -1);
             EXPECT_EQ(rows[0].ISCURRENCY, L"1");
         }},
        {"song reported", 2554, ScriptedAnswer::Packet(0), [](MainNetWork& m) { return m.KtvOperateUpload(L"S", L"N", 5); },
         0, 2554, 0, {}, {}},
        {"older charge refused", 2555, ScriptedAnswer::Packet(-5),
         [](MainNetWork& m) { return m.ChargeOperateUpload(1, L"S", L"N"); }, 0, 2555, -5, {}, {}},
        {"charge of two rows: the last one counts", 6307,
         ScriptedAnswer::Compressed("<ROOT><ITEM><USERID>u1</USERID><NOTICECODE>1</NOTICECODE><OPTTYPE>1</OPTTYPE></ITEM>"
                                    "<ITEM><USERID>u张</USERID><NOTICECODE>2</NOTICECODE><OPTTYPE>2</OPTTYPE></ITEM></ROOT>"),
         doCharge, 64, 6307, 0, SeeChargeBack,
         [](const std::any& data) {
             // One record is handed over and not a list, so the first row (u1, 1, 1) is dropped.
             // The order number reply works the same way: of O-1 and O-2, the callback gets O-2.
             EXPECT_EQ(std::any_cast<ChargeBackSeen>(data), (ChargeBackSeen{L"u\u5F20", L"2", 2}));
         }},
        {"charge refused hands back the charge", 6307, ScriptedAnswer::Packet(-20, "ignored"), doCharge, 96, 6307, -20,
         SeeCharge, expectGivenCharge},
        {"charge without body", 6307, ScriptedAnswer::Packet(0), doCharge, 96, 6307, kResultBadReplyBody, SeeCharge,
         expectGivenCharge},
        {"charge without rows", 6307, ScriptedAnswer::Compressed(kEmptyChargeRoot), doCharge, 96, 6307, kResultNoRowsFamily,
         SeeCharge, expectGivenCharge},
        {"order number of two rows", 6320,
         ScriptedAnswer::Compressed("<ROOT><ITEM><ORDERNO>O-1</ORDERNO></ITEM><ITEM><ORDERNO>O-2</ORDERNO></ITEM></ROOT>"),
         orderNo, 64, 6320, 0, SeeText,
         [](const std::any& data) { EXPECT_EQ(std::any_cast<ChargeOrderNo>(data), L"O-2"); }},
        {"order number refused", 6320, ScriptedAnswer::Packet(-20), orderNo, 96, 6320, -20, SeeText, {}},
        {"order number without rows", 6320, ScriptedAnswer::Compressed(kEmptyChargeRoot), orderNo, 96, 6320,
         kResultNoRowsFamily, SeeText, {}},
    });
}

TEST_F(ChargeMessages, ChargeWithoutPayServerHandsBackTheCharge) {
    // Nothing is appended to the configuration here, so the service has no pay server address to
    // send 6307 to.
    ConfigureServers({"KIS"});
    MainNetWork& main = SignedIn();
    // Set before the request, because the callback may come at once and its data can't be read
    // later.
    Calls().SetDecoder(SeeCharge);
    LobbyCharge charge;
    charge.orderNo = nullptr;
    // The call itself reports a good start with 0; the missing address shows up in the callback's
    // result alone.
    EXPECT_EQ(main.KPSChargeOperateUpload(&charge), 0);
    ASSERT_TRUE(Calls().WaitFor(1));
    const RecordedCall call = Calls().Calls()[0];
    EXPECT_EQ(call.result, kResultNoServerAddress);
    EXPECT_EQ(call.event, 6307);
    EXPECT_EQ(call.count, 96);
    // The null order number comes back as an empty text, so a program can read the returned charge
    // without checking for null.
    EXPECT_EQ(std::any_cast<ChargeSeen>(call.data), (ChargeSeen{1, L"S1", L"\u6708\u4EAE", L""}));
}

TEST_F(ChargeMessages, ChargeHandlerReportsFailureByItsResult) {
    MainNetWork& main = Main();
    // The request is put together by hand, with an owner and an input record, because the handlers
    // are called here without a request method having filled one in.
    RequestThreadParam request;
    request.owner = &main;
    request.inputRecord = std::make_unique<ChargeFeeinParam>();
    // Called with no body, length 0 and server result -20. The return value is a plain -1 for
    // failure and not the server's own code.
    EXPECT_EQ(RecvMainNetWork::RecvKPSChargeOperateUpload(nullptr, 0, -20, request, 6307), -1);
    EXPECT_EQ(RecvMainNetWork::RecvKPSGetChargeOrderNo(nullptr, 0, -20, request, 6320), -1);
    // The handler takes the reply still compressed. The string has to outlive the call below,
    // which gets a pointer into it.
    const std::string rows = ZlibCompress("<ROOT><ITEM><ORDERNO>O</ORDERNO></ITEM></ROOT>");
    EXPECT_EQ(RecvMainNetWork::RecvKPSGetChargeOrderNo(rows.data(), static_cast<int>(rows.size()), 0, request, 6320), 0);
    // Two failures and one success make three callbacks. There is no wait, so the handlers must
    // call back before they return.
    EXPECT_EQ(Calls().Count(), 3u);
}

// A null charge is turned down with -1 before a thread record or a connection is made, and thus
// needs no signed-in user.
TEST_F(ChargeMessages, NullChargeSendsNothing) {
    EXPECT_EQ(Main().KPSChargeOperateUpload(nullptr), -1);
    EXPECT_EQ(Main().ThreadRecordCount(), 0u);
    EXPECT_EQ(m_server.ConnectionCount(), 0);
}

// Records cross between the programs and the library; neither side deletes through an interface.
static_assert(!std::is_destructible_v<IChargeFeeinParam>);
static_assert(!std::is_destructible_v<IChargeFeeBack>);
static_assert(!std::is_destructible_v<IUserRightList>);
static_assert(!std::is_destructible_v<IUserID_Password>);
