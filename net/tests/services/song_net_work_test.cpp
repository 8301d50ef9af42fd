/*
 * Drives the song service against a scripted server and checks both the requests it sends and the
 * results it gives back. A test first scripts an answer for a command number and then calls the
 * service. Asynchronous calls return a request number at once and report later through a callback
 * that the fixture records, while the Syn calls block, return the result code and fill the
 * caller's object. Because workers run on their own threads, tests wait for the server or the
 * recorder before they read what was collected.
 */
#include "services/song_net_work.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "core/packet.h"
#include "core/result_codes.h"
#include "services/song_service_fixture.h"

using namespace testing_support;

// Adds nothing to the fixture; the derived class gives these tests a suite name of their own.
class SongRequests : public SongServiceTest {};

namespace {

// The slot of a virtual operation as the Itanium C++ ABI encodes it in a member
// pointer: the byte offset in the table plus one. The destructor takes two entries.
template <typename Member>
size_t TableEntry(Member member) {
    // Mirrors the two words of a member pointer. The assertion below stops the build on an ABI
    // whose member pointers have another size, where the copied words would mean something else.
    struct Raw { uintptr_t pointer; ptrdiff_t adjust; } raw;
    static_assert(sizeof raw == sizeof member);
    std::memcpy(&raw, &member, sizeof raw);
    // With 8-byte pointers a stored value of 17 gives (17 - 1) / 8 = entry 2, the first one after
    // the destructor's pair.
    return (raw.pointer - 1) / sizeof(void*);
}

// Gives the members distinct values, so that two swapped fields show up in the expected bodies.
// The class text is not ASCII and therefore also exercises the character escaping.
SongQueryRecord SampleQuery() {
    SongQueryRecord query;
    query.currentPage = 3;
    query.pageSize = 12;
    query.classText = L"\u6b4c";
    query.optType = L"2";
    query.keyWord = L"ab";
    query.number = 4;
    query.shortName = L"LDH";
    return query;
}

}  // namespace

// Code compiled against the interface calls by table position, so inserting or moving a virtual
// method breaks it without any compile error. Entries not listed are still guarded in part: a
// method added before a listed one shifts that one's number.
TEST(SongInterfaceSlots, KeepTheirOrder) {
    // Slot n of the contract is table entry n + 1 (the destructor holds entries 0 and 1).
    EXPECT_EQ(TableEntry(&CSongInterface::SetMainNetWork), 2u);
    EXPECT_EQ(TableEntry(&CSongInterface::SetCallBackFunc), 3u);
    EXPECT_EQ(TableEntry(&CSongInterface::GetSongList), 4u);
    EXPECT_EQ(TableEntry(&CSongInterface::GetMIDIInfo), 6u);
    EXPECT_EQ(TableEntry(&CSongInterface::SynGetMIDIInfo), 7u);
    EXPECT_EQ(TableEntry(&CSongInterface::SynGetMIDIFile), 9u);
    EXPECT_EQ(TableEntry(&CSongInterface::SceneDownload), 12u);
    EXPECT_EQ(TableEntry(&CSongInterface::GetBaiJiaXing), 13u);
    EXPECT_EQ(TableEntry(&CSongInterface::GetNetSongMenuList), 20u);
    EXPECT_EQ(TableEntry(&CSongInterface::SetSessionID), 21u);
    // ISongInfo has a table of its own, so its numbering starts again at 2 behind its destructor.
    EXPECT_EQ(TableEntry(&ISongInfo::GetSongID), 2u);
    EXPECT_EQ(TableEntry(&ISongInfo::GetSongBh), 9u);
    EXPECT_EQ(TableEntry(&ISongInfo::GetFlash1), 13u);
    EXPECT_EQ(TableEntry(&ISongInfo::GetSingerBh), 19u);
}

