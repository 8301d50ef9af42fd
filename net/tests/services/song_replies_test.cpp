/*
 * Checks how the service turns server answers into callbacks: the event number, the result, the
 * count and the decoded data. Each test scripts a body for a command, sends the matching request
 * and reads the recorded call once it has arrived. Paged lists carry a 12-byte prefix before the
 * compressed XML, other XML answers start directly with compressed data, and song files come raw.
 * The meaning of the count differs between handlers, so the tests state it case by case.
 */
#include "services/song_replies.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "core/result_codes.h"
#include "services/song_service_fixture.h"

using namespace testing_support;

// An empty subclass that only separates these tests from the request tests by suite name.
class SongReplies : public SongServiceTest {};

namespace {

// Builds a row with every element the song record reads, plus an Extra element that must be
// ignored. The row number goes into ID, SongID, SONGNAME and SongNum, so a row can be told from
// its neighbours.
std::string SongRow(int i) {
    const std::string n = std::to_string(i);
    return "<V_MusicList><ID>" + n + "</ID><SongID>S" + n + "</SongID><SONGNAME>\u6708" + n +
           "</SONGNAME><SONGPY>YL</SONGPY><languageCode>1</languageCode><SongNum>N" + n +
           "</SongNum><SongAddress>A</SongAddress><SongType>T</SongType><SongBh>8</SongBh><songerYg>3</songerYg>"
           "<singerName>\u5f20</singerName><singerPy>Z</singerPy><FLASH1>f1</FLASH1><FLASH2>f2</FLASH2>"
           "<FLASH3>f3</FLASH3><FLASH4>f4</FLASH4><FLASH5>f5</FLASH5><singerNo>99</singerNo><singerBh>7</singerBh>"
           "<Extra>x</Extra></V_MusicList>";
}

// Rows count from 1, so the row at index 11 of a page of 12 is number 12.
std::string SongPage(int rows) {
    std::string xml = "<NewDataSet>";
    for (int i = 1; i <= rows; ++i) xml += SongRow(i);
    return xml + "</NewDataSet>";
}

}  // namespace

// Uses gzip where the other paged lists here use zlib, so both formats are covered.
TEST_F(SongReplies, SongPageGivesEveryRowTheListWordsAndItsTexts) {
    // The prefix arguments are page total, current page and list value: 5, 2 and 9 come back as
    // pageTotal 5, currentPage 2 and listValue 9.
    m_server.Script(510, ScriptedAnswer::Compressed(SongPage(12), Compression::Gzip, 0, ListHeader(5, 2, 9)));
    const int requestNo = Song().GetSongList(12, 2, 0, L"");
    RecordedCall call = OnlyCall();
    EXPECT_EQ(call.event, 30000);
    EXPECT_EQ(call.result, 0);
    // On success the count is the request number, not the number of rows.
    EXPECT_EQ(call.count, requestNo);
    auto songs = std::any_cast<std::vector<SongInfoRecord>>(call.data);
    ASSERT_EQ(songs.size(), 12u);
    // The prefix occurs once in the answer, but its three words are copied into every row.
    for (const SongInfoRecord& song : songs) {
        EXPECT_EQ(song.currentPage, 2);
        EXPECT_EQ(song.pageTotal, 5);
        EXPECT_EQ(song.listValue, 9);
    }
    const SongInfoRecord& last = songs[11];
    EXPECT_EQ(last.ID, 12);
    // The order of this array must match the expected one below, since the loop compares them by
    // index.
    const std::wstring texts[] = {last.SONGID, last.SONGNAME, last.SONGPY, last.LANGUAGECODE, last.SONGNUM,
                                  last.SONGADDRESS, last.SONGTYPE, last.SONGBH, last.SONGERYG, last.SINGERNAME,
                                  last.SINGERPY, last.FLASH1, last.FLASH2, last.FLASH3, last.FLASH4, last.FLASH5,
                                  last.SINGERNO, last.SINGERBH};
    const std::wstring expected[] = {L"S12", L"\u670812", L"YL", L"1", L"N12", L"A", L"T", L"8", L"3", L"\u5f20",
                                     L"Z", L"f1", L"f2", L"f3", L"f4", L"f5", L"99", L"7"};
    for (size_t i = 0; i < 18; ++i) EXPECT_EQ(texts[i], expected[i]) << "text " << i + 1;
}

