/*
 * Checks the song book requests 2502 to 2504 and the history requests 2505 to 2507 in both
 * directions: the XML body each call sends, and the callback each reply turns into. Most checks
 * are rows of tables that ExpectRequests and ExpectReplies run against the scripted server. The
 * two groups look alike but keep different rules: song book calls return a rising request number
 * and put a command in the callback's count, while history calls return 0 and count 0.
 */
#include "main/song_book_messages.h"

#include <gtest/gtest.h>

#include "core/result_codes.h"
#include "karvonet/song_records.h"
#include "support/main_service_fixture.h"
#include "support/message_cases.h"

using namespace testing_support;

class SongBookMessages : public MainServiceTest {};

namespace {

using Songs = std::vector<SongInfoRecord>;

// A song whose every text is distinct, the name in Chinese, and integers that must
// never travel.
SongInfoRecord SampleSong() {
    SongInfoRecord song;
    // These four integers have no element in kSongFields, so a body that included one of them
    // would fail the comparison.
    song.currentPage = 5;
    song.pageTotal = 6;
    song.listValue = 7;
    song.ID = 8;
    song.SONGID = L"S100";
    // The two characters, U+6708 and U+4EAE, are expected in the body as &#x6708;&#x4EAE;. Writing
    // them as escapes makes the two sides easy to compare.
    song.SONGNAME = L"\u6708\u4EAE";
    song.SONGPY = L"yl";
    song.LANGUAGECODE = L"1";
    song.SONGNUM = L"2";
    song.SONGADDRESS = L"a/b.mkv";
    song.SONGTYPE = L"3";
    song.SONGBH = L"4";
    song.SONGERYG = L"5";
    song.SINGERNAME = L"\u90D3";
    song.SINGERPY = L"d";
    song.FLASH1 = L"f1";
    song.FLASH2 = L"f2";
    song.FLASH3 = L"f3";
    song.FLASH4 = L"f4";
    song.FLASH5 = L"f5";
    song.SINGERNO = L"77";
    song.SINGERBH = L"8";
    return song;
}

// Bodies are compared as whole strings, so the order of the elements counts as much as their
// values. Adding and history share this text because both send the same fields.
const std::string kSongFields =
    "<SONGID>S100</SONGID><SONGNAME>&#x6708;&#x4EAE;</SONGNAME><SONGPY>yl</SONGPY>"
    "<LANGUAGECODE>1</LANGUAGECODE><SONGNUM>2</SONGNUM><SONGADDRESS>a/b.mkv</SONGADDRESS>"
    "<SONGTYPE>3</SONGTYPE><SONGBH>4</SONGBH><SONGERYG>5</SONGERYG><SINGERNAME>&#x90D3;</SINGERNAME>"
    "<SINGERPY>d</SINGERPY><FLASH1>f1</FLASH1><FLASH2>f2</FLASH2><FLASH3>f3</FLASH3><FLASH4>f4</FLASH4>"
    "<FLASH5>f5</FLASH5><SINGERNO>77</SINGERNO><SINGERBH>8</SINGERBH>";

// Two rows: one complete in Chinese, one without "ID" and "FLASH3".
const std::string kTwoSongRows =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ROOT>"
    "<ITEM><ID>31</ID><SONGID>S1</SONGID><SONGNAME>月亮代表我的心</SONGNAME><SINGERNAME>邓丽君</SINGERNAME>"
    "<FLASH3>c3</FLASH3><SINGERBH>7</SINGERBH></ITEM>"
    "<ITEM><SONGID>S2</SONGID><SONGNAME>甜蜜蜜</SONGNAME></ITEM></ROOT>";

// A well-formed page without an ITEM, used to tell "no rows" apart from a body that is too short.
const std::string kEmptySongBookRoot = "<?xml version=\"1.0\"?><ROOT></ROOT>";

// Checks the rows of kTwoSongRows under the list header that Page adds. The any_cast throws if the
// decoder stored another type, so use this only together with the SongInfoRecord decoder.
void ExpectTwoSongs(const std::any& data) {
    const Songs songs = std::any_cast<Songs>(data);
    ASSERT_EQ(songs.size(), 2u);
    for (const SongInfoRecord& song : songs) {   // one list header for every row
        EXPECT_EQ(song.currentPage, 2);
        EXPECT_EQ(song.pageTotal, 4);
        EXPECT_EQ(song.listValue, 15);
    }
    EXPECT_EQ(songs[0].ID, 31);
    EXPECT_EQ(songs[0].SONGID, L"S1");
    // The row holds the name as UTF-8, while the record holds wide characters, so this also checks
    // the conversion.
    EXPECT_EQ(songs[0].SONGNAME, L"\u6708\u4EAE\u4EE3\u8868\u6211\u7684\u5FC3");
    EXPECT_EQ(songs[0].SINGERNAME, L"\u9093\u4E3D\u541B");
    EXPECT_EQ(songs[0].FLASH3, L"c3");
    EXPECT_EQ(songs[0].SINGERBH, L"7");
    // The second row has no ID and no FLASH3. Missing elements leave 0 in a number and an empty
    // string in a text; they do not make the row fail.
    EXPECT_EQ(songs[1].ID, 0);
    EXPECT_EQ(songs[1].SONGNAME, L"\u751C\u871C\u871C");
    EXPECT_EQ(songs[1].FLASH3, L"");
}

// The header arguments start with the page total: ListHeader(4, 2, 15) is read back as pageTotal
// 4, currentPage 2 and listValue 15. Swapping the first two would break ExpectTwoSongs.
ScriptedAnswer Page(const std::string& xml, Compression compression = Compression::Zlib) {
    return ScriptedAnswer::Compressed(xml, compression, 0, ListHeader(4, 2, 15));
}

// Takes the answer by value, so the caller's copy keeps its command. Only the first packet is
// changed, and the answer has to contain one.
ScriptedAnswer UnderCommand(ScriptedAnswer answer, uint16_t command) {
    answer.packets[0].command = command;
    return answer;
}

}  // namespace