// Runs every case against one service instance, so the request numbers continue from case to case.
TEST_F(SongRequests, SendEachSlotsBodyUnderItsCommand) {
    // Set before the first call, because each expected body carries this session.
    Song().SetSessionID("S1");
    SongQueryRecord query = SampleQuery();
    struct Case {
        // The lambdas capture the query by reference; it has to outlive the loop that calls them.
        std::function<int()> call;
        uint16_t command;
        std::string body;
    };
    // Two spellings are in use: bodies made with MusicListBody carry SessionId, those made with
    // XmlBody carry SESSIONID.
    const std::string session = "<SessionId>S1</SessionId>";
    // Serves commands 5006 and 5007. Commands 5011 and 5012 write PAGECOUNT before CURRPAGE, so
    // their bodies are spelled out.
    const std::string pages = "<CURRPAGE>3</CURRPAGE><PAGECOUNT>12</PAGECOUNT>";
    const Case cases[] = {
        {[&] { return Song().GetSongList(12, 2, 1, L"\u6708\u4eae"); }, 510,
         MusicListBody(session + "<RecordCount>12</RecordCount><CurrPage>2</CurrPage><TYPE>1</TYPE>"
                                 "<KeyWord>1MLBwQ==</KeyWord>")},
        // A character the ANSI code page lacks becomes '?' before the Base64 encoding.
        {[&] { return Song().GetSingerList(10, 1, 3, L"a\U0001F600"); }, 528,
         MusicListBody(session + "<RecordCount>10</RecordCount><CurrPage>1</CurrPage><TYPE>3</TYPE>"
                                 "<KeyWord>YT8=</KeyWord>")},
        {[&] { return Song().GetMIDIInfo(L"S\u00e9"); }, 1025, MusicListBody(session + "<SongID>S&#xE9;</SongID>")},
        {[&] { return Song().GetMIDIFile(L"0042"); }, 1026, MusicListBody(session + "<SongID>0042</SongID>")},
        {[&] { return Song().GetMenuList(); }, 511, MusicListBody(session, "T_Menum")},
        {[&] { return Song().GetSceneVersion(1, 3, 1); }, 5605,
         MusicListBody(session + "<downtype>1</downtype><sceneid>3</sceneid><fileext>1</fileext>")},
        {[&] { return Song().SceneDownload(1, 3, 2, 5, L"v9"); }, 5603,
         MusicListBody(session + "<downtype>1</downtype><sceneid>3</sceneid><verno>v9</verno><fileext>2</fileext>"
                                 "<filecount>5</filecount>")},
        {[&] { return Song().GetBaiJiaXing(&query); }, 5006,
         XmlBody("<SESSIONID>S1</SESSIONID>" + pages + "<SINGERCLS>&#x6B4C;</SINGERCLS>")},
        {[&] { return Song().GetFirstWordOfSing(&query); }, 5007,
         XmlBody("<SESSIONID>S1</SESSIONID>" + pages + "<SONGCLS>&#x6B4C;</SONGCLS><SONGNUM>4</SONGNUM>")},
        {[&] { return Song().UserLogin(); }, 5008, XmlBody("<SESSIONID>S1</SESSIONID>")},
        {[&] { return Song().UserLogout(); }, 5009, XmlBody("<SESSIONID>S1</SESSIONID>")},
        {[&] { return Song().GetKod2SongList(&query); }, 5011,
         XmlBody("<SESSIONID>S1</SESSIONID><PAGECOUNT>12</PAGECOUNT><CURRPAGE>3</CURRPAGE><SONGCLS>&#x6B4C;</SONGCLS>"
                 "<OPTTYPE>2</OPTTYPE><KEYWORD>ab</KEYWORD><SHNAME>LDH</SHNAME>")},
        {[&] { return Song().GetKod2Singer(&query); }, 5012,
         XmlBody("<SESSIONID>S1</SESSIONID><PAGECOUNT>12</PAGECOUNT><CURRPAGE>3</CURRPAGE>"
                 "<SINGERCLS>&#x6B4C;</SINGERCLS><OPTTYPE>2</OPTTYPE><KEYWORD>ab</KEYWORD>")},
        {[&] { return Song().GetNetSongMenuVersion(); }, 5023, XmlBody("<SESSIONID>S1</SESSIONID>")},
        {[&] { return Song().GetNetSongMenuList(L"7"); }, 5024,
         XmlBody("<SESSIONID>S1</SESSIONID><VERSION>7</VERSION>")},
    };
    // Doubles as the number of requests the server must have received so far.
    int expectedNo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Every asynchronous slot takes the next number, from 1, whatever its kind.
        EXPECT_EQ(c.call(), ++expectedNo);
        // The call returns before its worker has sent anything. Waiting here, before the next case
        // starts, makes the last recorded request the one of this case.
        ASSERT_TRUE(m_server.WaitForRequests(static_cast<size_t>(expectedNo)));
        const RecordedRequest request = m_server.Requests().back();
        EXPECT_EQ(request.header.command, c.command);
        EXPECT_EQ(request.header.version, 2);
        EXPECT_EQ(request.header.result, 0);
        // The header announces exactly the bytes of the body, with no terminator counted.
        EXPECT_EQ(request.header.bodyLength, request.body.size());
        EXPECT_EQ(request.body, c.body);
    }
}