// Answers to this command have no list prefix, which is why the page members remain 0.
TEST_F(SongReplies, SongInformationHasZeroListWordsAndMatchesNamesExactly) {
    m_server.Script(1025, ScriptedAnswer::Compressed(
                              "<NewDataSet><T_MusicList><SongBh>8</SongBh></T_MusicList>"
                              "<T_MusicList><SONGBH>9</SONGBH><ID>x</ID></T_MusicList></NewDataSet>"));
    Song().GetMIDIInfo(L"1");
    RecordedCall call = OnlyCall();
    EXPECT_EQ(call.event, 30001);
    auto songs = std::any_cast<std::vector<SongInfoRecord>>(call.data);
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_EQ(songs[0].currentPage, 0);
    EXPECT_EQ(songs[0].pageTotal, 0);
    EXPECT_EQ(songs[0].SONGBH, L"8");
    EXPECT_EQ(songs[1].SONGBH, L"");   // "SONGBH" is not "SongBh"
    // The text "x" is not a number and reads as 0; the row is kept and the call still succeeds.
    EXPECT_EQ(songs[1].ID, 0);
}

// Sends six requests whose workers may finish in any order, so the recorded calls are told apart
// by event and not by position.
TEST_F(SongReplies, OtherRowListsFillTheirRecords) {
    // Page total 4, current page 3, list value 1. The menu list and the menu version are scripted
    // without this prefix.
    const std::string header = ListHeader(4, 3, 1);
    m_server.Script(528, ScriptedAnswer::Compressed(
                             "<NewDataSet><T_MusicList><singerName>A</singerName><singerNo>1</singerNo></T_MusicList>"
                             "</NewDataSet>", Compression::Zlib, 0, header));
    m_server.Script(5006, ScriptedAnswer::Compressed("<ROOT><ITEM><ID>6</ID><NUM>12</NUM><NAME>L</NAME></ITEM></ROOT>",
                                                     Compression::Zlib, 0, header));
    // Reuses the song page, because this query reads the same row elements into a different record
    // type.
    m_server.Script(5011, ScriptedAnswer::Compressed(SongPage(2), Compression::Zlib, 0, header));
    m_server.Script(5012, ScriptedAnswer::Compressed(
                              "<NewDataSet><T_MusicList><singerName>B</singerName><singerNo>2</singerNo></T_MusicList>"
                              "</NewDataSet>", Compression::Zlib, 0, header));
    m_server.Script(511, ScriptedAnswer::Compressed(
                             "<NewDataSet><T_Menum><MenumID>m</MenumID><MenumName>Hot</MenumName></T_Menum></NewDataSet>"));
    m_server.Script(5023, ScriptedAnswer::Compressed(
                              "<ROOT><ITEM><VERSION>3</VERSION></ITEM><ITEM><VERSION>4</VERSION></ITEM></ROOT>"));
    SongQueryRecord query;
    Song().GetSingerList(12, 3, 0, L"");
    Song().GetBaiJiaXing(&query);
    Song().GetKod2SongList(&query);
    Song().GetKod2Singer(&query);
    Song().GetMenuList();
    Song().GetNetSongMenuVersion();
    ASSERT_TRUE(Calls().WaitFor(6));
    for (const RecordedCall& call : Calls().Calls()) {
        SCOPED_TRACE(call.event);
        // Ends the test before any any_cast below could throw on a failed call that brought no
        // data.
        ASSERT_EQ(call.result, 0);
        // Some events differ from their command, as 528 reports 30003 and 511 reports 30004, while
        // the 5000 series reports the command number itself.
        switch (call.event) {
            case 30003: {
                auto rows = std::any_cast<std::vector<SingerInfoRecord>>(call.data);
                ASSERT_EQ(rows.size(), 1u);
                EXPECT_EQ(rows[0].currentPage, 3);
                EXPECT_EQ(rows[0].pageTotal, 4);
                EXPECT_EQ(rows[0].listValue, 1);
                EXPECT_EQ(rows[0].SINGERNAME, L"A");
                EXPECT_EQ(rows[0].SINGERNO, L"1");
                break;
            }
            case 5006: {
                auto rows = std::any_cast<std::vector<ClassItemRecord>>(call.data);
                ASSERT_EQ(rows.size(), 1u);
                EXPECT_EQ(rows[0].currentPage, 3);
                EXPECT_EQ(rows[0].ID, 6);
                EXPECT_EQ(rows[0].NUM, L"12");
                EXPECT_EQ(rows[0].NAME, L"L");
                break;
            }
            case 5011: {
                auto rows = std::any_cast<std::vector<SongRowRecord>>(call.data);
                ASSERT_EQ(rows.size(), 2u);
                EXPECT_EQ(rows[1].pageTotal, 4);
                EXPECT_EQ(rows[1].ID, 2);
                EXPECT_EQ(rows[1].SONGID, L"S2");
                EXPECT_EQ(rows[1].SINGERBH, L"7");
                EXPECT_EQ(rows[1].pageSize, 0);   // the query members stay as constructed
                break;
            }
            case 5012: {
                auto rows = std::any_cast<std::vector<SingerRowRecord>>(call.data);
                ASSERT_EQ(rows.size(), 1u);
                EXPECT_EQ(rows[0].listValue, 1);
                EXPECT_EQ(rows[0].SINGERNAME, L"B");
                break;
            }
            case 30004: {
                auto rows = std::any_cast<std::vector<MenuInfoRecord>>(call.data);
                ASSERT_EQ(rows.size(), 1u);
                EXPECT_EQ(rows[0].MenumID, L"m");
                EXPECT_EQ(rows[0].MenumName, L"Hot");
                break;
            }
            case 5023:
                // Each ITEM gives one version text, kept in document order.
                EXPECT_EQ(std::any_cast<std::vector<std::wstring>>(call.data), (std::vector<std::wstring>{L"3", L"4"}));
                break;
            // An event outside the list fails the test instead of passing unseen.
            default:
                ADD_FAILURE() << "unexpected event";
        }
    }
}

