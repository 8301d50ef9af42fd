/*
 * Checks the XML cache file that the service keeps on disk: its creation and repair, the choice of
 * the account's entry, the saving of local values and replies, and the protection of the secret
 * key. Service() attaches and loads the file on first use, so a test puts the file and the account
 * in place before that call. Results are read back from disk with the fixture's helpers, apart
 * from the service's own document. When the account has an entry, a request gives a cached report
 * inside the call and the server's reply later, and the indexes into the recorded calls rely on
 * that order.
 */
#include "services/user_data_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "core/network_log.h"
#include "support/file_size_limit.h"
#include "user_data_fixture.h"

using namespace testing_support;

class UserDataCacheFile : public UserDataTest {};

namespace {

// Keeps document order and repeated names, so a comparison also catches a section that is moved or
// doubled.
std::vector<std::string> ChildNames(xmlNode* node) {
    std::vector<std::string> names;
    for (xmlNode* child : XmlChildElements(node)) names.push_back(XmlNodeName(child));
    return names;
}

// Reading a whole section joins the texts of its fields, and the layout of the saved file may put
// blanks and newlines between them.
std::string WithoutBlanks(std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
    return text;
}

std::string SpecialInfoRow(const std::string& secret, const std::string& nick = "Nick") {
    return "<SECRETKEY>" + secret + "</SECRETKEY><NICKNAME>" + nick + "</NICKNAME>";
}

}  // namespace