// An empty keyword keeps its element in the body instead of dropping it, written in the
// self-closing form.
TEST_F(SongRequests, EmptyKeyWordGivesAnEmptyElement) {
    Song().GetSongList(12, 1, 0, L"");
    // Must be an ASSERT, since the next line indexes the first request.
    ASSERT_TRUE(m_server.WaitForRequests(1));
    EXPECT_NE(m_server.Requests()[0].body.find("<KeyWord/>"), std::string::npos);
}

TEST_F(SongRequests, WithoutSongServerAListReportsMissingAddressAndAFileFailsAtOnce) {
    // Only the scene server gets an address, and this happens before the service is first used.
    ConfigureServers({"SCENEKDS"});
    // The call still hands out number 1; the failure arrives through the callback, with count 0
    // and no data.
    EXPECT_EQ(Song().GetSongList(12, 1, 0, L""), 1);
    RecordedCall call = OnlyCall();
    EXPECT_EQ(call.event, 30000);
    EXPECT_EQ(call.result, kResultNoServerAddress);
    EXPECT_EQ(call.count, 0);
    EXPECT_FALSE(call.hadData);

    // The blocking calls have no callback to report through and return -1 directly, leaving the
    // caller's pointer null.
    SYN_MIDIFILE_LIST_T file;
    EXPECT_EQ(Song().SynGetMIDIFile(&file, L"1"), -1);
    ISongInfo* info = nullptr;
    EXPECT_EQ(Song().SynGetMIDIInfo(L"1", &info), -1);
    EXPECT_EQ(info, nullptr);
    // Shows that no request fell back to the scene server, which does have an address.
    EXPECT_EQ(m_server.ConnectionCount(), 0);
}

TEST_F(SongRequests, SceneVersionGoesToTheSceneServerOnly) {
    // With no song server configured, success proves that the address came from the scene entry.
    ConfigureServers({"SCENEKDS"});
    m_server.Script(5605, ScriptedAnswer::Compressed("<ROOT><ITEM><VERNO>12</VERNO></ITEM></ROOT>"));
    EXPECT_EQ(Song().GetSceneVersion(1, 3, 1), 1);
    RecordedCall call = OnlyCall();
    EXPECT_EQ(call.result, 0);
    // The callback delivers the version as bare text taken from the VERNO element, not as a
    // record.
    EXPECT_EQ(std::any_cast<std::wstring>(call.data), L"12");
}

TEST_F(SongRequests, OwnerHandsItsSongServerOver) {
    // Has to come before the next line rewrites the configuration; otherwise the owner would have
    // no song server to hand over either.
    Main();   // reads the song server from this config.ini
    ConfigureServers({"KIS"});
    m_server.Script(5008, ScriptedAnswer::Packet(0));
    EXPECT_EQ(Song().UserLogin(), 1);
    EXPECT_EQ(OnlyCall().result, kResultNoServerAddress);

    // Dropping the first record lets OnlyCall find just the second login. The decoder is set once
    // more after the reset.
    Calls().Reset();
    Calls().SetDecoder(&DecodeSongEvent);
    Song().SetMainNetWork(&Main());
    // The failed login used up number 1, so this one gets 2, which the callback repeats as its
    // count.
    EXPECT_EQ(Song().UserLogin(), 2);
    RecordedCall call = OnlyCall();
    EXPECT_EQ(call.result, 0);
    EXPECT_EQ(call.count, 2);
}

TEST_F(SongRequests, AsynchronousWorkerSkipsKeepAlivesBeforeTheAnswer) {
    ScriptedAnswer answer = ScriptedAnswer::Compressed("<NewDataSet><V_MusicList><SongID>7</SongID></V_MusicList>"
                                                       "</NewDataSet>", Compression::Zlib, 0, ListHeader(1, 1, 0));
    // Puts two copies of an empty packet with command 77 in front of the real answer.
    answer.packets.insert(answer.packets.begin(), 2, ScriptedPacket{77, 0, "", 0});
    m_server.Script(510, answer);
    EXPECT_EQ(Song().GetSongList(12, 1, 0, L""), 1);
    RecordedCall call = OnlyCall();
    EXPECT_EQ(call.event, 30000);
    // Stops the test on failure, because any_cast throws when no song list was recorded.
    ASSERT_EQ(call.result, 0);
    auto songs = std::any_cast<std::vector<SongInfoRecord>>(call.data);
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0].SONGID, L"7");
}

