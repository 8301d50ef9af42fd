/*
 * Drives CUserDataBase against a scripted server and checks the places where a read leaves traces:
 * the calls the recorder collects, the request body the server receives, and the cache file. The
 * usual path is to sign in, script an answer, call a slot, wait for the calls and then look at the
 * file. When the cache holds the section being read, call 0 is the cached report and call 1 the
 * server's reply. Many replies ride on GetFrendsTeams, whose request is answered with a packet of
 * another command, so the service must pick its handling by the reply's command.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/result_codes.h"
#include "support/stand_in_server.h"
#include "user_data_fixture.h"

using namespace testing_support;

class UserDataPublic : public UserDataTest {
protected:
    // Signs bob in with distinct ids: u-1 from the login check, req-id for requests.
    void SignInBob() {
        // Three different ids are in play so that a request body shows which one was used. The
        // bodies expected in ReadSlots name S-1 or u-1, so a slot that took req-id by mistake
        // would fail the comparison.
        SignIn(L"bob");
        Main().SetSessionInfo("S-1", L"req-id");
    }
    // Answers the next request of `command` with a reply of command `replyCommand`.
    void ReplyWith(uint16_t command, uint16_t replyCommand, const std::string& body, int16_t result = 0) {
        // The reply's command may differ from the request's. GetFrendsTeams (2577) can therefore
        // carry a reply of kind 1001, 2009 or 6313 without a request of that kind being sent.
        m_server.Script(command, ScriptedAnswer::Packet(result, body, replyCommand));
    }
    // The cast copies the record out before the temporary list of calls goes away. It throws
    // std::bad_any_cast if the decoder stored another type or nothing, and the index is not
    // checked, so wait for enough calls first.
    RecordSetCopy Rows(size_t call) { return std::any_cast<RecordSetCopy>(Calls().Calls()[call].data); }
};

namespace {

struct ReadSlot {
    const char* name;
    int command;
    std::function<int(CUserDataBase&)> call;
    XmlRowSet freshRows;   // reported from a new account's empty entry
    XmlRowSet bobRows;     // reported from bob's entry of the two-member file
    // Compared as one whole text after XmlBody, so the order of the fields counts as well as their
    // values.
    std::string body;      // the request body's fields
};

std::vector<ReadSlot> ReadSlots() {
    // The four texts land in the request as CURRPAGE 1, GETTYPE 2, TYPEID 5 and PAGECOUNT 12. They
    // are all different, so two swapped fields would show in the body.
    FourWStringRecord page{L"1", L"2", L"5", L"12"};
    // The row is compared whole, so a report must carry exactly these keys. A flag without a value
    // is expected as an empty text, not as a missing key.
    XmlRow emptyFlags;
    for (const char* name : {"IS_NICKNAME", "IS_PINYIN", "IS_QUANPIN", "IS_HEADIMGURL", "IS_SEX", "IS_AGE", "IS_BIRTHDAY",
                             "IS_PROVINCE", "IS_CITY", "IS_AREA", "IS_HEIGH", "IS_CONSTELLATION", "IS_TEL", "IS_MOBILE",
                             "IS_EMAIL", "IS_QQ", "IS_MSN", "IS_DESCR", "IS_MARRY", "IS_UIDENTITY", "IS_BLOOD",
                             "IS_SHENGXIAO", "IS_HEIGHT", "IS_XUELI", "IS_RANK", "IS_SIGNNAME", "IS_TRUENAME",
                             "IS_ISCHECK"})
        emptyFlags[name] = "";
    XmlRow bobFlags = emptyFlags;
    bobFlags["IS_NICKNAME"] = "Bob-flag";
    // Both spellings are keys of the report, and bob's entry is expected to give the same text
    // under each of them.
    bobFlags["IS_HEIGH"] = "h-Bob";
    bobFlags["IS_HEIGHT"] = "h-Bob";
    // An empty row set still means that a report is expected, only with no rows in it: the friends
    // page and the current friends report that way even for bob. The gold microphone differs from
    // the other slots twice: its flag is 0 rather than empty for a new account, and its SESSIONID
    // field carries the user id u-1. The page is captured by value because the lambda outlives
    // this function.
    return {
        {"flags", 6313, [](CUserDataBase& s) { return s.GetKoipInfo(); }, {emptyFlags}, {bobFlags},
         "<USERID>u-1</USERID>"},
        {"friend groups", 2577, [](CUserDataBase& s) { return s.GetFrendsTeams(); }, {},
         {{{"CREATERID", "9"}, {"TEAMID", "1"}, {"TEAMNAME", "Bob-team"}}}, "<SESSIONID>S-1</SESSIONID>"},
        {"friends page", 2578, [page](CUserDataBase& s) { return s.GetFrendsInfos(&page); }, {}, {},
         "<CURRPAGE>1</CURRPAGE><GETTYPE>2</GETTYPE><PAGECOUNT>12</PAGECOUNT><SESSIONID>S-1</SESSIONID>"
         "<TYPEID>5</TYPEID><USERID>u-1</USERID>"},
        {"gold microphone", 2579, [](CUserDataBase& s) { return s.GetIsGoldMic(); }, {{{"ISGOLDMIC", "0"}}},
         {{{"ISGOLDMIC", "1"}}}, "<SESSIONID>u-1</SESSIONID>"},
        {"user information", 2582, [](CUserDataBase& s) { return s.GetUserInfo(); },
         {{{"NICKNAME", ""}, {"SIGNNAME", ""}}}, {{{"NICKNAME", "Bob"}, {"SIGNNAME", "sig-Bob"}}},
         "<SESSIONID>S-1</SESSIONID>"},
        {"current friends", 2581, [](CUserDataBase& s) { return s.GetCurrentFrends(); }, {}, {},
         "<SESSIONID>S-1</SESSIONID>"},
        {"message counters", 2580, [](CUserDataBase& s) { return s.GetUserCounts(); },
         {{{"MISSCALLC", ""}, {"MSGC", ""}, {"SPACEC", ""}, {"SYSMSGC", ""}}},
         {{{"MISSCALLC", "3"}, {"MSGC", "2"}, {"SPACEC", "1"}, {"SYSMSGC", "4"}}}, "<SESSIONID>S-1</SESSIONID>"},
    };
}

}  // namespace

TEST_F(UserDataPublic, RecordSetReadsAnswerFromTheCacheThenSendTheirRow) {
    // No value in file means that no cache file exists when the account signs in. The bob flag
    // picks which of a slot's two expected row sets applies.
    struct FileState { const char* name; std::optional<std::string> file; bool bob; };
    const FileState states[] = {
        {"a fresh file", std::nullopt, false},
        {"a damaged file replaced", std::string("<ROOT><USERID"), false},
        {"two members in one file", TwoMemberCache(), true},
    };
    for (const FileState& state : states) {
        for (const ReadSlot& slot : ReadSlots()) {
            SCOPED_TRACE(std::string(state.name) + ", " + slot.name);
            // Each of the 21 passes (3 file states by 7 slots) starts from a restarted service and
            // a newly prepared file, so nothing that one slot stored can show up in the report of
            // the next.
            Restart();
            std::filesystem::remove(CUserDataBase::kCachePath);
            if (state.file) WriteFile(CUserDataBase::kCachePath, *state.file);
            SignInBob();
            // Closing without a reply keeps server data out of the pass: call 0 can only come from
            // the cache, and the last call must be the network failure.
            m_server.Script(slot.command, ScriptedAnswer::CloseWithoutReply());
            const size_t before = m_server.RequestsFor(slot.command).size();

            ASSERT_EQ(slot.call(Service()), 0);
            // At least one call, not exactly one, because the failure of the request may already
            // have been recorded by now. The cached report must still be first and on the calling
            // thread, which means it is made before the slot returns.
            ASSERT_GE(Calls().Count(), 1u);
            RecordedCall cached = Calls().Calls()[0];
            EXPECT_EQ(cached.event, slot.command);
            EXPECT_EQ(cached.count, 0);
            EXPECT_EQ(cached.thread, std::this_thread::get_id());
            EXPECT_EQ(Rows(0).rows, state.bob ? slot.bobRows : slot.freshRows);

            ASSERT_TRUE(m_server.WaitForRequests(before + 1));
            // The failure is recorded after the server has seen the request, so reading the last
            // call without this wait could still find the cached report.
            ASSERT_TRUE(WaitIdle());
            EXPECT_EQ(BodiesFor(slot.command).back(), XmlBody(slot.body));
            EXPECT_EQ(Calls().Calls().back().result, kResultNetworkFailed);
        }
    }
}

TEST_F(UserDataPublic, AccountWithoutEntryReportsNothingAndStillAsks) {
    // The file exists but has entries for alice and bob only. Carol therefore gets no cached
    // report, while a missing or damaged file gives the signed-in account an empty entry that is
    // reported.
    WriteFile(CUserDataBase::kCachePath, TwoMemberCache());
    SignIn(L"carol");
    for (const ReadSlot& slot : ReadSlots()) {
        SCOPED_TRACE(slot.name);
        // Reset drops the decoder together with the calls, so it has to be set again on every
        // pass.
        Calls().Reset();
        Calls().SetDecoder(&DecodeUserData);
        m_server.Script(slot.command, ScriptedAnswer::Packet(-1));
        ASSERT_EQ(slot.call(Service()), 0);
        ASSERT_TRUE(Calls().WaitFor(1));
        // Waiting until the service is idle before counting catches a second report that comes
        // late; WaitFor(1) alone would miss it.
        ASSERT_TRUE(WaitIdle());
        ASSERT_EQ(Calls().Count(), 1u);
        EXPECT_EQ(Calls().Calls()[0].result, -1);   // the server's answer, not a cached report
    }
}

TEST_F(UserDataPublic, RepliesFillTheirSectionsByKind) {
    struct Case {
        const char* name;
        uint16_t command;
        std::vector<std::string> rows;
        int repeat;                       // the same reply this many times
        std::string section;
        std::string expected;             // the section's text afterwards, blanks removed
        std::vector<std::string> children;   // element names of the section afterwards
    };
    // The expected text joins the field values in file order: the two friend groups give 1, a, 7
    // and then 2, b, hence 1a72b. An empty children list means that the element names are not
    // checked. A gold microphone row without its flag still counts as a success and leaves the
    // section empty.
    const Case cases[] = {
        {"two friend groups on an empty list", 2577,
         {"<TYPEID>1</TYPEID><TYPENAME>a</TYPENAME><UID>7</UID>", "<TYPEID>2</TYPEID><TYPENAME>b</TYPENAME>"}, 1,
         "FRENDSTEAMS", "1a72b", {"FRENDSTEAM", "FRENDSTEAM"}},
        {"friends page", 2578, {"<FRACC>f</FRACC><KNSPORT>9</KNSPORT>"}, 1, "FRENDSINFOS", "f9", {"FRENDSINFO"}},
        {"gold microphone flag", 2579, {"<ISGOLDMIC>1</ISGOLDMIC>"}, 1, "ISGOLDMIC", "1", {}},
        {"gold microphone row without the flag", 2579, {"<OTHER>1</OTHER>"}, 1, "ISGOLDMIC", "", {}},
        {"user information grows once", 2582, {"<NICKNAME>n1</NICKNAME><SIGNNAME>s1</SIGNNAME>"}, 2, "USERINFO",
         "n1s1", {"NICKNAME", "SIGNNAME"}},
        {"counters", 2580, {"<SPACEC>1</SPACEC><MSGC>2</MSGC><MISSCALLC>3</MISSCALLC><SYSMSGC>4</SYSMSGC>"}, 1,
         "NOTDEALMSG", "1234", {"SPACEC", "MSGC", "MISSCALLC", "SYSMSGC"}},
        {"flags", 6313, {"<IS_NICKNAME>1</IS_NICKNAME><IS_HEIGHT>2</IS_HEIGHT><IS_INDUSTRY>3</IS_INDUSTRY>"}, 1,
         "KOIPINFO", "123", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        std::filesystem::remove(CUserDataBase::kCachePath);
        SignInBob();
        const std::string xml = ItemsXml(c.rows);
        // Only the friends page puts a list header in front of the compressed rows. The header
        // does not count towards the reported size, which is the length of the XML after
        // decompression.
        const std::string body = c.command == 2578 ? ListHeader(4, 2, 9) + ZlibCompress(xml) : ZlibCompress(xml);
        // With repeat 2 the user information reply is applied twice and must still read n1s1, not
        // n1s1n1s1. The Reset in each round keeps index 1 pointing at that round's reply, after
        // the cached report at index 0.
        for (int i = 0; i < c.repeat; ++i) {
            Calls().Reset();
            Calls().SetDecoder(&DecodeUserData);
            ReplyWith(2577, c.command, body);
            ASSERT_EQ(Service().GetFrendsTeams(), 0);
            ASSERT_TRUE(Calls().WaitFor(2));
            RecordedCall reply = Calls().Calls()[1];
            EXPECT_EQ(reply.event, c.command);
            EXPECT_EQ(reply.result, 0);
            EXPECT_EQ(reply.count, static_cast<int>(xml.size()));
            EXPECT_EQ(Rows(1).rows.size(), c.rows.size());
        }
        std::string text = CachedField("bob", c.section, "");
        // Removes the spaces and line breaks between elements, so that the check does not depend
        // on how the saved file is indented.
        std::erase_if(text, [](char ch) { return ch == ' ' || ch == '\n'; });
        EXPECT_EQ(text, c.expected);
        if (!c.children.empty()) {
            XmlDoc doc = XmlDoc::LoadFile(CUserDataBase::kCachePath);
            XmlNodeList section = doc.SelectNodes(("/ROOT/USERID/" + c.section).c_str());
            ASSERT_EQ(section.size(), 1u);
            std::vector<std::string> names;
            for (xmlNode* child : XmlChildElements(section[0])) names.push_back(XmlNodeName(child));
            EXPECT_EQ(names, c.children);
        }
    }
}

TEST_F(UserDataPublic, ListRepliesAppendOnlyTheMissingEntriesWithEveryField) {
    // The list starts with one entry, so three reply rows must overwrite that one and append two.
    // The doubled IS_HEIGHT shows which of two equal names a reply writes to.
    WriteFile(CUserDataBase::kCachePath,
              "<ROOT><USERID STR=\"bob\"><CURRENTFRENDS><FRENDSINFO><FRACC>old</FRACC></FRENDSINFO></CURRENTFRENDS>"
              "<KOIPINFO><IS_HEIGHT>a</IS_HEIGHT><IS_HEIGHT>b</IS_HEIGHT></KOIPINFO></USERID></ROOT>");
    SignInBob();
    ReplyWith(2581, 2581, ZlibCompress(ItemsXml({"<FRACC>x</FRACC>", "<FRACC>y</FRACC>", "<FRACC>z</FRACC>"})));
    ASSERT_EQ(Service().GetCurrentFrends(), 0);
    ASSERT_TRUE(Calls().WaitFor(2));
    ReplyWith(2577, 6313, ZlibCompress(ItemsXml({"<IS_HEIGHT>c</IS_HEIGHT>"})));
    ASSERT_EQ(Service().GetFrendsTeams(), 0);   // no FRENDSTEAMS section: only the reply
    ASSERT_TRUE(Calls().WaitFor(3));

    // The file is loaded as soon as the third call arrives, with no wait for idle, so the service
    // has to save a reply before it reports it.
    XmlDoc doc = XmlDoc::LoadFile(CUserDataBase::kCachePath);
    XmlNodeList entries = XmlChildElements(doc.SelectNodes("/ROOT/USERID/CURRENTFRENDS")[0]);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(XmlChildElements(entries[0]).size(), 1u);   // an entry that was there keeps its own fields
    // Each reply row holds only FRACC, yet an appended entry gets all nine fields in this order.
    const std::vector<std::string> nine = {"FRACC", "FRID", "TYPEID", "HEADIMG", "NICKNAME", "STATETYPE",
                                           "SIGNNAME", "KNSIP", "KNSPORT"};
    for (size_t i = 1; i < 3; ++i) {
        std::vector<std::string> names;
        for (xmlNode* field : XmlChildElements(entries[i])) names.push_back(XmlNodeName(field));
        EXPECT_EQ(names, nine);
    }
    EXPECT_EQ(XmlFindChildText(XmlChildElements(entries[0]), "FRACC"), "x");
    EXPECT_EQ(XmlFindChildText(XmlChildElements(entries[2]), "FRACC"), "z");
    XmlNodeList heights = XmlChildElements(doc.SelectNodes("/ROOT/USERID/KOIPINFO")[0]);
    EXPECT_EQ(XmlNodeText(heights[0]), "c");
    EXPECT_EQ(XmlNodeText(heights[1]), "b");   // the second IS_HEIGHT is never written
}

TEST_F(UserDataPublic, FriendsPageHandsOutItsListHeaderFirstThirdSecond) {
    SignInBob();
    // The header carries 4, 2, 9 and must come out as first 4, third 2, second 9. Three different
    // numbers make a swap visible.
    ReplyWith(2578, 2578, ListHeader(4, 2, 9) + ZlibCompress(ItemsXml({"<FRACC>f</FRACC>"})));
    FourWStringRecord page{L"1", L"2", L"0", L"12"};
    ASSERT_EQ(Service().GetFrendsInfos(&page), 0);
    ASSERT_TRUE(Calls().WaitFor(2));
    RecordSetCopy reply = Rows(1);
    EXPECT_EQ(reply.first, 4);
    EXPECT_EQ(reply.second, 9);
    EXPECT_EQ(reply.third, 2);
}

TEST_F(UserDataPublic, FailedRepliesReportTheirCodeAndLeaveTheCache) {
    struct Case { const char* name; uint16_t replyCommand; std::string body; int16_t result; int expected; bool data; };
    // The refusal carries a valid row on purpose: with result -7 the row must be neither reported
    // nor stored. An empty body depends on the kind of reply: for friend groups it is a success
    // with an empty record set, for a login reply it is an error. The acknowledgement succeeds but
    // hands out no data.
    const Case cases[] = {
        {"server refusal", 2577, ZlibCompress(ItemsXml({"<TYPEID>1</TYPEID>"})), -7, -7, false},
        {"damaged body", 2577, "not compressed", 0, kResultBadReplyBody, false},
        {"list prefix cut short", 2578, "12345678", 0, kResultBadReplyBody, false},
        {"no ITEM row", 2577, ZlibCompress("<ROOT><ROW><TYPEID>1</TYPEID></ROW></ROOT>"), 0, kResultNoRowsFamily, false},
        {"empty body: the record set unchanged", 2577, "", 0, 0, true},
        {"empty login body", 1001, "", 0, kResultNoLoginBody, false},
        {"acknowledgement", 2543, ZlibCompress("<ROOT/>"), 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        WriteFile(CUserDataBase::kCachePath, TwoMemberCache());
        SignInBob();
        ReplyWith(2577, c.replyCommand, c.body, c.result);
        ASSERT_EQ(Service().GetFrendsTeams(), 0);
        ASSERT_TRUE(Calls().WaitFor(2));
        RecordedCall reply = Calls().Calls()[1];
        EXPECT_EQ(reply.event, c.replyCommand);
        EXPECT_EQ(reply.result, c.expected);
        EXPECT_EQ(reply.hadData, c.data);
        EXPECT_EQ(reply.count, 0);
        if (c.data) {
            EXPECT_TRUE(Rows(1).rows.empty());
        }
        // Comparing the whole text catches a change anywhere in the file, alice's entry included.
        EXPECT_EQ(FileText(CUserDataBase::kCachePath), TwoMemberCache());
    }
}

TEST_F(UserDataPublic, LoginRowsGoToTheOwnerWithoutCallback) {
    SignInBob();
    // Two rows show which one counts: the owner must end up with the session and user id of the
    // second.
    const std::string rows = ItemsXml({"<SESSIONID>S-first</SESSIONID><USERID>first</USERID>",
                                       "<SESSIONID>S-2</SESSIONID><USERID>小明</USERID>"});
    for (uint16_t command : {1001, 2576, 2549}) {
        SCOPED_TRACE(command);
        Restart();
        ReplyWith(2577, command, command == 2549 ? ListHeader(1, 1, 1) + ZlibCompress(rows) : ZlibCompress(rows));
        ASSERT_EQ(Service().GetFrendsTeams(), 0);
        // No callback follows these replies, so there is no call to wait for; only the idle
        // service tells that the reply has been handled.
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(Calls().Count(), 1u);   // the cached report only
        if (command == 2549) continue;
        EXPECT_EQ(Main().SessionIDText(), "S-2");
        std::string ansi;
        Main().GetUserIDAnsi(ansi);
        // Two bytes for each character, as in GBK; UTF-8 would give six bytes in all.
        EXPECT_EQ(ansi, "\xd0\xa1\xc3\xf7");   // in the ANSI code page
        EXPECT_EQ(Main().GetLoginUserID(), L"小明");
        // Puts the first ids back. Otherwise S-2 from the 1001 pass would let the 2576 pass
        // succeed even if that reply stored nothing.
        Main().StoreLoginReply("S-1", L"u-1", "u-1", "");
    }
}

TEST_F(UserDataPublic, ServerListSetsTheOwnersServersAndKeepsTheKnsRows) {
    SignInBob();
    // SERVTYPE decides where a row goes: 2 is KIS, 3 is KNS and 8 is KPS. The row of type 5 must
    // not turn up among the KIS or KNS rows checked below.
    ReplyWith(2577, 2009,
              ZlibCompress(ItemsXml({"<SERVTYPE>2</SERVTYPE><IP>127.0.0.2</IP><PORT>1002</PORT>",
                                     "<SERVTYPE>3</SERVTYPE><IP>127.0.0.3</IP><PORT>1003</PORT>",
                                     "<SERVTYPE>8</SERVTYPE><IP>127.0.0.8</IP><PORT>1008</PORT>",
                                     "<SERVTYPE>5</SERVTYPE><IP>127.0.0.5</IP><PORT>1005</PORT>"})));
    ASSERT_EQ(Service().GetFrendsTeams(), 0);
    ASSERT_TRUE(Calls().WaitFor(2));
    EXPECT_EQ(Calls().Calls()[1].event, 2009);
    EXPECT_EQ(Calls().Calls()[1].result, 0);
    struct Expect { ServerKind kind; const char* text; };
    for (const Expect& e : {Expect{ServerKind::KIS, "127.0.0.2:1002"}, Expect{ServerKind::KNS, "127.0.0.3:1003"},
                            Expect{ServerKind::KPS, "127.0.0.8:1008"}}) {
        std::optional<SockAddr> address = Main().GetServerAddress(e.kind);
        ASSERT_TRUE(address);
        EXPECT_EQ(SockAddrToString(&*address), e.text);
    }
    // The kept rows hold just IP and PORT; SERVTYPE is dropped once it has picked the list.
    EXPECT_EQ(Main().GetKisRows(), (XmlRowSet{{{"IP", "127.0.0.2"}, {"PORT", "1002"}}}));
    EXPECT_EQ(Main().GetKnsRows(), (XmlRowSet{{{"IP", "127.0.0.3"}, {"PORT", "1003"}}}));
    XmlDoc kns = XmlDoc::LoadFile("zt71_kns.xml");
    XmlNodeList items = kns.SelectNodes("/ROOT/ITEM");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(XmlFindChildText(XmlChildElements(items[0]), "IP"), "127.0.0.3");
}

TEST_F(UserDataPublic, ServerListWithoutKnsServerIsANetworkFailure) {
    // KNS is absent from the configuration and from the reply, so no address for it can come from
    // either side. The packet itself carries result 0, so the failure has to be raised by the
    // service.
    ConfigureServers({"KMS", "KIS", "KPS"});
    SignInBob();
    ReplyWith(2577, 2009, ZlibCompress(ItemsXml({"<SERVTYPE>8</SERVTYPE><IP>127.0.0.8</IP><PORT>1008</PORT>"})));
    ASSERT_EQ(Service().GetFrendsTeams(), 0);
    ASSERT_TRUE(Calls().WaitFor(2));
    EXPECT_EQ(Calls().Calls()[1].event, 2009);
    EXPECT_EQ(Calls().Calls()[1].result, kResultNetworkFailed);
}

TEST_F(UserDataPublic, ALongReplyIsAppliedInOnePassOverTheCache) {
    // Each row once: a reply of many rows must not rescan the growing section per row,
    // which would keep the cache locked for minutes.
    constexpr size_t kRows = 10000;
    SignInBob();
    const std::vector<std::string> rows(kRows, "<FRACC>f</FRACC><MSGC>m</MSGC>");
    struct Case { uint16_t command; std::function<int(CUserDataBase&)> call; const char* section; size_t children; };
    // Each row has one field its section knows and one it does not. A counters row still creates
    // all four counters, so 10000 rows give 40000 children, while a friends row gives one entry.
    const Case cases[] = {
        {2581, [](CUserDataBase& s) { return s.GetCurrentFrends(); }, "CURRENTFRENDS", kRows},
        {2580, [](CUserDataBase& s) { return s.GetUserCounts(); }, "NOTDEALMSG", 4 * kRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        // No decoder is set after this Reset, so the recorder does not copy the large record sets.
        Calls().Reset();
        ReplyWith(c.command, c.command, ZlibCompress(ItemsXml(rows)));
        ASSERT_EQ(c.call(Service()), 0);
        // The limit of 60 seconds is what makes a pass that rescans the section for each row fail
        // here.
        ASSERT_TRUE(Calls().WaitFor(2, 60000));
        EXPECT_EQ(Calls().Calls().back().result, 0);
        XmlDoc doc = XmlDoc::LoadFile(CUserDataBase::kCachePath);
        const XmlNodeList section = doc.SelectNodes((std::string("/ROOT/USERID/") + c.section).c_str());
        ASSERT_EQ(section.size(), 1u);
        EXPECT_EQ(XmlChildElements(section[0]).size(), c.children);
    }
}
