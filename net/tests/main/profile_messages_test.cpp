/*
 * Checks the profile, friend search and random match requests of MainNetWork: which server they go
 * to, what they send, and how replies become records, result codes and the stored nickname. Most
 * tests script an answer, sign in, make the call through Run and inspect the recorded callbacks;
 * the tests of request bodies use ExpectRequests instead. A decoder has to be set before the call,
 * since it copies the rows during the callback. The nickname and the session live in the service,
 * so cases that share one service must set again what an earlier case may have changed.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/result_codes.h"
#include "karvonet/friend_records.h"
#include "karvonet/profile_records.h"
#include "support/main_service_fixture.h"
#include "support/message_cases.h"
#include "support/message_test_helpers.h"

using namespace testing_support;

class ProfileMessages : public MainServiceTest {
protected:
    // Sets the session S and the user id me, which the expected bodies and the own-row checks rely
    // on.
    MainNetWork& SignedIn() {
        MainNetWork& main = Main();
        main.SetSessionInfo("S", L"me");
        return main;
    }
    // Takes Main() as it stands and does not sign in, so a test calls SignedIn first.
    std::vector<RecordedCall> Run(const std::function<int(MainNetWork&)>& call) { return RunRequest(Main(), call); }
};

namespace {

// The 27 texts of an empty profile, as the change request always sends them.
std::string EmptyProfileTexts(const std::string& nickname) {
    // The nickname goes in unescaped, so a caller has to pass it in the form the body is expected
    // to have.
    std::string texts = "<NICKNAME>" + nickname + "</NICKNAME>";
    // The names stand in sending order; an empty text is sent as a self-closed element, not left
    // out.
    for (const char* name : {"PINYIN", "QUANPIN", "HEADIMGURL", "SEX", "AGE", "BIRTHDAY", "PROVINCE", "CITY", "AREA",
                             "CONSTELLATION", "TEL", "MOBILE", "EMAIL", "QQ", "MSN", "DESCR", "INDUSTRY", "MARRY",
                             "UIDENTITY", "BLOOD", "SHENGXIAO", "HEIGHT", "XUELI", "RANK", "SIGNNAME", "TRUENAME"})
        texts += "<" + std::string(name) + "/>";
    return texts;
}

}  // namespace

// With device type 6, FInfo moves from command 530 to 6310 and ChangeUInfo from 503 to 6311, along
// with the change of server.
TEST_F(ProfileMessages, DeviceTypeSixSendsTheProfileRequestsToThePayServer) {
    struct Case { const wchar_t* devType; bool pay; };
    // The leading number decides, not the exact text: "06a" and " +6" count as 6. "16" does not,
    // which rules out a search for the digit, and the empty text stays with the usual server.
    const Case cases[] = {{L"6", true}, {L"06a", true}, {L" +6", true}, {L"5", false}, {L"", false}, {L"16", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pay);
        StandInServer kis, kps;
        WriteConfig({"KIS"}, kis.IP(), kis.Port());
        // Appending keeps what WriteConfig wrote, so this has to come after it. The temporary
        // stream closes at the end of the statement, so the lines are on disk before the service
        // is made.
        std::ofstream("config.ini", std::ios::app) << "KPSSrv_ip = 127.0.0.1\nKPSSrv_port = " << kps.Port() << "\n";
        // Without this the case would go on with the service set up for the previous case's ports.
        m_main.reset();
        MainNetWork& main = SignedIn();
        main.SetDevType(c.devType);
        // Both servers answer all four commands, so a request sent to the wrong one is answered
        // and shows up in the counts below.
        for (StandInServer* server : {&kis, &kps})
            for (uint16_t command : {530, 503, 6310, 6311}) server->Script(command, ScriptedAnswer::Packet(0));
        Run([](MainNetWork& m) { return m.FInfo(L"x"); });
        Run([](MainNetWork& m) { return m.ChangeUInfo(UserProfileRecord{}); });
        StandInServer& used = c.pay ? kps : kis;
        EXPECT_EQ(used.RequestsFor(c.pay ? 6310 : 530).size(), 1u);
        EXPECT_EQ(used.RequestsFor(c.pay ? 6311 : 503).size(), 1u);
        EXPECT_EQ((c.pay ? kis : kps).Requests().size(), 0u);
    }
}

// A flag is sent only when it is 1, 2 or 3. The untouched flags of noFlags therefore add nothing
// to the body, while its empty texts all do.
TEST_F(ProfileMessages, ChangeSendsEveryTextAndOnlyTheFlagsOneToThree) {
    UserProfileRecord noFlags;
    noFlags.USERID = L"someone-else";   // the own user id goes instead
    noFlags.NICKNAME = L"N";
    noFlags.spareText = L"never sent";
    UserProfileRecord sexAndCheck = noFlags;
    sexAndCheck.IS_SEX = 2;
    sexAndCheck.ISCHECK = 3;
    // The values 4 and -1 are dropped one by one: the valid flags beside them still go out, in the
    // fixed order of the body and not in the order set here.
    UserProfileRecord outOfRange = noFlags;
    outOfRange.IS_AGE = 4;
    outOfRange.IS_TEL = -1;
    outOfRange.IS_NICKNAME = 1;
    outOfRange.IS_XUELI = 3;
    auto body = [](const std::string& flags) {
        return XmlBody("<SESSIONID>S</SESSIONID><USERID>me</USERID>" + EmptyProfileTexts("N") + flags);
    };
    ExpectRequests(SignedIn(), m_server, {
        {"no flags", [&](MainNetWork& m) { return m.ChangeUInfo(noFlags); }, 0, 503, body("")},
        {"sex and check", [&](MainNetWork& m) { return m.ChangeUInfo(sexAndCheck); }, 0, 503,
         body("<IS_SEX>2</IS_SEX><ISCHECK>3</ISCHECK>")},
        {"out of range", [&](MainNetWork& m) { return m.ChangeUInfo(outOfRange); }, 0, 503,
         body("<IS_NICKNAME>1</IS_NICKNAME><IS_XUELI>3</IS_XUELI>")},
    });
}

// The stored nickname changes only on an accepted change or on a profile row whose user id is the
// own one.
TEST_F(ProfileMessages, OwnNicknameFollowsAcceptedChangesAndOwnProfileRows) {
    // The own rows give L and then M, with a stranger's Y between them. M must remain, so the
    // stranger's row is skipped and the later own row replaces the earlier one.
    const std::string ownRows = "<ROOT><ITEM><USERID>me</USERID><NICKNAME>L</NICKNAME></ITEM>"
                                "<ITEM><USERID>you</USERID><NICKNAME>Y</NICKNAME></ITEM>"
                                "<ITEM><USERID>me</USERID><NICKNAME>M</NICKNAME></ITEM></ROOT>";
    struct Case {
        const char* name;
        uint16_t command;
        ScriptedAnswer answer;
        std::function<int(MainNetWork&)> call;
        std::wstring nickname;
    };
    auto change = [](MainNetWork& m) {
        UserProfileRecord profile;
        profile.NICKNAME = L"新名";
        return m.ChangeUInfo(profile);
    };
    // "mee" begins with the own id "me", so a comparison by prefix would wrongly take X as the
    // nickname.
    const Case cases[] = {
        {"accepted change", 503, ScriptedAnswer::Packet(0), change, L"新名"},
        {"refused change", 503, ScriptedAnswer::Packet(-2206), change, L"old"},
        {"change never answered", 503, ScriptedAnswer::CloseWithoutReply(), change, L"old"},
        {"own rows, the last wins", 530, ScriptedAnswer::Compressed(ownRows), [](MainNetWork& m) { return m.FInfo(L"me"); },
         L"M"},
        {"someone else's row", 530, ScriptedAnswer::Compressed("<ROOT><ITEM><USERID>mee</USERID><NICKNAME>X</NICKNAME>"
                                                               "</ITEM></ROOT>"),
         [](MainNetWork& m) { return m.FInfo(L"mee"); }, L"old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainNetWork& main = SignedIn();
        // Puts the name back for each case; otherwise the first case's new name would carry over
        // into the refused one.
        main.SetNickName(L"old");
        m_server.Script(c.command, c.answer);
        auto calls = Run(c.call);
        // Even a connection closed without a reply has to end in one callback.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(main.GetNickName(), c.nickname);
    }
    EXPECT_EQ(Main().GetPendingNickName(), L"新名");   // kept by every change, sent or not
}

TEST_F(ProfileMessages, ProfileRowsFillEveryFieldButTheSpareText) {
    m_server.Script(530, ScriptedAnswer::Compressed(
                             "<ROOT><ITEM><USERID>u1</USERID><NICKNAME>歌</NICKNAME><XUELI>x</XUELI><RANK>r</RANK>"
                             "<TRUENAME>t</TRUENAME><IS_NICKNAME>1</IS_NICKNAME><IS_XUELI>3</IS_XUELI>"
                             "<ISCHECK>2</ISCHECK><IS_TEL>7</IS_TEL><spareText>no</spareText></ITEM>"
                             "<ITEM><USERID>u2</USERID></ITEM></ROOT>"));
    Calls().SetDecoder(VectorDecoder<UserProfileRecord>());
    SignedIn();
    auto calls = Run([](MainNetWork& m) { return m.FInfo(L"u1"); });
    ASSERT_EQ(calls.size(), 1u);
    // The count stays 0 although two rows arrive, so the number of rows has to come from the
    // decoded vector.
    EXPECT_EQ(calls[0].count, 0);
    auto rows = std::any_cast<std::vector<UserProfileRecord>>(calls[0].data);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].NICKNAME, L"歌");
    EXPECT_EQ(rows[0].XUELI, L"x");
    EXPECT_EQ(rows[0].RANK, L"r");
    EXPECT_EQ(rows[0].TRUENAME, L"t");
    EXPECT_EQ(rows[0].IS_NICKNAME, 1);
    EXPECT_EQ(rows[0].IS_XUELI, 3);
    EXPECT_EQ(rows[0].ISCHECK, 2);
    EXPECT_EQ(rows[0].IS_TEL, 7);   // read as it comes; only sending filters flags
    EXPECT_EQ(rows[0].spareText, L"");
    // Elements missing from a row leave an empty text or 0; nothing carries over from the row
    // before.
    EXPECT_EQ(rows[1].NICKNAME, L"");
    EXPECT_EQ(rows[1].IS_TEL, 0);
    EXPECT_EQ(rows[1].ISCHECK, 0);
}

// CURRPAGE and FINDTYPE go out even when 0, while an empty text is left out altogether. AGE and
// EMAIL follow PAGECOUNT in the body, whatever order the fields were set in.
TEST_F(ProfileMessages, SearchSendsOnlyTheTextsGivenInItsOwnOrder) {
    FriendSearchRequest sexOnly;
    sexOnly.CURRPAGE = 1;
    sexOnly.FINDTYPE = 2;
    sexOnly.PAGECOUNT = L"10";
    sexOnly.SEX = L"F";
    FriendSearchRequest full = sexOnly;
    full.USERID = L"u";
    full.NICKNAME = L"n";
    full.MOBILE = L"m";
    full.AGE = L"20";
    full.PROVINCE = L"p";
    full.CITY = L"c";
    full.AREA = L"a";
    full.EMAIL = L"e";
    auto body = [](const std::string& fields) { return XmlBody("<SESSIONID>S</SESSIONID>" + fields); };
    ExpectRequests(SignedIn(), m_server, {
        {"nothing but the page", [](MainNetWork& m) { return m.SearchFriend(FriendSearchRequest{}); }, 0, 1004,
         body("<CURRPAGE>0</CURRPAGE><FINDTYPE>0</FINDTYPE>")},
        {"sex only", [&](MainNetWork& m) { return m.SearchFriend(sexOnly); }, 0, 1004,
         body("<CURRPAGE>1</CURRPAGE><FINDTYPE>2</FINDTYPE><SEX>F</SEX><PAGECOUNT>10</PAGECOUNT>")},
        {"everything", [&](MainNetWork& m) { return m.SearchFriend(full); }, 0, 1004,
         body("<CURRPAGE>1</CURRPAGE><FINDTYPE>2</FINDTYPE><USERID>u</USERID><NICKNAME>n</NICKNAME><MOBILE>m</MOBILE>"
              "<SEX>F</SEX><PROVINCE>p</PROVINCE><CITY>c</CITY><AREA>a</AREA><PAGECOUNT>10</PAGECOUNT><AGE>20</AGE>"
              "<EMAIL>e</EMAIL>")},
        {"random match", [](MainNetWork& m) { return m.RandomMatch(L"女"); }, 0, 1033, body("<SEX>&#x5973;</SEX>")},
    });
}

TEST_F(ProfileMessages, SearchAndRandomMatchRowsKeepTheirOwnFields) {
    // The list header's 7 and 3 are expected as pageTotal and currentPage in both rows, because
    // the rows themselves carry no page numbers.
    m_server.Script(1004, ScriptedAnswer::Compressed(
                              "<ROOT><ITEM><USERID>a</USERID><ISLEVEL>3</ISLEVEL><ISCHECK>1</ISCHECK>"
                              "<LOGINNODEID>8</LOGINNODEID><HEADIMGURL>h</HEADIMGURL></ITEM>"
                              "<ITEM><USERID>b</USERID></ITEM></ROOT>",
                              Compression::Zlib, 0, ListHeader(7, 3, 99)));
    m_server.Script(1033, ScriptedAnswer::Compressed(
                              "<ROOT><ITEM><USERID>r</USERID><NICKNAME>n</NICKNAME><SEX>F</SEX><PROVINCE>p</PROVINCE>"
                              "<LOGINNODEID>4</LOGINNODEID><TYPEID>5</TYPEID><STATETYPE>6</STATETYPE>"
                              "<HEADIMG>h</HEADIMG></ITEM></ROOT>"));
    // The two replies fill different record types, so the decoder is chosen by event; the any_cast
    // of each result must name the matching type.
    Calls().SetDecoder(DecoderByEvent({{1004, &CopyVector<FriendSearchRecord>}, {1033, &CopyVector<FriendMemberRecord>}}));
    SignedIn();

    auto found = Run([](MainNetWork& m) { return m.SearchFriend(FriendSearchRequest{}); });
    ASSERT_EQ(found.size(), 1u);
    auto rows = std::any_cast<std::vector<FriendSearchRecord>>(found[0].data);
    ASSERT_EQ(rows.size(), 2u);
    for (const FriendSearchRecord& row : rows) {
        EXPECT_EQ(row.pageTotal, 7);
        EXPECT_EQ(row.currentPage, 3);
    }
    EXPECT_EQ(rows[0].ISLEVEL, L"3");
    EXPECT_EQ(rows[0].ISCHECK, 1);
    EXPECT_EQ(rows[0].LOGINNODEID, 8);
    EXPECT_EQ(rows[1].HEADIMGURL, L"");
    EXPECT_EQ(rows[1].LOGINNODEID, 0);

    auto matched = Run([](MainNetWork& m) { return m.RandomMatch(L"F"); });
    ASSERT_EQ(matched.size(), 1u);
    // The record is copied because the vector from any_cast is a temporary that ends with this
    // statement. With no rows, at(0) throws instead of reading past the end.
    auto partner = std::any_cast<std::vector<FriendMemberRecord>>(matched[0].data).at(0);
    EXPECT_EQ(partner.USERID, L"r");
    EXPECT_EQ(partner.NICKNAME, L"n");
    EXPECT_EQ(partner.SEX, L"F");
    EXPECT_EQ(partner.PROVINCE, L"p");
    EXPECT_EQ(partner.LOGINNODEID, 4);
    // The reply does carry TYPEID 5, STATETYPE 6 and HEADIMG h, yet a random match leaves these
    // three at their defaults. The page fields stay 0 too, as this reply has no list header.
    EXPECT_EQ(partner.TYPEID, 0);
    EXPECT_EQ(partner.STATETYPE, 0);
    EXPECT_EQ(partner.HEADIMG, L"");
    EXPECT_EQ(partner.currentPage, 0);
    EXPECT_EQ(partner.pageTotal, 0);
}

// An empty ROOT gives the profile request a code of its own, while search and random match share
// kResultNoRowsFamily. A search body that is just the text "short" counts as a bad body, not as a
// reply without rows.
TEST_F(ProfileMessages, RepliesWithoutRowsGiveTheirCodes) {
    struct Case { uint16_t command; std::function<int(MainNetWork&)> call; ScriptedAnswer answer; int result; };
    const Case cases[] = {
        {530, [](MainNetWork& m) { return m.FInfo(L"x"); }, ScriptedAnswer::Compressed("<ROOT/>"), kResultNoProfileRows},
        {1004, [](MainNetWork& m) { return m.SearchFriend(FriendSearchRequest{}); },
         ScriptedAnswer::Compressed("<ROOT/>", Compression::Zlib, 0, ListHeader(0, 0, 0)), kResultNoRowsFamily},
        {1004, [](MainNetWork& m) { return m.SearchFriend(FriendSearchRequest{}); },
         ScriptedAnswer::Packet(0, "short"), kResultBadReplyBody},
        {1033, [](MainNetWork& m) { return m.RandomMatch(L"F"); }, ScriptedAnswer::Compressed("<ROOT/>"),
         kResultNoRowsFamily},
    };
    SignedIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        m_server.Script(c.command, c.answer);
        auto calls = Run(c.call);
        ASSERT_EQ(calls.size(), 1u);
        // The callback still comes with the request's command as its event, but without data, so a
        // receiver has to look at the result first.
        EXPECT_FALSE(calls[0].hadData);
        EXPECT_EQ(calls[0].event, c.command);
        EXPECT_EQ(calls[0].result, c.result);
    }
}