// The blocking exchange reads one packet and takes it as the answer whatever its command, unlike
// the asynchronous worker.
TEST_F(SongRequests, SynchronousExchangeTakesAKeepAliveAsTheAnswer) {
    struct Case { int16_t result; int expected; };
    // With result 0 the keep-alive carries no song file: never success without data.
    const Case cases[] = {{0, kResultBadReplyBody}, {-7, -7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        ScriptedAnswer answer;
        answer.packets.push_back({77, c.result, "", 0});
        // A well-formed song file follows with lead word 1 and four data bytes. Were it read, the
        // call would return 0 and fill the record, so the checks below prove that it is not.
        answer.packets.push_back({std::nullopt, 0, std::string("\1\0\0\0data", 8), 0});
        m_server.Script(1026, answer);
        SYN_MIDIFILE_LIST_T file;
        EXPECT_EQ(Song().SynGetMIDIFile(&file, L"1"), c.expected);
        EXPECT_EQ(file.data, nullptr);
        EXPECT_EQ(file.dataLength, 0);
    }
}

TEST_F(SongRequests, ServerThatClosesBeforeTheWholeBodyGivesNetworkFailure) {
    ScriptedAnswer cut = ScriptedAnswer::Packet(0, "abcd");
    // Four bytes are sent while ten more are announced, so the client still waits for data when
    // the connection ends.
    cut.packets[0].announcedExtra = 10;
    cut.closeAfter = true;
    m_server.Script(510, cut);
    m_server.Script(1026, cut);
    EXPECT_EQ(Song().GetSongList(12, 1, 0, L""), 1);
    RecordedCall call = OnlyCall();
    EXPECT_EQ(call.event, 30000);
    EXPECT_EQ(call.result, kResultNetworkFailed);
    EXPECT_FALSE(call.hadData);

    // The blocking path gives the same code for the same broken answer, as a return value instead
    // of a callback.
    SYN_MIDIFILE_LIST_T file;
    EXPECT_EQ(Song().SynGetMIDIFile(&file, L"1"), kResultNetworkFailed);
    EXPECT_EQ(file.data, nullptr);
}

// The first four bytes of the body are a little-endian number and the rest is the file: 01 02 00
// 00 gives 0x201, and a body of 14 bytes leaves 10 of data. Explicit lengths keep the zero bytes
// inside the literals.
TEST_F(SongRequests, SongFileFillsTheRecordOnlyWithItsLeadWord) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        int expected;
        uint32_t headValue;
        std::string data;
    };
    const Case cases[] = {
        {"file", ScriptedAnswer::Packet(0, std::string("\x01\x02\x00\x00song\0bytes", 14)), 0, 0x201,
         std::string("song\0bytes", 10)},
        {"lead word only", ScriptedAnswer::Packet(0, std::string("\x05\x00\x00\x00", 4)), 0, 5, ""},
        {"shorter than its lead word", ScriptedAnswer::Packet(0, std::string("\x05\x00\x00", 3)), kResultBadReplyBody,
         0, ""},
        {"refused", ScriptedAnswer::Packet(-2, ""), -2, 0, ""},
        // The header's result is not looked at when a body follows.
        {"refused with a body", ScriptedAnswer::Packet(-2, std::string("\x07\x00\x00\x00z", 5)), 0, 7, "z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.Script(1026, c.answer);
        SYN_MIDIFILE_LIST_T file;
        // A marker value that no case sends, so a failed call that still wrote to the record would
        // be noticed.
        file.headValue = 99;
        ASSERT_EQ(Song().SynGetMIDIFile(&file, L"1"), c.expected);
        if (c.expected != 0) {
            EXPECT_EQ(file.headValue, 99u);
            EXPECT_EQ(file.data, nullptr);
            continue;
        }
        EXPECT_EQ(file.headValue, c.headValue);
        // Holds for a file of length 0 too: the case with only a lead word still yields a non-null
        // pointer.
        ASSERT_NE(file.data, nullptr);
        EXPECT_EQ(std::string(file.data, static_cast<size_t>(file.dataLength)), c.data);
    }
}

// Uses one record for two calls. The second file has 7 bytes against 5, so leftover data or an old
// length would show in the comparison.
TEST_F(SongRequests, SongFileReplacesTheDataARecordHeldBefore) {
    m_server.Script(1026, ScriptedAnswer::Packet(0, std::string("\0\0\0\0first", 9)));
    SYN_MIDIFILE_LIST_T file;
    ASSERT_EQ(Song().SynGetMIDIFile(&file, L"1"), 0);
    m_server.Script(1026, ScriptedAnswer::Packet(0, std::string("\0\0\0\0second!", 11)));
    ASSERT_EQ(Song().SynGetMIDIFile(&file, L"1"), 0);
    EXPECT_EQ(std::string(file.data, static_cast<size_t>(file.dataLength)), "second!");
}

