/*
 * Tests the reads that report typed records, account figures (6305) and web addresses (2593), and
 * how reads behave without a callback or without a server. A read can report twice: first from the
 * cache on the calling thread, then from the server's reply on another thread. The tests tell the
 * two apart by their index in the recorded calls and by the thread id. Figures live in the entry
 * of one account, while the web address list sits directly under ROOT and is shared by all
 * accounts. Where a test needs no cached figures, it signs in as carol, who has no entry in the
 * two-member file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "core/result_codes.h"
#include "user_data_fixture.h"

using namespace testing_support;

class UserDataReads : public UserDataTest {};

namespace {

// How the cache file looks when the service starts.
struct FileState {
    const char* name;
    std::optional<std::string> file;
};
// The damaged text breaks off right after Bob, and the tests expect an empty nickname for it, so
// nothing is salvaged from such a file. The table is filled before main runs, so TwoMemberCache()
// must not rely on globals of other source files.
const FileState kFileStates[] = {
    {"a fresh file", std::nullopt},
    {"a damaged file replaced", std::string("<ROOT><USERID STR=\"bob\"><SPECIALINFO><NICKNAME>Bob")},
    {"two members in one file", TwoMemberCache()},
};

// Throws std::bad_any_cast when the call holds no figures, as after a failure, so look at hadData
// first where a failure is possible.
std::vector<UserSpecialInfo> Figures(const RecordedCall& call) {
    return std::any_cast<std::vector<UserSpecialInfo>>(call.data);
}
std::vector<FourWStringRecord> Addresses(const RecordedCall& call) {
    return std::any_cast<std::vector<FourWStringRecord>>(call.data);
}

}  // namespace

TEST_F(UserDataReads, ReadsWithoutCallbackSendNothingAndTheOthersDoNotCrash) {
    SignIn(L"bob");
    Service().SetCallBackFunc(nullptr);
    // These four refuse with -1 when no callback is set. The two checks after them make sure that
    // no request was started and that nothing reached the server.
    EXPECT_EQ(Service().GetHeadImg(L"u-1"), -1);
    EXPECT_EQ(Service().GetUserSpecialInfo(), -1);
    EXPECT_EQ(Service().GetKoipInfo(), -1);
    EXPECT_EQ(Service().GetEnternetLinkAdrr(6), -1);
    EXPECT_EQ(Service().RunningRequestCount(), 0u);
    EXPECT_TRUE(m_server.Requests().empty());

    // These report their cached rows without asking for a callback: with none set they
    // still send, and their failures reach nobody.
    EXPECT_EQ(Service().GetFrendsTeams(), 0);
    EXPECT_EQ(Service().GetFrendsInfos(nullptr), 0);
    EXPECT_EQ(Service().GetIsGoldMic(), 0);
    EXPECT_EQ(Service().GetUserInfo(), 0);
    EXPECT_EQ(Service().GetCurrentFrends(), 0);
    EXPECT_EQ(Service().GetUserCounts(), 0);
    EXPECT_EQ(Service().StubReturnZero(), 0);
    // One request for each of the six reads above; the null page is accepted and sent as well.
    // StubReturnZero is not part of that number.
    EXPECT_TRUE(m_server.WaitForRequests(6));
    EXPECT_TRUE(WaitIdle());
    EXPECT_EQ(Calls().Count(), 0u);
}

TEST_F(UserDataReads, AccountFiguresAnswerFromTheCacheThenFromTheServer) {
    for (const FileState& state : kFileStates) {
        SCOPED_TRACE(state.name);
        Restart();
        std::filesystem::remove(CUserDataBase::kCachePath);
        if (state.file) WriteFile(CUserDataBase::kCachePath, *state.file);
        // A state without a file compares unequal here, so both the missing and the damaged file
        // count as a new account.
        const bool twoMembers = state.file == TwoMemberCache();
        SignIn(L"bob");
        Main().SetSessionInfo("S-1", L"req-id");   // the id the figures request names
        // The row leaves out GOLDMIC on purpose. Bob's cached value is 1, and after the reply the
        // record must say 0 and the cache must hold an empty text, so old values are not merged
        // into a new row.
        m_server.Script(6305, ScriptedAnswer::Compressed(ItemsXml(
                                  {"<NICKNAME>Bobby</NICKNAME><SINGC>9</SINGC><LEVEL>二</LEVEL><SEX>1</SEX>"})));

        ASSERT_EQ(Service().GetUserSpecialInfo(), 0);
        ASSERT_GE(Calls().Count(), 1u);   // the cached report came before the slot returned
        RecordedCall cached = Calls().Calls()[0];
        EXPECT_EQ(cached.thread, std::this_thread::get_id());
        EXPECT_EQ(cached.event, 6305);
        EXPECT_EQ(cached.count, 0);
        ASSERT_EQ(Figures(cached).size(), 1u);
        // A new account still gets a report with one record, its texts empty and its numbers 0. An
        // empty vector would be wrong here.
        EXPECT_EQ(Figures(cached)[0].NICKNAME, twoMembers ? L"Bob" : L"");
        EXPECT_EQ(Figures(cached)[0].LEVEL, twoMembers ? L"Bob-level" : L"");
        EXPECT_EQ(Figures(cached)[0].SINGC, twoMembers ? 7 : 0);
        EXPECT_EQ(Figures(cached)[0].GOLDMIC, twoMembers ? 1 : 0);

        ASSERT_TRUE(Calls().WaitFor(2));
        RecordedCall reply = Calls().Calls()[1];
        EXPECT_NE(reply.thread, std::this_thread::get_id());
        EXPECT_EQ(reply.event, 6305);
        EXPECT_EQ(reply.result, 0);
        ASSERT_EQ(Figures(reply).size(), 1u);
        EXPECT_EQ(Figures(reply)[0].NICKNAME, L"Bobby");
        EXPECT_EQ(Figures(reply)[0].SEX, 1);
        EXPECT_EQ(Figures(reply)[0].GOLDMIC, 0);   // absent from the row
        // The request names the account twice: USERID is the id from SetSessionInfo and EMAIL is
        // the name used to sign in.
        EXPECT_EQ(BodiesFor(6305).back(), XmlBody("<USERID>req-id</USERID><EMAIL>bob</EMAIL>"));

        EXPECT_EQ(CachedField("bob", "SPECIALINFO", "NICKNAME"), "Bobby");
        EXPECT_EQ(CachedField("bob", "SPECIALINFO", "LEVEL"), "二");
        if (twoMembers) {
            EXPECT_EQ(CachedField("bob", "SPECIALINFO", "GOLDMIC"), "");   // a field missing from the row empties it
            // The reply must change only the entry of the signed-in account and must not add
            // another one for bob.
            EXPECT_EQ(CachedField("alice", "SPECIALINFO", "NICKNAME"), "Alice");
            EXPECT_EQ(EntryCount(), 2);
        } else {
            EXPECT_EQ(EntryCount(), 1);
        }
    }
}

TEST_F(UserDataReads, AccountFiguresReplyRulesAndFailures) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        int result;
        std::vector<std::wstring> nicknames;   // of the reported records
        std::string cachedNickname;
    };
    // The failures fall into two groups. A body that cannot be decompressed, an empty one
    // included, gives kResultBadReplyBody. A body that decompresses but yields no ITEM row gives
    // kResultNoRowsFamily, even if it is not XML at all. Both rows of the first case are reported,
    // but the cache has room for one set of figures, so the last row wins.
    const Case cases[] = {
        {"two rows: the cache keeps the second", ScriptedAnswer::Compressed(ItemsXml(
             {"<NICKNAME>one</NICKNAME>", "<NICKNAME>two</NICKNAME>"})), 0, {L"one", L"two"}, "two"},
        {"gzip body", ScriptedAnswer::Compressed(ItemsXml({"<NICKNAME>gz</NICKNAME>"}), Compression::Gzip), 0,
         {L"gz"}, "gz"},
        {"server refusal", ScriptedAnswer::Packet(-119), -119, {}, "Bob"},
        {"body not compressed", ScriptedAnswer::Packet(0, "<ROOT/>"), kResultBadReplyBody, {}, "Bob"},
        {"no body", ScriptedAnswer::Packet(0), kResultBadReplyBody, {}, "Bob"},
        {"no ITEM row", ScriptedAnswer::Compressed("<ROOT><ROW/></ROOT>"), kResultNoRowsFamily, {}, "Bob"},
        {"not XML", ScriptedAnswer::Compressed("garbage"), kResultNoRowsFamily, {}, "Bob"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        WriteFile(CUserDataBase::kCachePath, TwoMemberCache());
        SignIn(L"bob");
        m_server.Script(6305, c.answer);
        ASSERT_EQ(Service().GetUserSpecialInfo(), 0);
        ASSERT_TRUE(Calls().WaitFor(2));
        RecordedCall reply = Calls().Calls()[1];
        EXPECT_EQ(reply.event, 6305);
        EXPECT_EQ(reply.result, c.result);
        // Data comes with a success and only then, which is why the nicknames are read only behind
        // this flag.
        EXPECT_EQ(reply.hadData, c.result == 0);
        std::vector<std::wstring> nicknames;
        if (reply.hadData) for (const UserSpecialInfo& info : Figures(reply)) nicknames.push_back(info.NICKNAME);
        EXPECT_EQ(nicknames, c.nicknames);
        EXPECT_EQ(CachedField("bob", "SPECIALINFO", "NICKNAME"), c.cachedNickname);
        if (c.result != 0) {
            EXPECT_EQ(FileText(CUserDataBase::kCachePath), TwoMemberCache());   // not even saved
        }
    }
}

TEST_F(UserDataReads, AccountFiguresOfANewAccountCreateItsEntryWithEveryField) {
    WriteFile(CUserDataBase::kCachePath, TwoMemberCache());
    SignIn(L"carol");
    std::string row;
    // Every field gets a value made from its own name, for example vSTARTDATE for STARTDATE, so a
    // value stored under the wrong field is noticed.
    for (const char* field : kSpecialInfoFields) row += std::string("<") + field + ">v" + field + "</" + field + ">";
    m_server.Script(6305, ScriptedAnswer::Compressed(ItemsXml({row})));
    ASSERT_EQ(Service().GetUserSpecialInfo(), 0);
    ASSERT_TRUE(Calls().WaitFor(1));   // no cached report: only the reply
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(Calls().Count(), 1u);
    EXPECT_EQ(Figures(Calls().Calls()[0])[0].STARTDATE, L"vSTARTDATE");
    // Alice, bob and the entry that this reply created for carol.
    EXPECT_EQ(EntryCount(), 3);
    for (const char* field : kSpecialInfoFields) {
        if (std::string(field) == "SECRETKEY") continue;   // stored protected
        EXPECT_EQ(CachedField("carol", "SPECIALINFO", field), std::string("v") + field) << field;
    }
}

TEST_F(UserDataReads, WebAddressesAnswerFromEveryCachedListThenFromTheServer) {
    struct Case {
        const char* name;
        std::optional<std::string> file;
        // An empty vector here means no cached report at all, while {0} means one report that
        // holds no entries.
        std::vector<size_t> cachedReports;   // entries of each cached report
        int replyRows;
        size_t entriesAfter;
    };
    const std::string emptyList = "<?xml version=\"1.0\"?>\n<ROOT><ENTERNETADRR/></ROOT>\n";
    std::string threeEntries = "<?xml version=\"1.0\"?>\n<ROOT><ENTERNETADRR>";
    // The old entries already have all four fields, so the check for four children holds for
    // overwritten entries as well as for new ones.
    for (int i = 0; i < 3; ++i) threeEntries += "<ADRRTEAM><HTTPNO>old</HTTPNO><HTTPNAME/><HTTPURL/><DEVTYPE/></ADRRTEAM>";
    threeEntries += "</ENTERNETADRR></ROOT>\n";
    // Reply rows overwrite the entries by position, surplus rows are appended and surplus entries
    // stay. The list therefore ends with the larger of the two numbers: five rows on three entries
    // give 5, one row on three gives 3.
    const Case cases[] = {
        {"fresh file: no list, no report", std::nullopt, {}, 3, 3},
        {"an empty list reports an empty vector", emptyList, {0}, 1, 1},
        {"two members share one list", TwoMemberCache(), {1}, 1, 1},
        {"five rows on three entries", threeEntries, {3}, 5, 5},
        {"one row on three entries leaves the others", threeEntries, {3}, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        std::filesystem::remove(CUserDataBase::kCachePath);
        if (c.file) WriteFile(CUserDataBase::kCachePath, *c.file);
        SignIn(L"bob");
        std::vector<std::string> rows;
        // The number in each row is its position, so the loop at the end can tell that row i went
        // into entry i.
        for (int i = 0; i < c.replyRows; ++i) {
            const std::string n = std::to_string(i);
            rows.push_back("<HTTPNO>" + n + "</HTTPNO><HTTPNAME>name" + n + "</HTTPNAME><HTTPURL>http://x/" + n +
                           "</HTTPURL><DEVTYPE>6</DEVTYPE>");
        }
        m_server.Script(2593, ScriptedAnswer::Compressed(ItemsXml(rows)));
        ASSERT_EQ(Service().GetEnternetLinkAdrr(6), 0);
        // The cached reports must be there as soon as the slot returns; only the reply is waited
        // for.
        ASSERT_GE(Calls().Count(), c.cachedReports.size());
        ASSERT_TRUE(Calls().WaitFor(c.cachedReports.size() + 1));
        // The exact count is taken when nothing is running any more, so that an extra report
        // cannot slip in after it.
        ASSERT_TRUE(WaitIdle());
        ASSERT_EQ(Calls().Count(), c.cachedReports.size() + 1);
        for (size_t i = 0; i < c.cachedReports.size(); ++i) {
            EXPECT_EQ(Calls().Calls()[i].thread, std::this_thread::get_id());
            EXPECT_EQ(Addresses(Calls().Calls()[i]).size(), c.cachedReports[i]);
        }
        RecordedCall reply = Calls().Calls().back();
        EXPECT_EQ(reply.event, 2593);
        ASSERT_EQ(Addresses(reply).size(), static_cast<size_t>(c.replyRows));
        EXPECT_EQ(Addresses(reply).back().text2, L"name" + std::to_wstring(c.replyRows - 1));
        EXPECT_EQ(BodiesFor(2593).back(), XmlBody("<DEVTYPE>6</DEVTYPE>"));

        XmlDoc doc = XmlDoc::LoadFile(CUserDataBase::kCachePath);
        XmlNodeList lists = doc.SelectNodes("/ROOT/ENTERNETADRR");
        ASSERT_EQ(lists.size(), 1u);
        XmlNodeList entries = XmlChildElements(lists[0]);
        ASSERT_EQ(entries.size(), c.entriesAfter);
        // Only the entries that the reply wrote are checked; any after them keep their old
        // content.
        for (int i = 0; i < c.replyRows; ++i) {
            EXPECT_EQ(XmlNodeName(entries[i]), "ADRRTEAM");
            EXPECT_EQ(XmlChildElements(entries[i]).size(), 4u);
            EXPECT_EQ(XmlFindChildText(XmlChildElements(entries[i]), "HTTPURL"), "http://x/" + std::to_string(i));
        }
    }
}

TEST_F(UserDataReads, WebAddressReplyWithoutRowsStillKeepsTheNewList) {
    SignIn(L"bob");
    // The reply decompresses but has no ITEM, so the read fails. Unlike a failed figures reply, it
    // still leaves a trace: the empty list that was added to the cache.
    m_server.Script(2593, ScriptedAnswer::Compressed("<ROOT/>"));
    ASSERT_EQ(Service().GetEnternetLinkAdrr(6), 0);
    ASSERT_TRUE(Calls().WaitFor(1));
    EXPECT_EQ(Calls().Calls()[0].result, kResultNoRowsFamily);
    m_service.reset();   // reaches the file with the next save
    XmlDoc doc = XmlDoc::LoadFile(CUserDataBase::kCachePath);
    EXPECT_EQ(doc.SelectNodes("/ROOT/ENTERNETADRR").size(), 1u);
}

TEST_F(UserDataReads, MissingServerGivesNetworkFailureThroughTheCallback) {
    struct Case { const char* name; std::vector<std::string> servers; int event; std::function<int(CUserDataBase&)> call; };
    const std::vector<std::string> noKps = {"KMS", "KIS", "KNS"};
    const std::vector<std::string> noKis = {"KMS", "KNS", "KPS"};
    // The figures and the flags need the KPS server, the other four reads need KIS. Each case
    // leaves out just the server that its slot depends on.
    const Case cases[] = {
        {"figures without KPS", noKps, 6305, [](CUserDataBase& s) { return s.GetUserSpecialInfo(); }},
        {"flags without KPS", noKps, 6313, [](CUserDataBase& s) { return s.GetKoipInfo(); }},
        {"addresses without KIS", noKis, 2593, [](CUserDataBase& s) { return s.GetEnternetLinkAdrr(6); }},
        {"friend groups without KIS", noKis, 2577, [](CUserDataBase& s) { return s.GetFrendsTeams(); }},
        {"head image without KIS", noKis, 2531, [](CUserDataBase& s) { return s.GetHeadImg(L"x"); }},
        {"change head image without KIS", noKis, 2532, [](CUserDataBase& s) { return s.ChangeHeadImg("a.png"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // Drops the owner first, so that nothing set up with the server list of the previous case
        // is used again.
        m_main.reset();
        ConfigureServers(c.servers);
        WriteFile(CUserDataBase::kCachePath, TwoMemberCache());
        SignIn(L"carol");   // no entry: no cached report
        // The slot returns 0 even though there is no server to ask. The failure shows up only in
        // the callback, and no connection is opened.
        ASSERT_EQ(c.call(Service()), 0);
        ASSERT_TRUE(WaitIdle());
        // Only the shared web address list gives a cached report first.
        ASSERT_EQ(Calls().Count(), c.event == 2593 ? 2u : 1u);
        EXPECT_EQ(Calls().Calls().back().event, c.event);
        EXPECT_EQ(Calls().Calls().back().result, kResultNetworkFailed);
        EXPECT_EQ(m_server.ConnectionCount(), 0);
    }
}

TEST_F(UserDataReads, ServerThatClosesGivesOneNetworkFailureAfterOneAttempt) {
    WriteFile(CUserDataBase::kCachePath, TwoMemberCache());
    SignIn(L"carol");
    m_server.Script(6305, ScriptedAnswer::CloseWithoutReply());
    ASSERT_EQ(Service().GetUserSpecialInfo(), 0);
    ASSERT_TRUE(Calls().WaitFor(1));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Calls().Count(), 1u);
    EXPECT_EQ(Calls().Calls()[0].result, kResultNetworkFailed);
    // A second request would mean that the service tries again after the connection was closed.
    EXPECT_EQ(m_server.RequestsFor(6305).size(), 1u);
}
