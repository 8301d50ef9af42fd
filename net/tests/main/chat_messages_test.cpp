/*
 * Checks the chat requests of MainNetWork against a scripted server: the XML elements they send,
 * and how replies become rows, including stored conversations that carry a second XML document as
 * Base64. A test scripts the answer for a command, sets a decoder if it wants to read the data,
 * runs the call and then looks at the recorded callbacks, in that order. A history reply gives two
 * callbacks, first the messages and then the conversations, or one failure without data. Chat
 * partner requests return a running number instead of 0, so their tests pass the expected return
 * value along.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "core/base64.h"
#include "core/result_codes.h"
#include "karvonet/chat_records.h"
#include "karvonet/friend_records.h"
#include "support/main_service_fixture.h"
#include "support/message_cases.h"
#include "support/message_test_helpers.h"

using namespace testing_support;

class ChatMessages : public MainServiceTest {
protected:
    // The base set-up has to run first, because Main() relies on the fixture. The user "me"
    // matters later: it fills MYID and decides which side of a conversation is the partner.
    void SetUp() override {
        MainServiceTest::SetUp();
        Main().SetSessionInfo("S", L"me");
    }
    // Passes no expected return value, so it doesn't suit chat partner requests, whose return
    // value changes from call to call.
    std::vector<RecordedCall> Run(const std::function<int(MainNetWork&)>& call) { return RunRequest(Main(), call); }
};

namespace {

// A stored conversation whose embedded body holds the given items.
std::string HistoryRow(const std::string& id, const std::string& items) {
    // The items get a root of their own because the body is a separate document, encoded so that
    // it fits into one element of the outer reply.
    std::string body = "<ROOT>" + items + "</ROOT>";
    // The id also builds the other fields: "2" gives friend "f2", nickname "F2" and the date
    // 2024-01-02. An id of one digit keeps that date well formed.
    return "<ITEM><ID>" + id + "</ID><USERID>me</USERID><FRIENDID>f" + id + "</FRIENDID><FNICKNAME>F" + id +
           "</FNICKNAME><CREATETIEM>2024-01-0" + id + "</CREATETIEM><BODYBYTE>" +
           Base64Encode(body.data(), body.size()) + "</BODYBYTE></ITEM>";
}

// Both nicknames are given so that a test can tell which one is used. The text goes in without
// escaping, so it must hold no markup characters.
std::string TextItem(const std::string& text) {
    return "<ITEM><UNICKNAME>ignored</UNICKNAME><FNICKNAME>sender</FNICKNAME><FONT>Song</FONT><FONTSIZE>12</FONTSIZE>"
           "<FONTCOLOR>red</FONTCOLOR><FONTSTYLE>b</FONTSTYLE><TEXT>" + text + "</TEXT><SENDTIME>t</SENDTIME></ITEM>";
}

}  // namespace

TEST_F(ChatMessages, RequestBodiesCarryTheirElementsInOrder) {
    ChatSearchRequest search;
    search.CURRPAGE = 2;
    // No element of the expected body holds 77, so the field must not be sent.
    search.spareValue = 77;
    search.PAGECOUNT = 10;
    search.MESSAGETYPE = L"T";
    search.DAY = L"2024-01-02";
    // Puts the session in front, which these requests have in common, so the cases list just what
    // follows it.
    auto body = [](const std::string& fields) { return XmlBody("<SESSIONID>S</SESSIONID>" + fields); };
    // The requests treat empty texts differently: the history search and the delete leave the
    // element out, while chat partners and offline friends send it empty. The history search takes
    // the friend before the times but writes it after them. The 1 in the partners case is the
    // expected return value, the first number of the session.
    ExpectRequests(Main(), m_server, {
        {"chat records keep their blanks", [&](MainNetWork& m) { return m.SearchChatInfo(search); }, 0, 2524,
         body("<CURRPAGE>2</CURRPAGE><MESSAGETYPE >T</MESSAGETYPE ><DAY>2024-01-02</DAY><PAGECOUNT >10</PAGECOUNT >")},
        {"chat friend", [](MainNetWork& m) { return m.AddFriendChat(FriendNoteRecord{L"B", 3, L"note"}); }, 0, 2525,
         body("<MYID>me</MYID><FRIENDID>B</FRIENDID><TYPEID>3</TYPEID><FRMARKNAME>note</FRMARKNAME>")},
        {"history without texts", [](MainNetWork& m) { return m.SearchHistoryChat(1, 20, L"", L"", L""); }, 0, 2542,
         body("<CURRPAGE>1</CURRPAGE><PAGECOUNT>20</PAGECOUNT>")},
        {"history with texts", [](MainNetWork& m) { return m.SearchHistoryChat(1, 20, L"F", L"s", L"e"); }, 0, 2542,
         body("<CURRPAGE>1</CURRPAGE><PAGECOUNT>20</PAGECOUNT><SDATETIME>s</SDATETIME><EDATETIME>e</EDATETIME>"
         "<FRIENDID>F</FRIENDID>")},
        {"delete nothing named", [](MainNetWork& m) { return m.DeleteHistoryChatInfo(L"", L"", L"", L""); }, 0, 2560, body("")},
        {"delete by id and friend", [](MainNetWork& m) { return m.DeleteHistoryChatInfo(L"9", L"", L"", L"F"); }, 0, 2560,
         body("<ID>9</ID><FRIENDID>F</FRIENDID>")},
        {"partners keep empty times", [](MainNetWork& m) { return m.GetChatFriendInfo(L"", L""); }, 1, 2561,
         body("<SDATETIME/><EDATETIME/>")},
        {"login times", [](MainNetWork& m) { return m.GetLoginLogoutTime(); }, 0, 2562, body("")},
        {"offline friends", [](MainNetWork& m) { return m.GetOfflineChatFriendIDList(L"s", L""); }, 0, 2563,
         body("<SDATETIME>s</SDATETIME><EDATETIME/>")},
    });
}

TEST_F(ChatMessages, ChatPartnerRequestsAreNumberedWithinTheSession) {
    // Every answer is a failure, which shows that the number goes up whether or not the request
    // succeeds.
    m_server.Script(2561, ScriptedAnswer::Packet(-1));
    MainNetWork& main = Main();
    for (int expected : {1, 2, 3}) RunRequest(main, [](MainNetWork& m) { return m.GetChatFriendInfo(L"a", L"b"); },
                                              expected);
    // After a reset the count starts again at 1; without the reset the next call would return 4.
    main.ResetSession();
    RunRequest(main, [](MainNetWork& m) { return m.GetChatFriendInfo(L"a", L"b"); }, 1);
}

TEST_F(ChatMessages, ChatRecordRowsCarryTheListHeader) {
    // The header stands for 4 pages, current page 2 and list value 15. The rows themselves hold
    // none of these numbers, so finding them there shows that they were copied from the header.
    m_server.Script(2524, ScriptedAnswer::Compressed(
                              "<ROOT><ITEM><MESSAGETYPE>T</MESSAGETYPE><MYUID>me</MYUID><MSGCONTENT>你好</MSGCONTENT>"
                              "<ENDTIME>e</ENDTIME></ITEM><ITEM><ROOMID>r</ROOMID></ITEM></ROOT>",
                              Compression::Zlib, 0, ListHeader(4, 2, 15)));
    Calls().SetDecoder(VectorDecoder<ChatInfoRecord>());
    // The search record is left at its defaults, as the page numbers checked below come from the
    // reply and not from the request.
    auto calls = Run([](MainNetWork& m) { return m.SearchChatInfo(ChatSearchRequest{}); });
    ASSERT_EQ(calls.size(), 1u);
    auto rows = std::any_cast<std::vector<ChatInfoRecord>>(calls[0].data);
    ASSERT_EQ(rows.size(), 2u);
    for (const ChatInfoRecord& row : rows) {
        EXPECT_EQ(row.currentPage, 2);
        EXPECT_EQ(row.pageTotal, 4);
        EXPECT_EQ(row.listValue, 15);
        // Nothing in the reply belongs to this field, so it has to stay empty.
        EXPECT_EQ(row.spareText, L"");
    }
    EXPECT_EQ(rows[0].MSGCONTENT, L"你好");
    EXPECT_EQ(rows[0].MESSAGETYPE, L"T");
    // The first row's "T" must not leak into a row without that element.
    EXPECT_EQ(rows[1].MESSAGETYPE, L"");
    EXPECT_EQ(rows[1].ROOMID, L"r");
}

// A program reads every event 1006 through one record, whichever service reports it.
static_assert(std::is_same_v<UnicastTextMsgRecord, UnicastTextMsgItem>);

TEST_F(ChatMessages, HistoryReportsEveryEmbeddedMessageBeforeItsConversations) {
    // Conversation 1 holds the messages a and b, conversation 2 holds c. That makes three messages
    // but two conversations.
    m_server.Script(2542, ScriptedAnswer::Compressed(
                              "<ROOT>" + HistoryRow("1", TextItem("a") + TextItem("b")) + HistoryRow("2", TextItem("c")) +
                                  "</ROOT>",
                              Compression::Zlib, 0, ListHeader(4, 2, 15)));
    // The two callbacks carry vectors of different types behind a void pointer, so the decoder has
    // to be picked by event; reading one as the other would be undefined behaviour.
    Calls().SetDecoder(
        DecoderByEvent({{1006, &CopyVector<UnicastTextMsgRecord>}, {2542, &CopyVector<HistoryChatRecord>}}));
    auto calls = Run([](MainNetWork& m) { return m.SearchHistoryChat(1, 20, L"", L"", L""); });
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].event, 1006);
    EXPECT_EQ(calls[1].event, 2542);

    auto messages = std::any_cast<std::vector<UnicastTextMsgRecord>>(calls[0].data);
    ASSERT_EQ(messages.size(), 3u);
    const wchar_t* texts[] = {L"a", L"b", L"c"};
    // Messages a and b both come from conversation 1, so its id appears twice.
    const wchar_t* ids[] = {L"1", L"1", L"2"};
    // ID, friend and FNICKNAME come from the conversation around the message. The item's own
    // FNICKNAME, "sender", would otherwise clash with "F1", and ends up in UNICKNAME. The page
    // numbers of the reply are repeated in each message too.
    for (size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].TEXT, texts[i]);
        EXPECT_EQ(messages[i].ID, ids[i]);
        EXPECT_EQ(messages[i].FRIENDID, std::wstring(L"f") + ids[i]);
        EXPECT_EQ(messages[i].FNICKNAME, std::wstring(L"F") + ids[i]);
        EXPECT_EQ(messages[i].UNICKNAME, L"sender");   // the item's FNICKNAME
        EXPECT_EQ(messages[i].USERID, L"me");
        EXPECT_EQ(messages[i].FONTSIZE, L"12");
        EXPECT_EQ(messages[i].pageTotal, 4);
        EXPECT_EQ(messages[i].listValue, 15);
        EXPECT_EQ(messages[i].currentPage, 2);
    }

    auto histories = std::any_cast<std::vector<HistoryChatRecord>>(calls[1].data);
    ASSERT_EQ(histories.size(), 2u);
    EXPECT_EQ(histories[1].CREATETIEM, "2024-01-02");
    // The record holds the embedded document already decoded, so a program can read the XML
    // directly.
    EXPECT_NE(histories[1].body.find("<TEXT>c</TEXT>"), std::string::npos);
    EXPECT_EQ(histories[0].pageTotal, 4);
    EXPECT_EQ(histories[0].currentPage, 2);
    EXPECT_EQ(histories[0].listValue, 15);
}

TEST_F(ChatMessages, HistoryWithAConversationWithoutMessagesEndsInOneFailure) {
    struct Case { const char* name; std::string secondRow; };
    // The first conversation is good in each case and just the second one fails, in three ways: a
    // root without items, content that doesn't parse, and no body element at all.
    const Case cases[] = {
        {"no item", HistoryRow("2", "")},
        {"not XML", "<ITEM><ID>2</ID><BODYBYTE>bm90IHhtbA==</BODYBYTE></ITEM>"},
        {"no body", "<ITEM><ID>2</ID></ITEM>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the calls of the case before, so that the size checked below counts this case
        // alone.
        Calls().Reset();
        m_server.Script(2542, ScriptedAnswer::Compressed("<ROOT>" + HistoryRow("1", TextItem("a")) + c.secondRow +
                                                             "</ROOT>",
                                                         Compression::Zlib, 0, ListHeader(1, 1, 0)));
        auto calls = Run([](MainNetWork& m) { return m.SearchHistoryChat(1, 20, L"", L"", L""); });
        // One callback means that message "a" of the good conversation is not reported either: no
        // event 1006 goes out before the whole reply has been read.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_FALSE(calls[0].hadData);
        EXPECT_EQ(calls[0].count, 0);
        EXPECT_EQ(calls[0].event, 2542);
        EXPECT_EQ(calls[0].result, kResultNoRows);
    }
}

TEST_F(ChatMessages, ChatPartnersAreOnePerPartnerInIdOrder) {
    // Five rows make four partners. In the third row the user is "me", so the partner is the
    // friend B and the F... fields describe it; "mine" must not be used.
    m_server.Script(2561, ScriptedAnswer::Compressed(
                              "<ROOT>"
                              "<ITEM><USERID>B</USERID><UNICKNAME>b1</UNICKNAME><UNOTENAME>n1</UNOTENAME>"
                              "<UHEADIMGURL>h1</UHEADIMGURL></ITEM>"
                              "<ITEM><USERID>A</USERID><UNICKNAME>a</UNICKNAME></ITEM>"
                              "<ITEM><USERID>me</USERID><FRIENDID>B</FRIENDID><FNICKNAME>b3</FNICKNAME>"
                              "<FNOTENAME>n3</FNOTENAME><FHEADIMGURL>h3</FHEADIMGURL><UNICKNAME>mine</UNICKNAME></ITEM>"
                              "<ITEM><USERID>\xEF\xBD\x81</USERID></ITEM>"           // U+FF41
                              "<ITEM><USERID>\xF0\x9F\x8E\xA4</USERID></ITEM>"       // U+1F3A4, a surrogate pair
                              "</ROOT>"));
    Calls().SetDecoder(VectorDecoder<FourWStringRecord>());
    auto calls = RunRequest(Main(), [](MainNetWork& m) { return m.GetChatFriendInfo(L"", L""); }, 1);
    ASSERT_EQ(calls.size(), 1u);
    // For this command the count holds the command number and not the number of partners, which
    // comes from the vector.
    EXPECT_EQ(calls[0].count, 2561);
    auto partners = std::any_cast<std::vector<FourWStringRecord>>(calls[0].data);
    ASSERT_EQ(partners.size(), 4u);
    EXPECT_EQ(partners[0].text1, L"A");
    EXPECT_EQ(partners[0].text2, L"a");
    EXPECT_EQ(partners[1].text1, L"B");
    // B occurs twice, and the later row replaces b1, h1 and n1 with b3, h3 and n3. The picture
    // goes to text3 and the note name to text4, although the reply has them the other way round.
    EXPECT_EQ(partners[1].text2, L"b3");
    EXPECT_EQ(partners[1].text3, L"h3");
    EXPECT_EQ(partners[1].text4, L"n3");
    // UTF-16 order: a surrogate pair (D83C ...) sorts before U+FF41.
    EXPECT_EQ(partners[2].text1, L"\U0001F3A4");
    // Plain code point order would put this partner third, as FF41 is smaller than 1F3A4. Where
    // wchar_t has 32 bits, comparing the strings directly gives that wrong order.
    EXPECT_EQ(partners[3].text1, L"\uFF41");
}

TEST_F(ChatMessages, ChatPartnerFailuresAlsoCountTheCommand) {
    struct Case { ScriptedAnswer answer; int result; };
    // The three ways to fail: a refusal by the server, a body that can't be read, and a readable
    // body without rows.
    const Case cases[] = {{ScriptedAnswer::Packet(-3), -3},
                          {ScriptedAnswer::Packet(0, "x"), kResultBadReplyBody},
                          {ScriptedAnswer::Compressed("<ROOT/>"), kResultNoRowsFamily}};
    // Raised before each call, as a failed request uses up its number as well.
    int requestNo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        m_server.Script(2561, c.answer);
        auto calls = RunRequest(Main(), [](MainNetWork& m) { return m.GetChatFriendInfo(L"", L""); }, ++requestNo);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_FALSE(calls[0].hadData);
        // A program can still tell from the count which command failed, as there is no data to
        // look at.
        EXPECT_EQ(calls[0].count, 2561);
        EXPECT_EQ(calls[0].result, c.result);
    }
}

TEST_F(ChatMessages, LoginTimesAndOfflineChatFriendsFillTheirRecords) {
    m_server.Script(2562, ScriptedAnswer::Compressed(
                              "<ROOT><ITEM><LOGINDT>in</LOGINDT><LOGOUTDT>out</LOGOUTDT></ITEM></ROOT>"));
    m_server.Script(2563, ScriptedAnswer::Compressed(
                              "<ROOT><ITEM><FRIENDID>a</FRIENDID><MCOUNT>3</MCOUNT><NICKNAME>n</NICKNAME></ITEM>"
                              "<ITEM><FRIENDID>b</FRIENDID></ITEM></ROOT>"));
    // One decoder serves both requests, although their rows have different types.
    Calls().SetDecoder(
        DecoderByEvent({{2562, &CopyVector<TwoWStringRecord>}, {2563, &CopyVector<OfflineChatFriendRecord>}}));
    auto times = Run([](MainNetWork& m) { return m.GetLoginLogoutTime(); });
    ASSERT_EQ(times.size(), 1u);
    // at(0) throws on an empty vector, so a reply without rows fails the test cleanly instead of
    // reading past the end.
    auto time = std::any_cast<std::vector<TwoWStringRecord>>(times[0].data).at(0);
    // The logout time comes first in the record, the reverse of the order in the reply.
    EXPECT_EQ(time.text1, L"out");
    EXPECT_EQ(time.text2, L"in");

    auto friends = Run([](MainNetWork& m) { return m.GetOfflineChatFriendIDList(L"", L""); });
    ASSERT_EQ(friends.size(), 1u);
    auto rows = std::any_cast<std::vector<OfflineChatFriendRecord>>(friends[0].data);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].MCOUNT, 3);
    // The second friend has no MCOUNT or NICKNAME, which read as 0 and an empty text.
    EXPECT_EQ(rows[1].MCOUNT, 0);
    EXPECT_EQ(rows[1].NICKNAME, L"");
}

TEST_F(ChatMessages, RowRepliesWithoutRowsGiveTheirCodes) {
    // The flag says whether the reply carries a list header; the two paged commands also have
    // their own code for a reply without rows.
    struct Case { uint16_t command; std::function<int(MainNetWork&)> call; bool paged; int result; };
    const Case cases[] = {
        {2524, [](MainNetWork& m) { return m.SearchChatInfo(ChatSearchRequest{}); }, true, kResultNoUserRows},
        {2542, [](MainNetWork& m) { return m.SearchHistoryChat(1, 1, L"", L"", L""); }, true, kResultNoUserRows},
        {2562, [](MainNetWork& m) { return m.GetLoginLogoutTime(); }, false, kResultNoRowsFamily},
        {2563, [](MainNetWork& m) { return m.GetOfflineChatFriendIDList(L"", L""); }, false, kResultNoRowsFamily},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The optional around the header gives both branches of the conditional one type, which a
        // bare header and std::nullopt would not have had.
        m_server.Script(c.command, ScriptedAnswer::Compressed("<ROOT/>", Compression::Zlib, 0,
                                                              c.paged ? std::optional(ListHeader(1, 1, 1))
                                                                      : std::nullopt));
        auto calls = Run(c.call);
        ASSERT_EQ(calls.size(), 1u);
        // No decoder is set, because an empty reply must come without data and the result code
        // tells the program why.
        EXPECT_FALSE(calls[0].hadData);
        EXPECT_EQ(calls[0].result, c.result);
    }
}
