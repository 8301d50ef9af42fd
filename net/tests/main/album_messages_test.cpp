/*
 * Drives the album requests of MainNetWork against a scripted server and checks both directions:
 * the command number and XML body that go out, and the callback that a reply produces. Fake album
 * objects hand out known texts through the getter interfaces and log the calls, and the expected
 * XML strings are written for exactly those texts, so a sample and its string must change
 * together. One test starts a second server to see which commands go there for device type 6. The
 * rest covers null albums and, at compile time, who may destroy an album object.
 */
#include "main/album_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <type_traits>

#include "core/result_codes.h"
#include "karvonet/album_records.h"
#include "support/main_service_fixture.h"
#include "support/message_cases.h"

using namespace testing_support;

class AlbumMessages : public MainServiceTest {};

namespace {

// Hands out one text per slot (a null where asked) and notes the order of the calls.
template <size_t N>
class GetterTexts {
public:
    // Give returns c_str() of an entry and not a copy, so an entry must stay unchanged while a
    // pointer to it is in use.
    std::wstring texts[N];
    // Zero-initialised, so a slot gives its text until a sample sets the flag.
    bool null[N] = {};
    std::vector<int> calls;

    // The slot is logged before the null flag is looked at, so a getter that gives null still
    // counts as called. The slot must be below N.
    const wchar_t* Give(int slot) {
        calls.push_back(slot);
        return null[slot] ? nullptr : texts[slot].c_str();
    }
};

// The slots 0 to 17 follow the order of the elements in kPlayerAlbumFields, which lets a test
// compare the call log with plain counting.
class PlayerAlbum : public KPS_IAddAlbumInfo, public GetterTexts<18> {
public:
    const wchar_t* GetSongCode() override { return Give(0); }
    const wchar_t* GetSongName() override { return Give(1); }
    const wchar_t* GetSongType() override { return Give(2); }
    const wchar_t* GetUploadSongName() override { return Give(3); }
    const wchar_t* GetSongUrl() override { return Give(4); }
    const wchar_t* GetPinyin() override { return Give(5); }
    const wchar_t* GetPlayTimeLength() override { return Give(6); }
    const wchar_t* GetSize() override { return Give(7); }
    const wchar_t* GetGeneralScore() override { return Give(8); }
    const wchar_t* GetFeelingScore() override { return Give(9); }
    const wchar_t* GetPitchScore() override { return Give(10); }
    const wchar_t* GetRhythmScore() override { return Give(11); }
    const wchar_t* GetTerminer() override { return Give(12); }
    const wchar_t* GetAlbumTime() override { return Give(13); }
    const wchar_t* GetMasterVol() override { return Give(14); }
    const wchar_t* GetMusicVol() override { return Give(15); }
    const wchar_t* GetSyncAdjustVol() override { return Give(16); }
    const wchar_t* GetUpId() override { return Give(17); }
};

// Slots 0 to 14 again run in the order of the elements in the expected string, here
// kVolumeAlbumFields.
class VolumeAlbum : public IAlbumInfoWithVolume, public GetterTexts<15> {
public:
    const wchar_t* GetMicID() override { return Give(0); }
    const wchar_t* GetAlbumName() override { return Give(1); }
    const wchar_t* GetAlbumLen() override { return Give(2); }
    const wchar_t* GetAlbumTime() override { return Give(3); }
    const wchar_t* GetPingying() override { return Give(4); }
    const wchar_t* GetSizes() override { return Give(5); }
    const wchar_t* GetTScore() override { return Give(6); }
    const wchar_t* GetFScore() override { return Give(7); }
    const wchar_t* GetPScore() override { return Give(8); }
    const wchar_t* GetRScore() override { return Give(9); }
    const wchar_t* GetSongUrl() override { return Give(10); }
    const wchar_t* GetMasterVol() override { return Give(11); }
    const wchar_t* GetMusicVol() override { return Give(12); }
    const wchar_t* GetSyncAdjustVol() override { return Give(13); }
    const wchar_t* GetSType() override { return Give(14); }
};

PlayerAlbum SamplePlayerAlbum() {
    PlayerAlbum album;
    // The array position is the slot number, so a text moved here lands in another element. The
    // two song names hold U+6708 and U+4EAE, which the expected body carries as numeric
    // references.
    const wchar_t* texts[18] = {L"S100", L"\u6708\u4EAE", L"1", L"\u6708\u4EAE", L"http://k/u/1.wma", L"yl", L"213",
                                L"3400", L"88", L"80", L"90", L"95", L"6", L"2024-01-02 03:04:05", L"0", L"0", L"0",
                                L"551"};
    for (int i = 0; i < 18; ++i) album.texts[i] = texts[i];
    // Slot 5 keeps its text "yl" but gives null, and the expected body has <PINYIN/> there: a null
    // becomes an empty element and is not left out.
    album.null[5] = true;   // a getter without text
    return album;
}

// The blank inside both ALBUMTIME tags is part of the expected text; tidying it away would change
// what the test demands.
const std::string kPlayerAlbumFields =
    "<SONGCODE>S100</SONGCODE><SNAME>&#x6708;&#x4EAE;</SNAME><STYPE>1</STYPE>"
    "<UPLOADSNAME>&#x6708;&#x4EAE;</UPLOADSNAME><SONGURL>http://k/u/1.wma</SONGURL><PINYIN/>"
    "<PLAYTIMELENGTH>213</PLAYTIMELENGTH><SIZE>3400</SIZE><GENERALSCORE>88</GENERALSCORE>"
    "<FEELINGSCORE>80</FEELINGSCORE><PITCHSCORE>90</PITCHSCORE><RHYTHMSCORE>95</RHYTHMSCORE>"
    "<TERMINER>6</TERMINER><ALBUMTIME >2024-01-02 03:04:05</ALBUMTIME ><MASTERVOL>0</MASTERVOL>"
    "<MUSICVOL>0</MUSICVOL><SYNCADJUSTVOL>0</SYNCADJUSTVOL><UPID>551</UPID>";

VolumeAlbum SampleVolumeAlbum() {
    VolumeAlbum album;
    // No two texts are alike, so two swapped fields would show up in the body.
    const char* names[15] = {"m", "n", "l", "t", "p", "s", "ts", "fs", "ps", "rs", "u", "mv", "uv", "sv", "st"};
    // Widens char by char through the iterator constructor, which is enough because these names
    // are plain ASCII.
    for (int i = 0; i < 15; ++i) album.texts[i] = std::wstring(names[i], names[i] + std::strlen(names[i]));
    // Replaces "n", so that one field also covers a character outside ASCII; it is expected as
    // &#x6B4C;.
    album.texts[1] = L"\u6B4C";
    // The last slot holds "st" but gives null, hence <STYPE/> at the end of the expected fields.
    album.null[14] = true;
    return album;
}

// ALBUMTIME has no blank in its tags here, unlike in the player's form, so the two strings can't
// share that part.
const std::string kVolumeAlbumFields =
    "<MICID>m</MICID><ALBUMNAME>&#x6B4C;</ALBUMNAME><ALBUMLEN>l</ALBUMLEN><ALBUMTIME>t</ALBUMTIME>"
    "<PINGYING>p</PINGYING><SIZES>s</SIZES><TSCORE>ts</TSCORE><FSCORE>fs</FSCORE><PSCORE>ps</PSCORE>"
    "<RSCORE>rs</RSCORE><SONGURL>u</SONGURL><MASTERVOL>mv</MASTERVOL><MUSICVOL>uv</MUSICVOL>"
    "<SYNCADJUSTVOL>sv</SYNCADJUSTVOL><STYPE/>";

AlbumInfoWithScore SampleScoreAlbum() {
    AlbumInfoWithScore album;
    // The expected body has no element for this field, so its text would stand out there if it
    // were written.
    album.leadingText = L"never sent";
    album.MICID = L"M1";
    album.ALBUMNAME = L"\u6B4C";
    album.ALBUMLEN = L"200";
    album.ALBUMTIME = L"2024-05-06";
    album.PINGYING = L"g";
    album.SIZES = 12;
    album.TSCORE = 1;
    album.FSCORE = 2;
    // A negative score has to arrive with its sign, as <PSCORE>-3</PSCORE>.
    album.PSCORE = -3;
    album.RSCORE = 4;
    album.SONGURL = L"http://k/2";
    return album;
}

const std::string kSession = "<SESSIONID>S-1</SESSIONID>";
// Of this account only the character U+6B4C turns into a reference; the @ and the dot stay as they
// are.
const std::string kAccount = "<EMAIL>me&#x6B4C;@k.cn</EMAIL>";

// The rows get poorer on purpose: the second lacks all but ID and PLAYID, the third has just its
// ID, which shows how absent elements are read. The name is raw text under a UTF-8 declaration, so
// the compiler has to keep narrow strings in UTF-8.
const std::string kThreeAlbumRows =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ROOT>"
    "<ITEM><ID>1</ID><MICID>M1</MICID><ALBUMNAME>我的歌</ALBUMNAME><ALBUMLEN>200</ALBUMLEN>"
    "<ALBUMTIME>2024-05-06 07:08:09</ALBUMTIME><PLAYID>P1</PLAYID></ITEM>"
    "<ITEM><ID>2</ID><PLAYID>P2</PLAYID></ITEM><ITEM><ID>3</ID></ITEM></ROOT>";

// A well-formed document without rows, which gives another result code than a reply without a
// body.
const std::string kEmptyAlbumRoot = "<?xml version=\"1.0\"?><ROOT/>";

}  // namespace