// Differs from the song lists, where an answer without rows is reported as kResultNoSongRows.
TEST_F(SongReplies, MenuWithoutRowsIsAnEmptySuccess) {
    m_server.Script(511, ScriptedAnswer::Compressed("<NewDataSet/>"));
    const int requestNo = Song().GetMenuList();
    RecordedCall call = OnlyCall();
    EXPECT_EQ(call.event, 30004);
    EXPECT_EQ(call.result, 0);
    EXPECT_EQ(call.count, requestNo);
    // The cast also proves that an empty list was handed over, as it would throw if the call had
    // brought nothing.
    EXPECT_TRUE(std::any_cast<std::vector<MenuInfoRecord>>(call.data).empty());
}

// The inflated XML is passed on whole, without being parsed into rows.
TEST_F(SongReplies, NetSongMenuListIsOneZeroTerminatedText) {
    const std::string xml = "<ROOT><ITEM><A>1</A></ITEM></ROOT>";
    m_server.Script(5024, ScriptedAnswer::Compressed(xml));
    const int requestNo = Song().GetNetSongMenuList(L"1");
    RecordedCall call = OnlyCall();
    EXPECT_EQ(call.result, 0);
    EXPECT_EQ(call.count, requestNo);
    MenuText text = std::any_cast<MenuText>(call.data);
    // The decoder counted a single pointer, so the text arrives as one piece.
    EXPECT_EQ(text.pointers, 1u);
    EXPECT_EQ(text.text, xml);
}

TEST_F(SongReplies, SongFileIsHandedOverRaw) {
    // The length is given because the body holds zero bytes: four of lead word and eight of data,
    // the zero inside "raw\0data" included.
    const std::string body("\x10\x00\x00\x01raw\0data", 12);
    m_server.Script(1026, ScriptedAnswer::Packet(0, body));
    Song().GetMIDIFile(L"1");
    RecordedCall call = OnlyCall();
    EXPECT_EQ(call.event, 30002);
    EXPECT_EQ(call.result, 0);
    // For a song file the count is the size of the whole body, lead word included, and not the
    // request number.
    EXPECT_EQ(call.count, 12);
    MidiFileCopy file = std::any_cast<MidiFileCopy>(call.data);
    // The lead bytes 10 00 00 01 are read with the lowest first, which gives 0x01000010.
    EXPECT_EQ(file.headValue, 0x01000010u);
    // The length covers only the bytes after the lead word: 12 - 4 = 8.
    EXPECT_EQ(file.dataLength, 8);
    EXPECT_EQ(file.data, std::string("raw\0data", 8));
}

TEST_F(SongReplies, AcknowledgementsCarryTheRequestNumber) {
    m_server.Script(5009, ScriptedAnswer::Packet(0));
    Song().UserLogin();   // the default answer closes: a network failure
    // Waiting for the failed login first fixes the order of the records, so that index 1 below is
    // the logout.
    ASSERT_TRUE(Calls().WaitFor(1));
    const int requestNo = Song().UserLogout();
    ASSERT_TRUE(Calls().WaitFor(2));
    RecordedCall call = Calls().Calls()[1];
    EXPECT_EQ(call.event, 5009);
    EXPECT_EQ(call.result, 0);
    // The login used number 1, so the logout's count is 2 and cannot be mistaken for a result of 0
    // or a count of one.
    EXPECT_EQ(call.count, requestNo);
}