TEST_F(SongBookMessages, SendEachRequestAsTheServerExpects) {
    MainNetWork& main = Main();
    // The session id goes into every body below, while the user name "u" appears in none of them.
    main.SetSessionInfo("S-1", L"u");
    // In the table below, each row gives a label, the call, its expected return value, the command
    // and the body. The order of the rows matters: the song book calls return 1, 2 and 3, three
    // history calls follow without using up a number, and the last song book call returns 4. The
    // blank inside the PAGECOUNT and CURRPAGE tags is part of the expected text and must stay.
    const SongInfoRecord song = SampleSong();
    // The song book requests hand back the next request number; the history ones 0.
    ExpectRequests(main, m_server, {
        {"add to song book", [&](MainNetWork& m) { return m.AndSongInfoToSongBook(&song); }, 1, 2502,
         XmlBody("<SESSIONID>S-1</SESSIONID>" + kSongFields)},
        {"delete from song book", [](MainNetWork& m) { return m.DeleteSongInfoFromSongBook(31); }, 2, 2503,
         XmlBody("<SESSIONID>S-1</SESSIONID><ID>31</ID>")},
        {"song book page", [](MainNetWork& m) { return m.SongInfoFromSongBook(12, 1); }, 3, 2504,
         XmlBody("<SESSIONID>S-1</SESSIONID><PAGECOUNT >12</PAGECOUNT ><CURRPAGE >1</CURRPAGE >")},
        {"add to history", [&](MainNetWork& m) { return m.AndSongInfoToHistorySongList(&song); }, 0, 2505,
         XmlBody("<SESSIONID>S-1</SESSIONID>" + kSongFields)},
        {"delete from history", [](MainNetWork& m) { return m.DeleteSongInfoFromHistorySongList(-4); }, 0, 2506,
         XmlBody("<SESSIONID>S-1</SESSIONID><ID>-4</ID>")},
        {"history page", [](MainNetWork& m) { return m.SongInfoFromHistorySongList(12, 3); }, 0, 2507,
         XmlBody("<SESSIONID>S-1</SESSIONID><PAGECOUNT >12</PAGECOUNT ><CURRPAGE >3</CURRPAGE >")},
        {"song book page again", [](MainNetWork& m) { return m.SongInfoFromSongBook(6, 2); }, 4, 2504,
         XmlBody("<SESSIONID>S-1</SESSIONID><PAGECOUNT >6</PAGECOUNT ><CURRPAGE >2</CURRPAGE >")},
    });
}