// Session and account are set once for the whole table, while the device type is set per case
// because it takes part in choosing the command.
TEST_F(AlbumMessages, SendEachRequestAsTheServerExpects) {
    MainNetWork& main = Main();
    main.SetSessionInfo("S-1", L"u");
    main.SetAccount(L"me\u6B4C@k.cn");
    PlayerAlbum player = SamplePlayerAlbum();
    VolumeAlbum volume = SampleVolumeAlbum();
    const AlbumInfoWithScore scored = SampleScoreAlbum();
    // Sets the device type right before the call it wraps. The type stays set on the object
    // afterwards, so a case that needs a certain type must name it itself.
    auto withDevType = [](const wchar_t* devType, auto call) {
        return [devType, call](MainNetWork& m) {
            m.SetDevType(devType);
            return call(m);
        };
    };
    // Captures the album by reference, so that the copies of this lambda in the table log their
    // calls on the one object checked at the end.
    auto addPlayer = [&](MainNetWork& m) { return m.KPSAddAlbumInfo(&player); };
    auto addVolume = [&](MainNetWork& m) { return m.AddAlbumInfoWithVolume(&volume); };
    auto remove = [](MainNetWork& m) { return m.DeleteAlbumInfo(L"P\u6B4C"); };
    const std::string removeBody = XmlBody(kSession + kAccount + "<ID >P&#x6B4C;</ID >");
    // Device type 6 turns 2548 into 6302 for the player and volume albums, and 2550 into 6312 for
    // a delete. " 6" with a leading blank still counts as 6, while "60", "5" and an empty text do
    // not. The volume form carries the session but no account.
    ExpectRequests(main, m_server, {
        {"register, device type 6", withDevType(L"6", addPlayer), 0, 6302,
         XmlBody(kSession + kAccount + kPlayerAlbumFields)},
        {"register, device type 5", withDevType(L"5", addPlayer), 0, 2548,
         XmlBody(kSession + kAccount + kPlayerAlbumFields)},
        {"register with volumes, device type 6", withDevType(L" 6", addVolume), 0, 6302,
         XmlBody(kSession + kVolumeAlbumFields)},
        {"register with volumes, no device type", withDevType(L"", addVolume), 0, 2548,
         XmlBody(kSession + kVolumeAlbumFields)},
        {"register by texts", withDevType(L"6", [](MainNetWork& m) {
             // Registering by texts stays at 2548 even with device type 6, and so does the scored
             // album; the album page likewise stays at 2549.
             return m.AddAlbumInfo(L"M1", L"\u6B4C", L"200", L"2024-05-06 07:08:09");
         }), 0, 2548,
         XmlBody(kSession + "<MICID>M1</MICID><ALBUMNAME>&#x6B4C;</ALBUMNAME><ALBUMLEN>200</ALBUMLEN>"
                             "<ALBUMTIME>2024-05-06 07:08:09</ALBUMTIME>")},
        {"register with scores", withDevType(L"6", [&](MainNetWork& m) { return m.AddAlbumInfoWithScore(&scored); }),
         0, 2548,
         XmlBody(kSession + "<MICID>M1</MICID><ALBUMNAME>&#x6B4C;</ALBUMNAME><ALBUMLEN>200</ALBUMLEN>"
                             "<ALBUMTIME>2024-05-06</ALBUMTIME><PINGYING>g</PINGYING><SIZES>12</SIZES>"
                             "<TSCORE>1</TSCORE><FSCORE>2</FSCORE><PSCORE>-3</PSCORE><RSCORE>4</RSCORE>"
                             "<SONGURL>http://k/2</SONGURL>")},
        {"album page: rows a page before the page wanted",
         withDevType(L"6", [](MainNetWork& m) { return m.GetAlbumInfo(3, 6); }), 0, 2549,
         XmlBody(kSession + "<PAGECOUNT>6</PAGECOUNT><CURRPAGE>3</CURRPAGE>")},
        {"delete, device type 6", withDevType(L"6", remove), 0, 6312, removeBody},
        {"delete, device type 60", withDevType(L"60", remove), 0, 2550, removeBody},
    });
    // Every getter once per request, in slot order, even the one without text.
    std::vector<int> slots;
    // The player album is sent by two cases, so the log must be 0 to 17 twice, 36 entries in all.
    // A getter called a second time within one request would break the match.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 18; ++i) slots.push_back(i);
    EXPECT_EQ(player.calls, slots);
    // Two requests of 15 getters make 30. The count alone is checked here, while the distinct
    // texts in the body show whether the values went to the right elements.
    EXPECT_EQ(volume.calls.size(), 30u);
}

