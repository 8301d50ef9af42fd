// The lobby's network handlers as tables: each event with good, failed and empty answers,
// and what follows in the lobby's data, its windows, the player and the requests made.
#include <gtest/gtest.h>

#include <barrier>
#include <fstream>
#include <ctime>
#include <thread>
#include <vector>

#include "karvo/copydata_protocol.h"
#include "karvonet/account_records.h"
#include "karvonet/chat_records.h"
#include "karvonet/getter_interfaces.h"
#include "karvonet/user_state_records.h"
#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "lobby/lobby_messages.h"
#include "lobby/lobby_state.h"
#include "lobby/net_results.h"
#include "lobby/posted_texts.h"
#include "support/recording_context.h"

namespace {

using lobby::LockLobby;
using lobby::test::PostedMessage;
using lobby::test::RecordingContext;
namespace protocol = karvo::copydata;

// Drives the lobby's network callback directly with event numbers, answer data and result codes,
// then checks the shared lobby data and what the recording context caught: posts, message boxes,
// player messages and requests. A test makes its RecordingContext first and changes the lobby data
// after it, since the checks count on a new context starting from fresh data. The lobby data is
// reached through LockLobby, whose guard is let go before the next event is sent. The session
// waits and the web addresses are also tested on their own, without the callback.
constexpr int kLoginCheck = 6309;
constexpr int kRegistration = 3;

// The callback takes a plain void pointer, so const is cast away here. The login tests pass
// objects that are really const, so a handler may only read its answer. A result of 0 stands for a
// good answer, and the failure cases pass negative codes.
int Event(int event, const void* data, int result = 0) {
    return lobby::LobbyNetResultCallback(const_cast<void*>(data), 0, event, result);
}

// Counts only the success posts that go to the login window. Failures, pause answers and posts to
// the main window are passed over, so a count of 0 does not mean that nothing was posted.
int LoginSuccesses(const std::vector<PostedMessage>& posts) {
    int successes = 0;
    for (const PostedMessage& post : posts) {
        if (!post.toMain && post.message == lobby::UM_LOBBY_LOGIN_RESULT && post.wParam == lobby::kLoginSucceeded) {
            ++successes;
        }
    }
    return successes;
}

// Widens character by character without decoding, which is enough for the ASCII digits and
// punctuation that DayText produces.
std::wstring Text(const std::string& code) {
    std::wstring wide;
    for (char c : code) wide += wchar_t(c);
    return wide;
}

// Formats in local time, so the pause cases hold only if the handler reads its rows as local time
// too. The text is 19 characters long and fits the buffer with room to spare.
std::string DayText(std::time_t time) {
    std::tm parts{};
    localtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

TEST(LobbyLoginResults, TheTwoHalvesGiveOneSuccessInEitherOrder) {
    const LoginSessionInfo session{"S-1", L"u1"};
    for (const bool checkFirst : {true, false}) {
        SCOPED_TRACE(checkFirst ? "6309 then 3" : "3 then 6309");
        RecordingContext recording;
        if (checkFirst) {
            Event(kLoginCheck, &session);
            // One half alone must stay silent, whichever it is. The success is posted by the half
            // that arrives second.
            EXPECT_EQ(LoginSuccesses(recording.windows.Posts()), 0);
            Event(kRegistration, nullptr);
        } else {
            Event(kRegistration, nullptr);
            EXPECT_EQ(LoginSuccesses(recording.windows.Posts()), 0);
            Event(kLoginCheck, &session);
        }
        EXPECT_EQ(recording.windows.Posts(),
                  (std::vector<PostedMessage>{{false, lobby::UM_LOBBY_LOGIN_RESULT, lobby::kLoginSucceeded, 0}}));
        auto lobby = LockLobby();
        EXPECT_EQ(lobby->session.sessionId, "S-1");
        EXPECT_EQ(lobby->session.userId, L"u1");
        // Both marks are back at 0 once the pair is complete. If one stayed set, a single half of
        // the next login would already count as a success.
        EXPECT_EQ(lobby->session.loginCheckArrived, 0);
        EXPECT_EQ(lobby->session.registrationArrived, 0);
    }
    // A failure of either half is reported with its code.
    RecordingContext recording;
    // A failure does not wait for its other half: the two failed answers give two posts, in the
    // order they came, each with its own code in lParam.
    Event(kRegistration, nullptr, -2204);
    Event(kLoginCheck, nullptr, -15004);
    EXPECT_EQ(recording.windows.Posts(),
              (std::vector<PostedMessage>{{false, lobby::UM_LOBBY_LOGIN_RESULT, lobby::kLoginFailed, LPARAM(-2204)},
                                          {false, lobby::UM_LOBBY_LOGIN_RESULT, lobby::kLoginFailed, LPARAM(-15004)}}));
}

TEST(LobbyLoginResults, AThousandPairsFromTwoThreadsGiveOneSuccessEach) {
    RecordingContext recording;
    constexpr int kPairs = 1000;
    const LoginSessionInfo session{"S-1", L"u1"};
    // The barrier makes the two halves of each pair race and keeps pairs from overlapping. Without
    // the second wait, one thread could run ahead and deliver its half twice before the other
    // delivered one.
    std::barrier pair(2);
    auto run = [&](int event, const void* data) {
        for (int i = 0; i < kPairs; ++i) {
            pair.arrive_and_wait();   // both halves of a pair start together
            Event(event, data);
            pair.arrive_and_wait();   // and the next pair starts when both are in
        }
    };
    std::thread check(run, kLoginCheck, &session);
    std::thread registration(run, kRegistration, nullptr);
    check.join();
    registration.join();
    // The count must be exactly 1000. If marking a half and testing for the pair were not one step
    // under the lock, both threads could see a full pair and post twice for it.
    EXPECT_EQ(LoginSuccesses(recording.windows.Posts()), kPairs);
    auto lobby = LockLobby();
    EXPECT_EQ(lobby->session.loginCheckArrived, 0);
    EXPECT_EQ(lobby->session.registrationArrived, 0);
}

TEST(LobbyLoginResults, APauseIsInForceOnlyWhileItsWindowHoldsNowAndTheLoginWindowAlwaysHears) {
    const std::time_t now = std::time(nullptr);
    struct Case {
        const char* name;
        int result;
        bool rows;
        std::time_t start;
        std::time_t end;
        int paused;
    } cases[] = {
        {"now inside", 0, true, now - 3600, now + 3600, 1},
        {"starts later", 0, true, now + 3600, now + 7200, 0},
        {"ended before", 0, true, now - 7200, now - 3600, 0},
        {"no rows", 0, false, 0, 0, 0},
        {"failed", -15004, true, now - 3600, now + 3600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingContext recording;
        {
            auto lobby = LockLobby();
            lobby->session.servicePaused = 1;   // an older answer's
        }
        std::vector<PauseMsgInfo> rows;
        if (c.rows) rows.push_back({Text(DayText(c.start)), Text(DayText(c.end)), L"", L"", L""});
        Event(2011, &rows, c.result);
        auto lobby = LockLobby();
        EXPECT_EQ(lobby->session.servicePaused, c.paused);
        // Set in all five cases, the failed one included, so a login that waits for the pause
        // answer is not left hanging by an error.
        EXPECT_EQ(lobby->session.pauseAnswered, 1);
        EXPECT_EQ(recording.windows.Posts(),
                  (std::vector<PostedMessage>{{false, lobby::UM_LOBBY_LOGIN_RESULT, lobby::kPauseAnswered, 0}}));
    }
}

// A complete member row that the tests change field by field. LEVEL has letters after its digits
// on purpose: the number is read up to the first letter, so 12abc gives level 12.
UserSpecialInfo Member() {
    UserSpecialInfo row;
    row.GOLDMIC = 1;
    row.ISCURRENCY = L"12.50";
    row.LEVEL = L"12abc";
    row.EXPER = L"340";
    row.IPERCENT = 50;
    row.LEFTSINGC = 3;
    row.LEFTUPLOADC = 2;
    row.VOTECOUNT = 7;
    row.UPLOADVIDEOCOUNT = 4;
    row.REVIEWSC = 9;
    row.SECRETKEY = L"key";
    row.EMAIL = L"member@karvo.example";
    row.NICKNAME = L"小明";
    row.HEART = L"唱起来";
    row.SEX = 1;
    row.MARRIAGE = 2;
    row.JOBPROVINCE = L"110000";
    row.JOBCITY = L"110100";
    row.JOBAREA = L"110101";
    row.STARTDATE = L"2012-03-01";
    return row;
}

TEST(LobbyAccountResults, AnAnswerFillsTheAccountAndThePlayersRecord) {
    RecordingContext recording;
    UserSpecialInfo row = Member();
    // Longer than the player's record can hold, to show that the account keeps all 30 characters
    // while the record gets a cut copy.
    row.ISCURRENCY = L"123456789012345678901234567890";   // 30 characters
    row.IPERCENT = 150;
    std::vector<UserSpecialInfo> rows{row};
    Event(6305, &rows);
    {
        auto lobby = LockLobby();
        const lobby::LobbyAccount& account = lobby->account;
        EXPECT_EQ(account.balance, row.ISCURRENCY);
        EXPECT_EQ(account.level, 12);
        EXPECT_EQ(account.experience, 340);
        // The row says 150, and the account holds it to 100.
        EXPECT_EQ(account.percent, 100);
        EXPECT_EQ(account.freeSongsLeft, 3);
        EXPECT_EQ(account.freeRecordingsLeft, 2);
        // The row starts on 2012-03-01, and the period runs to the last day of that month, written
        // with dots.
        EXPECT_EQ(account.periodText, L"2012.03.01-2012.03.31");
        EXPECT_EQ(account.place.text, L"110000-110100-110101");
        EXPECT_EQ(account.marriage.text, L"2");
        EXPECT_EQ(account.nickname.visibility, 1);
        const protocol::AccountStateRecord& record = lobby->stateRecord;
        EXPECT_EQ(record.goldMic, 1);
        EXPECT_EQ(record.level, 12);
        EXPECT_EQ(record.songsLeft, 3);
        EXPECT_EQ(record.freeRecordingsLeft, 2);
        EXPECT_EQ(record.voteCount, 7);
        EXPECT_EQ(record.uploadedVideoCount, 4);
        // The field has 26 places, one of them for the terminator, so 25 of the 30 characters
        // arrive.
        EXPECT_EQ(protocol::GetTextField(record.balance, 26), L"1234567890123456789012345");
        EXPECT_EQ(record.rechargeReady, 0);
    }
    // The signature rides on its own copy, which the receiver takes out once.
    const std::vector<PostedMessage> posts = recording.windows.Posts();
    // Exactly two posts, with order checked: the signature goes to the login side first, then the
    // main window is told about the new user data. The signature's wParam is a ticket for the
    // text, not the text itself.
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].message, lobby::UM_LOBBY_SIGNATURE);
    EXPECT_EQ(lobby::WithdrawPostedText(posts[0].wParam), std::optional<std::wstring>(L"唱起来"));
    EXPECT_EQ(lobby::WithdrawPostedText(posts[0].wParam), std::nullopt);
    EXPECT_EQ(posts[1], (PostedMessage{true, lobby::UM_LOBBY_USER_DATA, 0, 0}));
}

TEST(LobbyAccountResults, TheMembershipPeriodFollowsTheStartDate) {
    // The end day follows the Gregorian leap rule: 2012 and 2000 give February 29 days, while 2011
    // and 1900 give 28, as 1900 divides by 100 but not by 400. Slashes and a trailing time are
    // accepted. A year before 1900, month 13, a month or day of one digit and an empty text are
    // refused, and the old period then stays.
    const struct {
        const wchar_t* startDate;
        const wchar_t* period;
    } cases[] = {
        {L"2012-02-01", L"2012.02.01-2012.02.29"},
        {L"2011-02-01 08:00:00", L"2011.02.01-2011.02.28"},
        {L"2000/02/01", L"2000.02.01-2000.02.29"},
        {L"1900-02-01", L"1900.02.01-1900.02.28"},
        {L"2012-10-01", L"2012.10.01-2012.10.31"},
        {L"1899-01-01", L"before"},
        {L"2012-13-01", L"before"},
        {L"2012-2-1", L"before"},
        {L"", L"before"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.startDate);
        RecordingContext recording;
        // A marker that no date can produce, so a refused date can be told from one that blanked
        // the period. The guard is a temporary and is gone at the end of the statement, before the
        // event.
        LockLobby()->account.periodText = L"before";
        UserSpecialInfo row = Member();
        row.STARTDATE = c.startDate;
        std::vector<UserSpecialInfo> rows{row};
        Event(6305, &rows);
        EXPECT_EQ(LockLobby()->account.periodText, c.period);
    }
}

TEST(LobbyAccountResults, FailedAnswersAreAskedAgainFiveTimesThenTheSessionEnds) {
    for (const bool player : {true, false}) {
        SCOPED_TRACE(player ? "with a player" : "without a player");
        RecordingContext recording;
        recording.windows.playerExists = player;
        LockLobby()->session.signedIn = 1;
        // Each of the first five failures sends one new account request. The sixth sends none and
        // ends the session, which is why the count is still 5 after it.
        for (int failure = 1; failure <= 5; ++failure) Event(6305, nullptr, -15004);
        EXPECT_EQ(recording.actions.Count("account"), 5u);
        EXPECT_TRUE(recording.windows.PlayerMessages().empty());
        Event(6305, nullptr, -15004);
        EXPECT_EQ(recording.actions.Count("account"), 5u);
        EXPECT_EQ(LockLobby()->session.logOffFlag, 1);
        if (player) {
            ASSERT_EQ(recording.windows.PlayerMessages().size(), 1u);
            // With a player open, the loss is told to the player alone, as a message without data.
            // The lobby shows no box and posts no shutdown. Without a player it does both itself.
            EXPECT_EQ(recording.windows.PlayerMessages()[0].code, protocol::COPYDATA_NET_LOST);
            EXPECT_TRUE(recording.windows.PlayerMessages()[0].bytes.empty());
            EXPECT_TRUE(recording.windows.Boxes().empty());
            EXPECT_TRUE(recording.windows.Posts().empty());
        } else {
            EXPECT_EQ(recording.windows.Boxes(), std::vector<std::wstring>{lobby::kAccountLostText});
            EXPECT_EQ(recording.windows.Posts(),
                      (std::vector<PostedMessage>{{true, lobby::UM_LOBBY_SHUTDOWN, 0, 0}}));
        }
    }
}

TEST(LobbyAccountResults, TheFailureCountStartsAgainOnlyAtTheSecondSuccess) {
    std::vector<UserSpecialInfo> rows{Member()};
    for (const int successes : {1, 2}) {
        SCOPED_TRACE(successes);
        RecordingContext recording;
        for (int failure = 0; failure < 5; ++failure) Event(6305, nullptr, -15004);
        // With two successes the expected count of 6 is the five requests from the loop above plus
        // one for the failure that follows.
        for (int success = 0; success < successes; ++success) Event(6305, &rows);
        Event(6305, nullptr, -15004);
        // After one success the count goes on to six and the session ends; after two it
        // starts again and the failure is asked again.
        EXPECT_EQ(recording.actions.Count("account"), successes == 2 ? 6u : 5u);
        EXPECT_EQ(LockLobby()->session.logOffFlag, successes == 2 ? 0 : 1);
    }
}

TEST(LobbyAccountResults, TheEndOfTheSessionEndsTheWaitAndNothingIsAskedAfter) {
    for (const bool exit : {true, false}) {
        SCOPED_TRACE(exit ? "exit" : "log off");
        RecordingContext recording;
        // The delay is twice the 30 seconds allowed below, so a handler that slept its full time
        // could not pass. Only a wait that was cut short can.
        recording.context.accountRetryDelayMs = 60000;
        std::thread handler([] { Event(6305, nullptr, -15004); });
        // The handler is in its wait once it counted the failure.
        while (LockLobby()->session.accountFailures == 0) std::this_thread::yield();
        const auto started = std::chrono::steady_clock::now();
        if (exit) {
            recording.context.waits.Close();
        } else {
            recording.context.waits.EndSession();
        }
        handler.join();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
        EXPECT_EQ(recording.actions.Count("account"), 0u);
    }
}

TEST(LobbyAccountResults, ALogOffBeforeTheWaitStillEndsItAndAsksNothing) {
    // The log off lands between the failure and the wait: the wait belongs to the session
    // that is over and ends at once.
    lobby::SessionWaits waits;
    // The session number is taken before the log off, as a handler would hold it. EndSession makes
    // that number stale, and Wait returns false for it without sleeping. A true result means that
    // the whole time passed in a live session.
    const unsigned session = waits.Session();
    waits.EndSession();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(waits.Wait(session, 60000));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    EXPECT_TRUE(waits.Wait(waits.Session(), 1));   // the next session's waits run their time
}

TEST(LobbyAccountResults, TheLinkListReplacesOnlyTheEntriesItNamesWithUsableAddresses) {
    RecordingContext recording;
    const lobby::WebAddresses defaults;
    // The first field picks the entry and the third is its address. Only rows 7 and 8 get through.
    // Rows 2 and 17 have good addresses but replace nothing, row 1 is neither http nor https, and
    // row 5 has a comma, which would split the player's list.
    std::vector<FourWStringRecord> rows = {
        {L"2", L"", L"https://two.example/", L"6"},
        {L"7", L"", L"https://seven.example/exp", L"6"},
        {L"8", L"", L"https://eight.example/help", L"6"},
        {L"17", L"", L"https://seventeen.example/", L"6"},
        {L"1", L"", L"ftp://home.example/", L"6"},
        {L"5", L"", L"https://recharge.example/a,b", L"6"},
    };
    Event(2593, &rows);
    auto lobby = LockLobby();
    for (int entry = 0; entry < lobby::WebAddresses::kCount; ++entry) {
        SCOPED_TRACE(entry);
        const std::wstring expected = entry == lobby::kWebExperience ? L"https://seven.example/exp"
                                      : entry == lobby::kWebMemberHelp ? L"https://eight.example/help"
                                                                       : defaults.Entry(entry);
        EXPECT_EQ(lobby->addresses.Entry(entry), expected);
    }
    const std::wstring list = lobby->addresses.PlayerListText();
    // Twelve commas separate thirteen addresses. A comma inside an address would shift every entry
    // after it.
    EXPECT_EQ(std::count(list.begin(), list.end(), L','), 12);
    EXPECT_EQ(list.substr(0, list.find(L',')), L"https://www.karvo.example/index.shtml");
}

TEST(LobbyWebAddresses, TheSiteComesFromTheSettingsOnlyWhenItIsAWebAddress) {
    TempFolder folder;
    const std::string path = (folder.Path() / "SystemConfg.ini").string();
    // A site with or without its closing slash gives one slash before the page name. A file
    // address, an address with a comma and a missing Address key all fall back to the built-in
    // site.
    const struct {
        const char* line;
        const wchar_t* home;
    } cases[] = {
        {"Address=https://karvo.local:8443/", L"https://karvo.local:8443/index.shtml"},
        {"Address=http://127.0.0.1:8080", L"http://127.0.0.1:8080/index.shtml"},
        {"Address=file:///etc/passwd", L"https://www.karvo.example/index.shtml"},
        {"Address=https://a.example/x,y", L"https://www.karvo.example/index.shtml"},
        {"Other=https://a.example", L"https://www.karvo.example/index.shtml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Opening the stream truncates the file, so each case sees only its own line.
        std::ofstream(path) << "[WebSite]\n" << c.line << "\n";
        const lobby::WebAddresses addresses(lobby::ReadWebSite(karvo::Utf8ToWide(path)));
        EXPECT_EQ(addresses.Entry(lobby::kWebHome), c.home);
        EXPECT_EQ(addresses.WithSecretKey(lobby::kWebHome, L"k1"), std::wstring(c.home) + L"?secretkey=k1");
    }
    // A key that holds a query's own characters adds no parameter to the page.
    const lobby::WebAddresses addresses(lobby::ReadWebSite(karvo::Utf8ToWide(path)));
    EXPECT_EQ(addresses.WithSecretKey(lobby::kWebHome, L"k&page=x#y"),
              addresses.Entry(lobby::kWebHome) + L"?secretkey=k%26page%3Dx%23y");
}

TEST(LobbyNoticeResults, AGoldMicrophoneNoticeIsOnlyTheMembersAndALostLinkEndsTheSession) {
    RecordingContext recording;
    LockLobby()->session.userId = L"u1";
    const std::wstring other = L"u2";
    const std::wstring own = L"u1";
    // A notice for another member and one without a name are both dropped. Only a match with the
    // session's user id asks for the account again and tells the main window.
    Event(3523, &other);
    Event(3523, nullptr);
    EXPECT_TRUE(recording.windows.Posts().empty());
    EXPECT_TRUE(recording.actions.Calls().empty());
    Event(3523, &own);
    EXPECT_EQ(recording.actions.Calls(), std::vector<std::string>{"account"});
    EXPECT_EQ(recording.windows.Posts(), (std::vector<PostedMessage>{{true, lobby::UM_LOBBY_GOLD_MIC, 0, 0}}));

    for (const bool player : {true, false}) {
        SCOPED_TRACE(player ? "with a player" : "without a player");
        // This context is made while the outer one still exists, and the checks read the inner
        // one: the newest context is the one that records.
        RecordingContext lost;
        lost.windows.playerExists = player;
        LockLobby()->session.signedIn = 1;
        // The same event with result 0 is no loss and leaves the session alone. Only the negative
        // code ends it.
        Event(10001, nullptr, 0);
        EXPECT_EQ(LockLobby()->session.logOffFlag, 0);
        Event(10001, nullptr, -10054);
        EXPECT_EQ(LockLobby()->session.logOffFlag, 1);
        EXPECT_EQ(lost.windows.PlayerMessages().size(), player ? 1u : 0u);
        EXPECT_EQ(lost.windows.Boxes().size(), player ? 0u : 1u);
        EXPECT_EQ(lost.windows.Posts().size(), player ? 0u : 1u);
    }

    RecordingContext elsewhere;
    LockLobby()->session.signedIn = 1;
    Event(3520, nullptr);
    // The order is part of the check: the log out request goes before the reset.
    EXPECT_EQ(elsewhere.actions.Calls(), (std::vector<std::string>{"log out", "reset"}));
    EXPECT_EQ(elsewhere.windows.Posts(), (std::vector<PostedMessage>{{true, lobby::UM_LOBBY_KICKED_OFF, 0, 0}}));
}

TEST(LobbyToneResults, ToneAndRightsAnswers) {
    RecordingContext recording;
    std::vector<UserToneInfo> tone{{"0", "1", "220", "5", "127.0.0.1"}};
    Event(6318, &tone);
    {
        auto lobby = LockLobby();
        EXPECT_EQ(lobby->tone.known, 1);
        EXPECT_EQ(lobby->tone.sex, 0);
        EXPECT_EQ(lobby->tone.level, 5);   // |6 - 1| mod 6
        EXPECT_EQ(lobby->tone.hertz, 220);
        EXPECT_EQ(lobby->tone.treble, 5);
    }
    std::vector<UserToneInfo> empty;
    Event(6318, &empty);
    EXPECT_EQ(LockLobby()->tone.known, 1);   // an empty answer is no news
    Event(6318, nullptr, -119);
    EXPECT_EQ(LockLobby()->tone.known, 0);
    // The empty answer posts 0 just as the failure does, although the stored tone stays known. The
    // post reports what the answer held, so the lobby data has to be read to learn whether a tone
    // is still kept.
    EXPECT_EQ(recording.windows.Posts(), (std::vector<PostedMessage>{{true, lobby::UM_LOBBY_TONE_STATE, 1, 0},
                                                                     {true, lobby::UM_LOBBY_TONE_STATE, 0, 0},
                                                                     {true, lobby::UM_LOBBY_TONE_STATE, 0, 0}}));

    recording.windows.playerExists = true;
    CUserRightList rights;
    rights.m_vod = 1;
    rights.m_vodCoins = 1;
    Event(6319, &rights);
    ASSERT_EQ(recording.windows.PlayerMessages().size(), 1u);
    const lobby::test::PlayerMessage flags = recording.windows.PlayerMessages()[0];
    EXPECT_EQ(flags.code, protocol::COPYDATA_STATE_FLAGS);
    // The length is given because the text holds zero bytes; without it the string would end after
    // its first byte. The two rights set above show up as the first and ninth of the sixteen
    // bytes.
    EXPECT_EQ(flags.bytes, std::string("\1\0\0\0\0\0\0\0\1\0\0\0\0\0\0\0", 16));
    // The first three failures each ask for the rights again. The fourth asks nothing and shows
    // the box, so no box may appear before it.
    for (int failure = 0; failure < 3; ++failure) Event(6319, nullptr, -15004);
    EXPECT_EQ(recording.actions.Count("rights"), 3u);
    EXPECT_TRUE(recording.windows.Boxes().empty());
    Event(6319, nullptr, -15004);
    EXPECT_EQ(recording.actions.Count("rights"), 3u);
    EXPECT_EQ(recording.windows.Boxes(), std::vector<std::wstring>{lobby::kRightsFailedText});
}

}  // namespace