TEST_F(SongBookMessages, TurnEachReplyIntoItsCallback) {
    const SongInfoRecord song = SampleSong();
    // Both page calls ask for page 2, which matches the current page in the header that Page
    // builds.
    auto songBookPage = [](MainNetWork& m) { return m.SongInfoFromSongBook(12, 2); };
    auto historyPage = [](MainNetWork& m) { return m.SongInfoFromHistorySongList(12, 2); };
    auto add = [&](MainNetWork& m) { return m.AndSongInfoToSongBook(&song); };
    // After the call, each row lists the expected count, event and result, then the decoder and
    // the check for the data. A reply under command 2600 shows the difference between the first
    // two: the song book counts 2600 but keeps event 2504, and the history keeps 0 and 2507. A
    // page that isn't XML ends like an empty one, with kResultNoRows, whereas a body too short for
    // the list header gives kResultBadReplyBody. A negative result is passed on and its body
    // ignored.
    ExpectReplies(Main(), m_server, {
        {"song book page", 2504, Page(kTwoSongRows), songBookPage, 2504, 2504, 0, VectorDecoder<SongInfoRecord>(),
         ExpectTwoSongs},
        {"song book page under another command keeps event 2504 and counts that command", 2504,
         UnderCommand(Page(kTwoSongRows), 2600), songBookPage, 2600, 2504, 0, VectorDecoder<SongInfoRecord>(),
         ExpectTwoSongs},
        {"history page under another command keeps event 2507", 2507, UnderCommand(Page(kTwoSongRows), 2600),
         historyPage, 0, 2507, 0, VectorDecoder<SongInfoRecord>(), ExpectTwoSongs},
        {"empty song book page", 2504, Page(kEmptySongBookRoot), songBookPage, 2504, 2504, kResultNoRows, {}, {}},
        {"song book page that is not XML", 2504, Page("not xml"), songBookPage, 2504, 2504, kResultNoRows, {}, {}},
        {"song book page shorter than its list header", 2504, ScriptedAnswer::Packet(0, "12345678"), songBookPage,
         2504, 2504, kResultBadReplyBody, {}, {}},
        {"song book page refused", 2504, ScriptedAnswer::Packet(-119, "ignored"), songBookPage, 2504, 2504, -119, {},
         {}},
        {"history page, gzip", 2507, Page(kTwoSongRows, Compression::Gzip), historyPage, 0, 2507, 0,
         VectorDecoder<SongInfoRecord>(), ExpectTwoSongs},
        {"empty history page", 2507, Page(kEmptySongBookRoot), historyPage, 0, 2507, kResultNoRows, {}, {}},
        {"history page without body", 2507, ScriptedAnswer::Packet(0), historyPage, 0, 2507, kResultBadReplyBody,
         {}, {}},
        {"song added", 2502, ScriptedAnswer::Packet(0), add, 2502, 2502, 0, {}, {}},
        {"song already in the book", 2502, ScriptedAnswer::Packet(-2246), add, 2502, 2502, -2246, {}, {}},
        {"song deleted", 2503, ScriptedAnswer::Packet(0), [](MainNetWork& m) { return m.DeleteSongInfoFromSongBook(1); },
         2503, 2503, 0, {}, {}},
        {"history added", 2505, ScriptedAnswer::Packet(0),
         [&](MainNetWork& m) { return m.AndSongInfoToHistorySongList(&song); }, 0, 2505, 0, {}, {}},
        {"history delete refused", 2506, ScriptedAnswer::Packet(-5),
         [](MainNetWork& m) { return m.DeleteSongInfoFromHistorySongList(1); }, 0, 2506, -5, {}, {}},
    });
}

TEST_F(SongBookMessages, ListsReportTheirFixedEventWhenTheServerIsMissing) {
    ConfigureServers({"KMS"});
    MainNetWork& main = Main();
    // The request number is handed out although no server is known; the failure comes later,
    // through the callback.
    EXPECT_EQ(main.SongInfoFromSongBook(12, 1), 1);
    EXPECT_EQ(main.SongInfoFromHistorySongList(12, 1), 0);
    ASSERT_TRUE(Calls().WaitFor(2));
    // The two workers may finish in either order, so each call is recognised by its event and not
    // by its position.
    for (const RecordedCall& call : Calls().Calls()) {
        EXPECT_EQ(call.result, kResultNoServerAddress);
        EXPECT_FALSE(call.hadData);
        // The song book counts the request's own command, the history 0.
        EXPECT_TRUE((call.event == 2504 && call.count == 2504) || (call.event == 2507 && call.count == 0))
            << call.event << " " << call.count;
    }
}

TEST_F(SongBookMessages, NullSongSendsNothing) {
    // Only the delete is expected to reach the server, so it is the only command with an answer.
    m_server.Script(2503, ScriptedAnswer::Packet(0));
    MainNetWork& main = Main();
    EXPECT_EQ(main.AndSongInfoToSongBook(nullptr), -1);
    EXPECT_EQ(main.AndSongInfoToHistorySongList(nullptr), -1);
    EXPECT_EQ(main.DeleteSongInfoFromSongBook(1), 1);   // no number was spent on the refused call
    // The delete goes out after the two refused calls, so waiting for its callback also gives a
    // wrongly sent song time to arrive before the lists are checked.
    ASSERT_TRUE(Calls().WaitFor(1));
    EXPECT_TRUE(m_server.RequestsFor(2502).empty());
    EXPECT_TRUE(m_server.RequestsFor(2505).empty());
}