TEST_F(AlbumMessages, RequestsOfDeviceTypeSixGoToThePayServer) {
    // Started before the configuration is written, because its port number goes into it.
    StandInServer kps;
    ConfigureServers({"KIS"});
    // Appends, so that what config.ini already holds is kept. The temporary stream closes at the
    // end of this statement, so the lines are written out before Main() is called.
    std::ofstream("config.ini", std::ios::app) << "KPSSrv_ip = 127.0.0.1\nKPSSrv_port = " << kps.Port() << "\n";
    kps.ScriptDefault(ScriptedAnswer::Packet(0));
    // Both servers answer whatever they get, so a request sent to the wrong one still ends in a
    // callback and is caught by the counts below, not by a wait that runs out.
    m_server.ScriptDefault(ScriptedAnswer::Packet(0));
    MainNetWork& main = Main();
    main.SetDevType(L"6");
    PlayerAlbum player = SamplePlayerAlbum();
    main.KPSAddAlbumInfo(&player);
    main.DeleteAlbumInfo(L"P1");
    main.GetAlbumInfo(1, 6);
    // The requests finish in the background; counting before their three callbacks are in could
    // miss one.
    ASSERT_TRUE(Calls().WaitFor(3));
    EXPECT_EQ(kps.RequestsFor(6302).size(), 1u);
    EXPECT_EQ(kps.RequestsFor(6312).size(), 1u);
    EXPECT_EQ(m_server.RequestsFor(2549).size(), 1u);
    // Together with the three checks above, a total of 3 shows that no request was sent twice or
    // to both servers.
    EXPECT_EQ(kps.Requests().size() + m_server.Requests().size(), 3u);
}

