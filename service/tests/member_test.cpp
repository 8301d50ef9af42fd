// A member's evening as the lobby and the player ask for it: the lobby's login over the
// room link, the account answers and web pages, charges against the demo balance, and
// two members at once whose song books and balances stay their own.
#include <gtest/gtest.h>

#include <thread>

#include "karvo/text_codec.h"
#include "karvonet/charge_records.h"
#include "karvonet/getter_interfaces.h"
#include "karvonet/song_records.h"
#include "room/room_net_work.h"
#include "support/http_get.h"
#include "support/net_client.h"
#include "support/service_fixture.h"

namespace service_testing {
namespace {

using karvo::service::ServiceKind;

// The charge as the library reads it, through the interface's getters: the song is fixed, while
// the kind and the order number vary.
class TestCharge : public IChargeFeeinParam {
public:
    TestCharge(int kind, std::wstring order) : m_kind(kind), m_order(std::move(order)) {}
    int GetOptType() override { return m_kind; }
    const wchar_t* GetSongID() override { return L"1"; }
    const wchar_t* GetSongName() override { return L"茉莉花"; }
    // The pointer is into m_order, so it stays valid only as long as this object; the tests keep
    // the charge alive until its answer has been awaited.
    const wchar_t* GetOrderNo() override { return m_order.c_str(); }

private:
    int m_kind;
    std::wstring m_order;
};

// The figures of the member's account answer (from the main service: the user-data
// service would report its cache of the last answer first).
UserSpecialInfo AccountOf(NetClient& client) {
    client.Main().GetUserSpecialInfo();
    std::optional<NetResult> answer = client.WaitFor(6305);
    // A missing or refused answer gives a default record, so the caller's own comparison fails
    // instead of the cast throwing.
    if (!answer || answer->result != 0) return {};
    return std::any_cast<std::vector<UserSpecialInfo>>(answer->data).at(0);
}

// Orders a number and charges a song (1) or a recording (2) with it: the answer's code.
int Charge(NetClient& client, int kind, std::wstring* order = nullptr) {
    // Charging takes two requests: an order number first (6320), then the charge that names it
    // (6307). Besides the service's own codes, -1 means that an answer did not come and -2 that a
    // charge reported success without the expected "1".
    client.Main().KPSGetChargeOrderNo();
    std::optional<NetResult> number = client.WaitFor(6320);
    if (!number || number->result != 0) return number ? number->result : -1;
    const std::wstring orderNo = std::any_cast<ChargeOrderNo>(number->data);
    // Handed out before the charge is sent, so the caller has the number whatever the charge
    // answers.
    if (order) *order = orderNo;
    TestCharge charge(kind, orderNo);
    client.Main().KPSChargeOperateUpload(&charge);
    std::optional<NetResult> answer = client.WaitFor(6307);
    if (!answer) return -1;
    if (answer->result == 0 && std::any_cast<std::wstring>(answer->data) != L"1") return -2;
    return answer->result;
}

class MemberTest : public ServiceTest {};

TEST_F(MemberTest, TheLobbysLoginEndsWithTheLoginCheckAndTheRoomRegistration) {
    NetClient client;
    client.Main().SetDevType(L"6");
    {
        // The block ends the first room link before the second is made for the same client.
        RoomNetWork room;
        room.SetOwner(&client.Main());
        // The room link reports to the client's callback, which is why client.WaitFor sees its
        // answers.
        room.SetCallBackFunc(client.Callback());
        TestAccount account("alice", kAlicePassword);
        room.LogIn(&account, 1, 1);
        // One LogIn call brings two answers: the login check (6309) and then the room registration
        // (3). Both must succeed for the lobby's login to be complete.
        std::optional<NetResult> check = client.WaitFor(6309);
        std::optional<NetResult> registered = client.WaitFor(3);
        ASSERT_TRUE(check && registered);
        EXPECT_EQ(check->result, 0);
        EXPECT_EQ(registered->result, 0);
        room.LogOut();
        room.StopAllWork();
    }
    TestAccount wrong("alice", kBobPassword);
    RoomNetWork room;
    room.SetOwner(&client.Main());
    room.SetCallBackFunc(client.Callback());
    room.LogIn(&wrong, 1, 1);
    std::optional<NetResult> refused = client.WaitFor(6309);
    ASSERT_TRUE(refused);
    // The room link gives a wrong password the same code as a direct login does.
    EXPECT_EQ(refused->result, -2204);
    room.StopAllWork();
}

TEST_F(MemberTest, TheAccountAnswersAndWebPagesAreTheMembers) {
    NetClient client;
    ASSERT_EQ(client.LogIn("alice", kAlicePassword), 0);
    // As the lobby asks: the user-data service names the member by user id and account.
    client.UserData().GetUserSpecialInfo();
    std::optional<NetResult> answer = client.WaitFor(6305);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->result, 0);
    const UserSpecialInfo account = std::any_cast<std::vector<UserSpecialInfo>>(answer->data).at(0);
    EXPECT_EQ(account.EMAIL, L"alice");
    // The starting figures of a member: a balance of 50, three free songs and one free recording.
    // The charge tests count down from these.
    EXPECT_EQ(account.ISCURRENCY, L"50");
    EXPECT_EQ(account.LEFTSINGC, 3);
    EXPECT_EQ(account.LEFTUPLOADC, 1);
    EXPECT_EQ(account.STARTDATE.size(), 10u);
    // An assertion that stops the test, because every page request below depends on this key.
    ASSERT_EQ(account.SECRETKEY.size(), 32u);