TEST_F(UserDataCacheFile, AttachReplacesAMissingOrDamagedFileByTheAccountsEmptyEntry) {
    // A file of nullopt means that none is written, while an empty string makes a file of zero
    // bytes.
    struct Case { const char* name; std::optional<std::string> file; std::wstring account; std::string str; };
    const Case cases[] = {
        {"no file, nobody signed in", std::nullopt, L"", ""},
        {"no file", std::nullopt, L"小明", "小明"},
        {"damaged file", std::string("<ROOT><USERID STR=\"old\"><SPECIALINFO>"), L"bob", "bob"},
        {"empty file", std::string(), L"bob", "bob"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The service saves its cache when it ends, so it must go before the file is removed; the
        // other way round the last case's file would come back.
        m_service.reset();
        std::filesystem::remove(CUserDataBase::kCachePath);
        if (c.file) WriteFile(CUserDataBase::kCachePath, *c.file);
        Main().SetAccount(c.account);
        Service();

        XmlDoc doc = XmlDoc::LoadFile(CUserDataBase::kCachePath);
        xmlNode* root = xmlDocGetRootElement(doc.Get());
        ASSERT_EQ(XmlNodeName(root), "ROOT");
        ASSERT_EQ(ChildNames(root), std::vector<std::string>{"USERID"});
        xmlNode* entry = XmlChildElements(root)[0];
        // xmlGetProp returns a copy that the caller owns, hence the xmlFree after the comparison.
        xmlChar* str = xmlGetProp(entry, reinterpret_cast<const xmlChar*>("STR"));
        EXPECT_STREQ(reinterpret_cast<const char*>(str), c.str.c_str());
        xmlFree(str);
        const std::vector<std::string> sections = {"HEADIMG", "SPECIALINFO", "KOIPINFO", "FRENDSTEAMS", "FRENDSINFOS",
                                                   "ISGOLDMIC", "USERINFO", "CURRENTFRENDS", "NOTDEALMSG"};
        EXPECT_EQ(ChildNames(entry), sections);
        XmlNodeList parts = XmlChildElements(entry);
        EXPECT_EQ(ChildNames(parts[0]), std::vector<std::string>{"PATH"});
        std::vector<std::string> special = ChildNames(parts[1]);
        // The size is asserted first because the indexes below would otherwise run past the end of
        // a short list.
        ASSERT_EQ(special.size(), 32u);
        EXPECT_EQ(special.front(), "GOLDMIC");
        EXPECT_EQ(special[16], "SECRETKEY");
        EXPECT_EQ(special.back(), "STARTDATE");
        std::vector<std::string> flags = ChildNames(parts[2]);
        // IS_HEIGHT stands in this section twice, at 10 and at 23. Dropping the repeat would
        // change the count of 29 and shift the later fields.
        ASSERT_EQ(flags.size(), 29u);
        EXPECT_EQ(flags[10], "IS_HEIGHT");
        EXPECT_EQ(flags[23], "IS_HEIGHT");
        EXPECT_EQ(flags[18], "IS_INDUSTRY");
        // Only the first three sections start with child fields; the ones from index 3 on start
        // empty.
        for (size_t i = 3; i < parts.size(); ++i) EXPECT_TRUE(XmlChildElements(parts[i]).empty());
        for (xmlNode* field : XmlChildElements(parts[1])) EXPECT_EQ(XmlNodeText(field), "");
    }
}

TEST_F(UserDataCacheFile, AttachKeepsAnIntactFileOfTwoMembers) {
    WriteFile(CUserDataBase::kCachePath, TwoMemberCache());
    SignIn(L"carol");
    Service();
    EXPECT_EQ(FileText(CUserDataBase::kCachePath), TwoMemberCache());   // read, not rewritten
    m_service.reset();                                                  // saved at the end
    // carol has no entry in this file, and neither attaching nor the closing save adds one for
    // her.
    EXPECT_EQ(EntryCount(), 2);
    EXPECT_EQ(CachedField("bob", "USERINFO", "NICKNAME"), "Bob");
}

TEST_F(UserDataCacheFile, AccountNameIsComparedAsTextSoAQuoteSelectsNoOtherEntry) {
    WriteFile(CUserDataBase::kCachePath, TwoMemberCache());
    // Pasted into an XPath predicate this name would select bob's entry.
    SignIn(L"nobody\" or @STR=\"bob");
    m_server.Script(6305, ScriptedAnswer::Compressed(ItemsXml({"<NICKNAME>Eve</NICKNAME>"})));
    ASSERT_EQ(Service().GetUserSpecialInfo(), 0);
    ASSERT_TRUE(Calls().WaitFor(1));
    EXPECT_TRUE(Calls().Calls()[0].hadData);   // the server's reply: the cache had nothing to report
    ASSERT_EQ(Service().GetUserSpecialInfo(), 0);
    // One call from the first request plus two from the second, which now finds an entry and so
    // gives a cached report before the reply.
    ASSERT_TRUE(Calls().WaitFor(3));
    ASSERT_EQ(Calls().Calls()[1].event, 6305);
    EXPECT_EQ(std::any_cast<std::vector<UserSpecialInfo>>(Calls().Calls()[1].data)[0].NICKNAME, L"Eve");

    EXPECT_EQ(EntryCount(), 3);   // one new entry, found again by the second reply
    EXPECT_EQ(CachedField("nobody\" or @STR=\"bob", "SPECIALINFO", "NICKNAME"), "Eve");
    EXPECT_EQ(CachedField("bob", "SPECIALINFO", "NICKNAME"), "Bob");
}

TEST_F(UserDataCacheFile, SaveReplacesTheFileWholeOrNotAtAll) {
    SignIn(L"bob");
    Service();
    const std::string before = FileText(CUserDataBase::kCachePath);
    // Counts what lies in the data folder, so that a temporary file left behind by either save
    // would show.
    auto dataFiles = [] { return std::distance(std::filesystem::directory_iterator("Data"), {}); };
    const auto filesBefore = dataFiles();

    struct Texts : LocalHeartNickName {
        const wchar_t* GetHeart() override { return L"hi"; }
        const wchar_t* GetNickName() override { return L"B"; }
    } texts;
    // On a full disk the save fails and says so; the file stays as it was.
    testing::internal::CaptureStdout();
    // Half the old size lets the write begin but not finish: a file of 4000 bytes would stop at
    // 2000. The call still returns 0, so the failed save shows only in the printed message.
    EXPECT_EQ(testing_support::RunWithFileSizeLimit(before.size() / 2,
                                                    [&] { return Service().SetLocalHeartNickName(&texts); }), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Failed to save XML file"), std::string::npos);
    EXPECT_EQ(FileText(CUserDataBase::kCachePath), before);

    EXPECT_EQ(Service().SetLocalHeartNickName(&texts), 0);
    EXPECT_EQ(CachedField("bob", "SPECIALINFO", "HEART"), "hi");
    EXPECT_EQ(dataFiles(), filesBefore);   // no temporary file left beside the cache
}

TEST_F(UserDataCacheFile, LocalWritesSetEveryMatchingFieldAndSaveEvenWithoutEntry) {
    WriteFile(CUserDataBase::kCachePath, TwoMemberCache());
    SignIn(L"bob");
    struct Counts : LocalSpecialCounts {
        int GetVoteCount() override { return 12; }
        int GetUploadVideoCount() override { return -3; }
        const wchar_t* GetIsCurrency() override { return L"是"; }
    } counts;
    EXPECT_EQ(Service().SetLocalSpecialCounts(&counts), 0);
    EXPECT_EQ(CachedField("bob", "SPECIALINFO", "VOTECOUNT"), "12");
    EXPECT_EQ(CachedField("bob", "SPECIALINFO", "UPLOADVIDEOCOUNT"), "-3");
    EXPECT_EQ(CachedField("bob", "SPECIALINFO", "ISCURRENCY"), "是");
    // Both entries began with a VOTECOUNT of 3, so a write that was not limited to the signed-in
    // account would show here.
    EXPECT_EQ(CachedField("alice", "SPECIALINFO", "VOTECOUNT"), "3");

    SignIn(L"carol");   // no entry: the file is written again, unchanged in content
    // Both entries can come back only from the document in memory, which proves that the call
    // saves even when it found no field to set.
    std::filesystem::remove(CUserDataBase::kCachePath);
    EXPECT_EQ(Service().SetLocalSpecialCounts(&counts), 0);
    EXPECT_EQ(EntryCount(), 2);
}

TEST_F(UserDataCacheFile, SecretKeyIsStoredProtectedAndReadBack) {
    SignIn(L"bob");
    m_server.Script(6305, ScriptedAnswer::Compressed(ItemsXml({SpecialInfoRow("k-123")})));
    ASSERT_EQ(Service().GetUserSpecialInfo(), 0);
    ASSERT_TRUE(Calls().WaitFor(2));   // the empty cached entry, then the reply
    EXPECT_EQ(std::any_cast<std::vector<UserSpecialInfo>>(Calls().Calls()[1].data)[0].SECRETKEY, L"k-123");

    const std::string stored = CachedField("bob", "SPECIALINFO", "SECRETKEY");
    EXPECT_TRUE(karvo::IsProtectedSecret(stored)) << stored;
    EXPECT_EQ(FileText(CUserDataBase::kCachePath).find("k-123"), std::string::npos);
    // The fixture points XDG_CONFIG_HOME at this folder, so the test does not touch the user's
    // real key.
    const std::filesystem::path key = m_folder.Path() / "config" / "karvo" / "secret.key";
    struct stat info {};
    ASSERT_EQ(stat(key.c_str(), &info), 0);
    // The mask leaves the permission bits: the owner may read and write, group and others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    m_service.reset();   // a new run of the program reads it back
    Calls().Reset();
    // Service() installs only the callback; the any_cast below needs the copies that this decoder
    // makes.
    Calls().SetDecoder(&DecodeUserData);
    // With no reply from the server, the key can come only from the cache. The cached report is
    // made inside the call, so the count is checked without waiting.
    m_server.Script(6305, ScriptedAnswer::CloseWithoutReply());
    ASSERT_EQ(Service().GetUserSpecialInfo(), 0);
    ASSERT_GE(Calls().Count(), 1u);
    EXPECT_EQ(std::any_cast<std::vector<UserSpecialInfo>>(Calls().Calls()[0].data)[0].SECRETKEY, L"k-123");
}

TEST_F(UserDataCacheFile, ClearSecretKeyOfAnOlderFileIsReadAndStoredProtectedAtTheNextWrite) {
    std::string file = TwoMemberCache();
    // The search starts at bob's STR, which skips alice's equal field; 23 is the length of the
    // empty element, 11 for the opening tag and 12 for the closing one.
    file.replace(file.find("<SECRETKEY></SECRETKEY>", file.find("STR=\"bob\"")), 23, "<SECRETKEY>old-clear</SECRETKEY>");
    WriteFile(CUserDataBase::kCachePath, file);
    SignIn(L"bob");
    m_server.Script(6305, ScriptedAnswer::CloseWithoutReply());
    ASSERT_EQ(Service().GetUserSpecialInfo(), 0);
    EXPECT_EQ(std::any_cast<std::vector<UserSpecialInfo>>(Calls().Calls()[0].data)[0].SECRETKEY, L"old-clear");

    struct Texts : LocalHeartNickName {
        const wchar_t* GetHeart() override { return L""; }
        const wchar_t* GetNickName() override { return L"Bob"; }
    } texts;
    // The key itself is not touched here: saving another field writes the entry again, and that
    // must turn the clear key into a protected one.
    Service().SetLocalHeartNickName(&texts);
    EXPECT_EQ(FileText(CUserDataBase::kCachePath).find("old-clear"), std::string::npos);
    EXPECT_TRUE(karvo::IsProtectedSecret(CachedField("bob", "SPECIALINFO", "SECRETKEY")));

    // A late report of the failed request would otherwise land after the reset and take index 0
    // from the cached report checked below.
    ASSERT_TRUE(Calls().WaitFor(2));   // the failed request
    Calls().Reset();
    Calls().SetDecoder(&DecodeUserData);
    ASSERT_EQ(Service().GetUserSpecialInfo(), 0);
    EXPECT_EQ(std::any_cast<std::vector<UserSpecialInfo>>(Calls().Calls()[0].data)[0].SECRETKEY, L"old-clear");
}

TEST_F(UserDataCacheFile, SecretKeyIsNotCachedWhenTheKeyFileIsRefused) {
    const std::filesystem::path folder = m_folder.Path() / "config" / "karvo";
    std::filesystem::create_directories(folder);
    // The key has the full length of 32 bytes, so its permissions are the only reason left to
    // refuse it.
    WriteFile((folder / "secret.key").string(), std::string(32, 'k'));
    chmod((folder / "secret.key").c_str(), 0644);   // readable by others: never used
    SignIn(L"bob");
    m_server.Script(6305, ScriptedAnswer::Compressed(ItemsXml({SpecialInfoRow("k-123")})));
    ASSERT_EQ(Service().GetUserSpecialInfo(), 0);
    ASSERT_TRUE(Calls().WaitFor(2));
    // The refusal touches only the cache: the callback still gets the key from the reply, and the
    // other fields of the row are stored as usual.
    EXPECT_EQ(std::any_cast<std::vector<UserSpecialInfo>>(Calls().Calls()[1].data)[0].SECRETKEY, L"k-123");
    EXPECT_EQ(CachedField("bob", "SPECIALINFO", "SECRETKEY"), "");
    EXPECT_EQ(CachedField("bob", "SPECIALINFO", "NICKNAME"), "Nick");
}

TEST_F(UserDataCacheFile, NoLogLineCarriesTheSecretOrItsKey) {
    NetLog().Configure(NetWorkLog::kFixedFile, 5);
    SignIn(L"bob");
    m_server.Script(6305, ScriptedAnswer::Compressed(ItemsXml({SpecialInfoRow("k-123")})));
    ASSERT_EQ(Service().GetUserSpecialInfo(), 0);
    ASSERT_TRUE(Calls().WaitFor(2));
    // The second request reads the stored key back, so the log also covers that path and not just
    // the storing.
    ASSERT_EQ(Service().GetUserSpecialInfo(), 0);
    ASSERT_TRUE(Calls().WaitFor(4));
    // Ended before logging is set back, so that whatever the service logs while closing is
    // searched too.
    m_service.reset();
    NetLog().Configure(NetWorkLog::kStartupFlags, 0);

    const std::string log = FileText("NetWorkLog.log");
    EXPECT_NE(log.find("RecvGetUserSpecialInfo"), std::string::npos);   // the log did run
    EXPECT_EQ(log.find("k-123"), std::string::npos);
    const std::string key = FileText((m_folder.Path() / "config" / "karvo" / "secret.key").string());
    // A missing or shortened key file would make the search below prove nothing.
    ASSERT_EQ(key.size(), 32u);
    EXPECT_EQ(log.find(key), std::string::npos);
}

TEST_F(UserDataCacheFile, RepliesAndReadsOnManyThreadsKeepTheDocumentWhole) {
    SignIn(L"bob");
    m_server.Script(2577, ScriptedAnswer::Compressed(ItemsXml({"<TYPEID>1</TYPEID><TYPENAME>a</TYPENAME><UID>2</UID>",
                                                               "<TYPEID>3</TYPEID><TYPENAME>b</TYPENAME><UID>4</UID>"})));
    m_server.Script(2582, ScriptedAnswer::Compressed(ItemsXml({"<NICKNAME>n</NICKNAME><SIGNNAME>s</SIGNNAME>"})));
    constexpr int kRounds = 20;
    // Service() creates the object on first use without a lock, so it is called once here before
    // the threads start.
    CUserDataBase& service = Service();
    std::vector<std::thread> callers;
    for (int t = 0; t < 3; ++t) {
        callers.emplace_back([&service] {
            for (int i = 0; i < kRounds; ++i) {
                service.GetFrendsTeams();
                service.GetUserInfo();
            }
        });
    }
    for (std::thread& caller : callers) caller.join();
    // Each read gives a cached report (the entry exists) and a reply.
    ASSERT_TRUE(Calls().WaitFor(3 * kRounds * 4, 20000));
    for (const RecordedCall& call : Calls().Calls()) EXPECT_EQ(call.result, 0);
    // The two rows read in order give 1, a, 2 and 3, b, 4. Sixty replies carried them, so replies
    // that were appended instead of replacing the section would repeat this text.
    EXPECT_EQ(WithoutBlanks(CachedField("bob", "FRENDSTEAMS", "")), "1a23b4");
    EXPECT_EQ(WithoutBlanks(CachedField("bob", "USERINFO", "")), "ns");
}