// Failure reports: a server's code, a body that cannot be read, and no rows, with the
// count each handler gives for them.
TEST_F(SongReplies, FailuresReportTheirCodeAndCount) {
    // One expected callback for one scripted answer. The command selects both the script entry and
    // the sender, while the event is listed separately because the two can differ.
    struct Case {
        const char* name;
        uint16_t command;
        int event;
        ScriptedAnswer answer;
        int result;
        // False means that the count must be 0. The rule is not uniform even within a command:
        // 5011 gives 0 when refused but the request number when the body is unreadable or has no
        // rows.
        bool countIsRequestNo;
    };
    const std::string noRows = "<NewDataSet><Other/></NewDataSet>";
    // Exactly the size of the list prefix, which leaves nothing to inflate. The 11-byte case is
    // one byte short of it, and both end as kResultBadReplyBody.
    const std::string twelveBytes(12, '\0');
    // A refusal without a body passes on the server's negative code. An unreadable body gives
    // kResultBadReplyBody even though the header says 0, and a readable one without rows gives
    // kResultNoSongRows. The 20-byte body is long enough for a prefix but the 8 bytes behind it
    // are not compressed data.
    const Case cases[] = {
        {"song list refused", 510, 30000, ScriptedAnswer::Packet(-31), -31, false},
        {"song list shorter than its prefix", 510, 30000, ScriptedAnswer::Packet(0, std::string(11, '\x01')),
         kResultBadReplyBody, false},
        {"song list without body", 510, 30000, ScriptedAnswer::Packet(0), kResultBadReplyBody, false},
        {"song list with only its prefix", 510, 30000, ScriptedAnswer::Packet(0, twelveBytes), kResultBadReplyBody,
         false},
        {"song list without rows", 510, 30000,
         ScriptedAnswer::Compressed(noRows, Compression::Zlib, 0, ListHeader(1, 1, 0)), kResultNoSongRows, false},
        {"singer list shorter than its prefix", 528, 30003, ScriptedAnswer::Packet(0, "abc"), kResultBadReplyBody,
         false},
        {"song information without rows", 1025, 30001, ScriptedAnswer::Compressed(noRows), kResultNoSongRows, false},
        {"song file shorter than its lead", 1026, 30002, ScriptedAnswer::Packet(0, "abc"), kResultBadReplyBody,
         false},
        {"song file refused", 1026, 30002, ScriptedAnswer::Packet(-4), -4, false},
        {"surnames not compressed", 5006, 5006, ScriptedAnswer::Packet(0, std::string(20, 'x')), kResultBadReplyBody,
         false},
        {"song query refused", 5011, 5011, ScriptedAnswer::Packet(-5), -5, false},
        {"song query shorter than its prefix", 5011, 5011, ScriptedAnswer::Packet(0, "x"), kResultBadReplyBody, true},
        {"song query without rows", 5011, 5011,
         ScriptedAnswer::Compressed(noRows, Compression::Zlib, 0, ListHeader(1, 1, 0)), kResultNoSongRows, true},
        {"singer query refused", 5012, 5012, ScriptedAnswer::Packet(-6), -6, true},
        {"menu version without rows", 5023, 5023, ScriptedAnswer::Compressed(noRows), kResultNoSongRows, true},
        {"menu list refused", 5024, 5024, ScriptedAnswer::Packet(-8), -8, true},
        {"menu list not compressed", 5024, 5024, ScriptedAnswer::Packet(0, "plain"), kResultBadReplyBody, true},
        {"login refused", 5008, 5008, ScriptedAnswer::Packet(-3), -3, false},
    };
    SongQueryRecord query;
    // Maps each command to the call that sends it, so the table above can stay plain data. A new
    // case with another command needs an entry here too.
    std::map<uint16_t, std::function<int()>> send = {
        {510, [&] { return Song().GetSongList(12, 1, 0, L""); }},
        {528, [&] { return Song().GetSingerList(12, 1, 0, L""); }},
        {1025, [&] { return Song().GetMIDIInfo(L"1"); }},
        {1026, [&] { return Song().GetMIDIFile(L"1"); }},
        {5006, [&] { return Song().GetBaiJiaXing(&query); }},
        {5011, [&] { return Song().GetKod2SongList(&query); }},
        {5012, [&] { return Song().GetKod2Singer(&query); }},
        {5023, [&] { return Song().GetNetSongMenuVersion(); }},
        {5024, [&] { return Song().GetNetSongMenuList(L"1"); }},
        {5008, [&] { return Song().UserLogin(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's call, since OnlyCall expects a single record.
        Calls().Reset();
        m_server.Script(c.command, c.answer);
        // Uses at(), which throws for a command without a sender, where operator[] would insert an
        // empty function.
        const int requestNo = send.at(c.command)();
        RecordedCall call = OnlyCall();
        EXPECT_EQ(call.event, c.event);
        EXPECT_EQ(call.result, c.result);
        // Request numbers start at 1 and grow through the loop, so a handler that reports the
        // number cannot pass where 0 is expected, or the other way round.
        EXPECT_EQ(call.count, c.countIsRequestNo ? requestNo : 0);
        // A failure brings no data, whichever handler reports it.
        EXPECT_FALSE(call.hadData);
    }
}