    client.Main().GetUserRight(1);
    std::optional<NetResult> rights = client.WaitFor(6319);
    ASSERT_TRUE(rights);
    using Rights = std::array<int, 4>;
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(std::any_cast<Rights>(rights->data), (Rights{1, 1, 1, 1}));

    // The voice key: none stored, then the one saved.
    client.Main().GetUserTone(1);
    EXPECT_EQ(client.WaitFor(6318)->result, -119);
    const char sound[] = "ID3 a few bytes of a voice";
    // sizeof counts the terminating null as well, so 27 bytes are sent for 26 characters.
    client.Main().SaveUserTone(3, L"220", 2, sound, sizeof sound, 5);
    EXPECT_EQ(client.WaitFor(6316)->result, 0);
    client.Main().GetUserTone(1);
    EXPECT_EQ(client.WaitFor(6318)->result, 0);

    // Every web address is a page of the service, showing the member its key names.
    client.UserData().GetEnternetLinkAdrr(6);
    std::optional<NetResult> links = client.WaitFor(2593);
    ASSERT_TRUE(links);
    const auto addresses = std::any_cast<std::vector<FourWStringRecord>>(links->data);
    ASSERT_EQ(addresses.size(), 14u);
    const std::string base = "http://127.0.0.1:" + std::to_string(Service().Ports().Of(ServiceKind::HTTP));
    const std::string key = karvo::WideToUtf8(account.SECRETKEY);
    for (const FourWStringRecord& address : addresses) {
        const std::string url = karvo::WideToUtf8(address.text3);
        SCOPED_TRACE(url);
        // Checked with a stopping assertion because the path is cut off at this length next; an
        // address elsewhere would yield a meaningless path.
        ASSERT_EQ(url.rfind(base, 0), 0u);
        const std::string path = url.substr(base.size());
        if (path == "/blog/music/musicdetail/") continue;   // the base of album pages
        std::optional<HttpAnswer> page = HttpGet(Service().Ports().Of(ServiceKind::HTTP), path + "?secretkey=" + key);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        EXPECT_NE(page->body.find("会员 alice"), std::string::npos);
        // The same page with a key that belongs to nobody must not show the member, which proves
        // that the name comes from the key and is not fixed text.
        std::optional<HttpAnswer> anonymous = HttpGet(Service().Ports().Of(ServiceKind::HTTP), path + "?secretkey=0");
        EXPECT_EQ(anonymous->body.find("会员 alice"), std::string::npos);
    }
}

TEST_F(MemberTest, ChargesUseTheFreeOnesThenLowerTheDemoBalance) {
    NetClient client;
    ASSERT_EQ(client.LogIn("alice", kAlicePassword), 0);
    // The three free songs leave the balance at 50. The fourth song costs 0.1 and brings it to
    // 49.9; of the two recordings after it the first is free and the second costs 1, which leaves
    // 48.9.
    for (int song = 0; song < 3; ++song) EXPECT_EQ(Charge(client, 1), 0);
    EXPECT_EQ(AccountOf(client).ISCURRENCY, L"50");
    std::wstring order;
    // The order kept here is that of the paid song, so charging it a second time would show in the
    // balance.
    EXPECT_EQ(Charge(client, 1, &order), 0);
    EXPECT_EQ(AccountOf(client).ISCURRENCY, L"49.9");
    EXPECT_EQ(Charge(client, 2), 0);   // the free recording
    EXPECT_EQ(Charge(client, 2), 0);
    const UserSpecialInfo account = AccountOf(client);
    EXPECT_EQ(account.ISCURRENCY, L"48.9");
    EXPECT_EQ(account.LEFTSINGC, 0);
    EXPECT_EQ(account.LEFTUPLOADC, 0);

    // An order charged once is not charged again; another member's order is not ours.
    TestCharge again(1, order);
    client.Main().KPSChargeOperateUpload(&again);
    // The repeat is answered with success, so a client that missed the first answer can ask again,
    // but the balance does not move.
    EXPECT_EQ(client.WaitFor(6307)->result, 0);
    EXPECT_EQ(AccountOf(client).ISCURRENCY, L"48.9");
    NetClient bob;
    ASSERT_EQ(bob.LogIn("bob", kBobPassword), 0);
    // Bob is logged in properly and names a real order, so the refusal can only come from the
    // order being alice's.
    TestCharge stolen(1, order);
    bob.Main().KPSChargeOperateUpload(&stolen);
    EXPECT_EQ(bob.WaitFor(6307)->result, -2209);

    // The balance is set directly in the database to 5 cents, below the 10 cents of a song. With
    // the free songs used up, the charge must fail with -2230 and leave the 0.05 untouched.
    Service().Context().database.Write([](karvo::service::Connection& db) {
        return db.Execute("UPDATE members SET balance_cents = 5 WHERE name = 'alice'");
    });
    EXPECT_EQ(Charge(client, 1), -2230);
    EXPECT_EQ(AccountOf(client).ISCURRENCY, L"0.05");
}

TEST_F(MemberTest, TwoMembersAtOnceKeepTheirOwnSongBooksAndBalances) {
    struct Outcome {
        int login = -1;
        std::vector<std::wstring> songBook;
        std::wstring balance;
    };
    // Runs on its own thread with its own client and only records what happened. The expectations
    // are checked by the test's thread after the joins, since a fatal assertion in here would
    // leave just this function.
    auto evening = [](const char* name, const char* password, const wchar_t* songId, int charges, Outcome& outcome) {
        NetClient client;
        outcome.login = client.LogIn(name, password);
        if (outcome.login != 0) return;
        SongInfoRecord song;
        song.SONGID = songId;
        // The same song goes into the history three times, and the song book read below must still
        // hold it once.
        for (int time = 0; time < 3; ++time) {
            client.Main().AndSongInfoToHistorySongList(&song);
            client.WaitFor(2505);
        }
        client.Main().AndSongInfoToSongBook(&song);
        client.WaitFor(2502);
        // The results are not looked at here; a charge that went wrong shows in the balance at the
        // end.
        for (int charge = 0; charge < charges; ++charge) Charge(client, 1);
        client.Main().SongInfoFromSongBook(12, 1);
        if (std::optional<NetResult> page = client.WaitFor(2504); page && page->result == 0) {
            for (const SongInfoRecord& entry : std::any_cast<std::vector<SongInfoRecord>>(page->data))
                outcome.songBook.push_back(entry.SONGNAME);
        }
        outcome.balance = AccountOf(client).ISCURRENCY;
    };
    Outcome alice, bob;
    // The members differ in song and in number of charges so that any mix-up is visible. Alice's
    // four songs are three free and one at 0.1, which leaves 49.9; bob's five include two paid
    // ones and leave 49.8. std::ref is needed because std::thread copies its arguments.
    std::thread aliceThread(evening, "alice", kAlicePassword, L"1", 4, std::ref(alice));
    std::thread bobThread(evening, "bob", kBobPassword, L"2", 5, std::ref(bob));
    // Both threads are joined before the first assertion: one that left the test earlier would
    // destroy a running thread object, which ends the program.
    aliceThread.join();
    bobThread.join();
    ASSERT_EQ(alice.login, 0);
    ASSERT_EQ(bob.login, 0);
    EXPECT_EQ(alice.songBook, std::vector<std::wstring>{L"茉莉花"});
    EXPECT_EQ(bob.songBook, std::vector<std::wstring>{L"两只老虎"});
    EXPECT_EQ(alice.balance, L"49.9");
    EXPECT_EQ(bob.balance, L"49.8");
}

TEST_F(MemberTest, TheUpdaterFindsNothingAndThePlayersSignInAnswersAsTheAccountPageDoes) {
    const uint16_t port = Service().Ports().Of(ServiceKind::HTTP);
    std::optional<HttpAnswer> list = HttpGet(port, "/version.asp");
    ASSERT_TRUE(list);
    // The literal is split because "\x010" would be read as a single hex escape. The length of 2
    // covers the byte 1 and the character 0.
    EXPECT_EQ(list->body, std::string("\x01" "0", 2));

    // A right password answers with a ticket of 32 characters, which the next requests present in
    // place of the password.
    std::optional<HttpAnswer> ticket = HttpGet(port, "/KarvoBar1.5/Default.aspx?method=0&uid=alice&password=alice-sings");
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->body.size(), 32u);
    EXPECT_EQ(HttpGet(port, "/KarvoBar1.5/Default.aspx?method=4&uid=alice&ticket=" + ticket->body + "&FirstTime=1")->body, "1");
    // The same ticket under bob's name is turned down, so a ticket is good only for the member it
    // was given to.
    EXPECT_EQ(HttpGet(port, "/KarvoBar1.5/Default.aspx?method=4&uid=bob&ticket=" + ticket->body + "&FirstTime=1")->body, "0");
    EXPECT_EQ(HttpGet(port, "/KarvoBar1.5/Default.aspx?method=0&uid=alice&password=wrong")->body, "-1");
    EXPECT_EQ(HttpGet(port, "/KarvoBar1.5/Default.aspx?method=9&uid=alice")->body, "1,3");
    // The address that succeeded above is sent as a POST, so the method alone causes the 405.
    EXPECT_EQ(HttpGet(port, "/KarvoBar1.5/Default.aspx?method=0&uid=alice&password=alice-sings", "POST")->status, 405);
}

}  // namespace
}  // namespace service_testing