TEST_F(AlbumMessages, TurnEachReplyIntoItsCallback) {
    PlayerAlbum player = SamplePlayerAlbum();
    auto addPlayer = [&](MainNetWork& m) { return m.KPSAddAlbumInfo(&player); };
    auto page = [](MainNetWork& m) { return m.GetAlbumInfo(2, 6); };
    // The reply's list header (4, 2, 15) is repeated in each row as page total 4, current page 2
    // and list value 15. The ASSERT_EQ leaves just this lambda, which is why it must return void.
    auto expectThreeEntries = [](const std::any& data) {
        const auto entries = std::any_cast<std::vector<AlbumMicRecord>>(data);
        ASSERT_EQ(entries.size(), 3u);
        for (const AlbumMicRecord& entry : entries) {
            EXPECT_EQ(entry.currentPage, 2);
            EXPECT_EQ(entry.pageTotal, 4);
            EXPECT_EQ(entry.listValue, 15);
        }
        EXPECT_EQ(entries[0].ID, L"1");
        EXPECT_EQ(entries[0].MICID, L"M1");
        EXPECT_EQ(entries[0].ALBUMNAME, L"\u6211\u7684\u6B4C");
        EXPECT_EQ(entries[0].ALBUMLEN, L"200");
        EXPECT_EQ(entries[0].ALBUMTIME, L"2024-05-06 07:08:09");
        EXPECT_EQ(entries[0].PLAYID, L"P1");
        EXPECT_EQ(entries[1].PLAYID, L"P2");
        // The third row has no PLAYID element, which reads as an empty text.
        EXPECT_EQ(entries[2].PLAYID, L"");
    };
    // After the call, a case names the callback's count, event and result. A nonzero server result
    // is passed on as it is, even when a body comes along. With result 0, a body without rows and
    // a missing or undersized body give two different codes, but registering by texts succeeds
    // without a body because its reply has no rows to read.
    ExpectReplies(Main(), m_server, {
        {"registered: the ids in document order", 2548,
         ScriptedAnswer::Compressed("<ROOT><ITEM><ID>11</ID></ITEM><ITEM><ID>12</ID></ITEM></ROOT>"), addPlayer, 0,
         2548, 0, VectorDecoder<std::wstring>(),
         [](const std::any& data) {
             EXPECT_EQ(std::any_cast<std::vector<std::wstring>>(data), (std::vector<std::wstring>{L"11", L"12"}));
         }},
        {"registration refused", 2548, ScriptedAnswer::Packet(-143, "ignored"), addPlayer, 0, 2548, -143, {}, {}},
        {"registration without rows", 2548, ScriptedAnswer::Compressed(kEmptyAlbumRoot), addPlayer, 0, 2548,
         kResultNoRowsFamily, {}, {}},
        {"registration without body", 2548, ScriptedAnswer::Packet(0), addPlayer, 0, 2548, kResultBadReplyBody, {},
         {}},
        {"album page", 2549, ScriptedAnswer::Compressed(kThreeAlbumRows, Compression::Gzip, 0, ListHeader(4, 2, 15)),
         page, 0, 2549, 0, VectorDecoder<AlbumMicRecord>(), expectThreeEntries},
        {"empty album page", 2549, ScriptedAnswer::Compressed(kEmptyAlbumRoot, Compression::Zlib, 0, ListHeader(1, 1, 0)),
         page, 0, 2549, kResultNoRowsFamily, {}, {}},
        {"album page of 8 bytes", 2549, ScriptedAnswer::Packet(0, "12345678"), page, 0, 2549, kResultBadReplyBody, {},
         {}},
        {"registered by texts", 2548, ScriptedAnswer::Packet(0),
         [](MainNetWork& m) { return m.AddAlbumInfo(L"a", L"b", L"c", L"d"); }, 0, 2548, 0, {}, {}},
        {"delete refused", 2550, ScriptedAnswer::Packet(-5), [](MainNetWork& m) { return m.DeleteAlbumInfo(L"P1"); },
         0, 2550, -5, {}, {}},
    });
}

// The -1 comes straight back from the call. No thread record and no connection may exist
// afterwards, so the null check has to come before either is made.
TEST_F(AlbumMessages, MissingAlbumSendsNothing) {
    MainNetWork& main = Main();
    EXPECT_EQ(main.KPSAddAlbumInfo(nullptr), -1);
    EXPECT_EQ(main.AddAlbumInfoWithVolume(nullptr), -1);
    EXPECT_EQ(main.AddAlbumInfoWithScore(nullptr), -1);
    EXPECT_EQ(main.ThreadRecordCount(), 0u);
    EXPECT_EQ(m_server.ConnectionCount(), 0);
}

// The programs own these objects; the library must never be able to delete one.
static_assert(!std::is_destructible_v<KPS_IAddAlbumInfo>);
static_assert(!std::is_destructible_v<IAlbumInfoWithVolume>);
// The concrete class must stay destructible, because the tests hold it as a local variable and
// return it by value.
static_assert(std::is_destructible_v<PlayerAlbum>);