TEST_F(SongRequests, SongInformationHandsOutTheLastRow) {
    m_server.Script(1025, ScriptedAnswer::Compressed(
                              "<NewDataSet><T_MusicList><SongID>1</SongID><SongBh>5</SongBh></T_MusicList>"
                              "<T_MusicList><SongID>2</SongID><singerName>\u5f20</singerName></T_MusicList>"
                              "</NewDataSet>"));
    ISongInfo* info = nullptr;
    ASSERT_EQ(Song().SynGetMIDIInfo(L"1", &info), 0);
    // The caller owns the returned object and deletes it through the interface.
    std::unique_ptr<ISongInfo> owned(info);
    EXPECT_STREQ(info->GetSongID(), L"2");
    // The first row has SongBh 5 and the last has none. The empty text shows that rows are not
    // merged and that an absent element reads as empty, not null.
    EXPECT_STREQ(info->GetSongBh(), L"");
    EXPECT_STREQ(info->GetSingerName(), L"\u5f20");
}

// An answer without rows and one that cannot be inflated both give -1, while a refusal without a
// body passes the server's own code through. In each case the output pointer stays null.
TEST_F(SongRequests, SongInformationFailsWithoutRowsOrInflatableBody) {
    struct Case { const char* name; ScriptedAnswer answer; int expected; };
    const Case cases[] = {
        {"no rows", ScriptedAnswer::Compressed("<NewDataSet><V_MusicList/></NewDataSet>"), -1},
        {"not compressed", ScriptedAnswer::Packet(0, "<NewDataSet/>"), -1},
        {"refused without body", ScriptedAnswer::Packet(-9), -9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.Script(1025, c.answer);
        ISongInfo* info = nullptr;
        EXPECT_EQ(Song().SynGetMIDIInfo(L"1", &info), c.expected);
        EXPECT_EQ(info, nullptr);
    }
}

TEST_F(SongRequests, EndOfTheServiceCancelsHangingRequestsWithoutCallbacks) {
    m_server.Script(510, ScriptedAnswer::HangUntilStopped());
    m_server.Script(5603, ScriptedAnswer::HangUntilStopped());
    EXPECT_EQ(Song().GetSongList(12, 1, 0, L""), 1);
    EXPECT_EQ(Song().SceneDownload(1, 3, 1, 1, L"v"), 2);
    // Both workers must have sent their requests and be waiting for answers before the service is
    // destroyed; otherwise the test would not exercise cancelling a receive.
    ASSERT_TRUE(m_server.WaitForRequests(2));
    const auto start = std::chrono::steady_clock::now();
    m_song.reset();   // a worker left to its receive time-out would hold it 10 s or more
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // Read after the service has gone, when a late callback would already have been recorded.
    EXPECT_EQ(Calls().Count(), 0u);
}

TEST_F(SongRequests, FinishedWorkersAreDroppedFromTheThreadList) {
    m_server.Script(5008, ScriptedAnswer::Packet(0));
    for (int i = 0; i < 5; ++i) Song().UserLogin();
    ASSERT_TRUE(Calls().WaitFor(5));
    // A callback can be recorded before its worker's entry is removed, so the count is polled, for
    // about half a second at the least before giving up.
    for (int i = 0; i < 100 && Song().ThreadRecordCount() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(Song().ThreadRecordCount(), 0u);
}

TEST_F(SongRequests, SharedInstanceIsCountedAndAnswersThroughTheInterface) {
    m_server.Script(5008, ScriptedAnswer::Packet(0));
    // Two creations mean two references, so the releases below return 1 and then 0.
    CSongInterface* song = CSongInterface::CreateInstance();
    EXPECT_EQ(CSongInterface::CreateInstance(&Main()), song);   // a later owner is ignored
    // The shared instance is separate from the fixture's Song(), so the recorder is attached by
    // hand, and numbering starts at 1 here as well.
    song->SetCallBackFunc(&CallbackRecorder::Callback);
    EXPECT_EQ(song->UserLogin(), 1);
    EXPECT_EQ(OnlyCall().result, 0);
    EXPECT_EQ(CSongInterface::ReleaseInstance(), 1);
    EXPECT_EQ(CSongInterface::ReleaseInstance(), 0);
    // After the count has reached 0, a new creation works and starts again with one reference.
    EXPECT_NE(CSongInterface::CreateInstance(), nullptr);
    EXPECT_EQ(CSongInterface::ReleaseInstance(), 0);
}
