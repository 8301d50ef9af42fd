// The player's own account login against an HTTP stand-in of the account page on loopback.
#include "player/account_login.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>

#include "karvo/text_codec.h"
#include "kvwin/styles.h"
#include "support/http_stand_in.h"
#include "support/kvwin_test_support.h"
#include "uikit/message_box.h"

namespace {

using testing_support::HttpAnswer;
using testing_support::HttpRequestSeen;
using testing_support::HttpStandIn;
using testing_support::QueryValue;

// Texts passed to RecordBox. The list is cleared before each case, so its size counts the boxes of
// one login.
std::vector<std::wstring> g_boxes;
void RecordBox(const std::wstring& text) { g_boxes.push_back(text); }

std::wstring PageOf(const HttpStandIn& server) { return karvo::Utf8ToWide(server.Url("/KarvoBar1.5/Default.aspx")); }

// The method values in order of arrival, so one comparison shows which requests were made, in what
// order, and that there were no others.
std::vector<std::string> Methods(const HttpStandIn& server) {
    std::vector<std::string> methods;
    for (const HttpRequestSeen& request : server.Requests()) methods.push_back(QueryValue(request.query, "method"));
    return methods;
}

TEST(AccountLogin, ThePagesAnswersDecideTheLogin) {
    struct Case {
        const char* what;
        HttpAnswer login;
        HttpAnswer spending;
        int result;
        std::wstring message;
        int signedIn;
        bool keepsCredentials;
        std::vector<std::string> methods;
    };
    // Longer than the three characters that are enough for a ticket, yet its case expects a failed
    // login. It is also the one answer that raises a message box.
    const std::string maintenance = "<!--Karvona System Maintainance-->ticket-looking text";
    // The answer "-2" leads to a second request, method 9, whose number before the comma decides:
    // "0,5" refuses and "3,5" lets the user in. Without a comma even "0" lets the user in. Only a
    // ticket sets signedIn, so result 1 alone does not mean signed in, and a login refused at the
    // spending limit still keeps its credentials.
    const Case cases[] = {
        {"a ticket", HttpAnswer::Ok("T-123"), {}, 1, L"", 1, true, {"0"}},
        {"three characters are a ticket", HttpAnswer::Ok("abc"), {}, 1, L"", 1, true, {"0"}},
        {"the wrong password", HttpAnswer::Ok("-1"), {}, 0, player::kWrongPasswordText, 0, false, {"0"}},
        {"spending at its limit", HttpAnswer::Ok("-2"), HttpAnswer::Ok("0,5"), 0, player::kSpendingLimitText, 0, true,
         {"0", "9"}},
        {"spending left", HttpAnswer::Ok("-2"), HttpAnswer::Ok("3,5"), 1, L"", 0, true, {"0", "9"}},
        {"a spending answer without a comma", HttpAnswer::Ok("-2"), HttpAnswer::Ok("0"), 1, L"", 0, true, {"0", "9"}},
        {"another code", HttpAnswer::Ok("0"), {}, 1, L"", 0, false, {"0"}},
        {"an empty answer", HttpAnswer::Ok(""), {}, 0, player::kLoginFailedText, 0, false, {"0"}},
        {"an error page", HttpAnswer::Status(500, "Server Error in '/' Application"), {}, 0, player::kLoginFailedText, 0,
         false, {"0"}},
        {"the page under maintenance", HttpAnswer::Ok(maintenance), {}, 0, player::kLoginFailedText, 0, false, {"0"}},
    };
    uikit::SetKitMessageBox(&RecordBox);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpStandIn page;
        // Requests other than method 9 get the login answer, so an unexpected method would show up
        // in the method list and not as a missing answer.
        page.Serve([&](const HttpRequestSeen& request) {
            return QueryValue(request.query, "method") == "9" ? c.spending : c.login;
        });
        g_boxes.clear();
        const player::AccountLoginResult login = player::AccountLogin(PageOf(page), L"member7", L"secret");
        EXPECT_EQ(login.result, c.result);
        EXPECT_EQ(login.message, c.message);
        EXPECT_EQ(login.signedIn, c.signedIn);
        EXPECT_EQ(login.keepCredentials, c.keepsCredentials);
        // The name typed comes back whatever the page answered, also for a failed login.
        EXPECT_EQ(login.uid, L"member7");
        EXPECT_EQ(Methods(page), c.methods);
        HttpAccountRecord record;
        std::wstring user;
        std::wstring password;
        // The record takes signedIn and uid in every case, while user and password end up filled
        // only where the login keeps its credentials.
        ApplyAccountLogin(login, record, user, password);
        EXPECT_EQ(record.signedIn, c.signedIn);
        EXPECT_EQ(record.uid, L"member7");
        EXPECT_EQ(user, c.keepsCredentials ? L"member7" : L"");
        EXPECT_EQ(password, c.keepsCredentials ? L"secret" : L"");
        EXPECT_EQ(g_boxes.size(), c.login.body == maintenance ? 1u : 0u);
    }
    // The hook outlives this test, so it is taken out again; boxes of later tests would otherwise
    // still go to RecordBox.
    uikit::SetKitMessageBox(nullptr);
}

TEST(AccountLogin, FailsWithoutAPageOrAServer) {
    EXPECT_EQ(player::AccountLogin(L"", L"member7", L"secret").message, player::kLoginFailedText);
    std::wstring closed;
    {
        HttpStandIn gone;
        closed = PageOf(gone);
    }
    const player::AccountLoginResult login = player::AccountLogin(closed, L"member7", L"secret");
    EXPECT_EQ(login.result, 0);
    EXPECT_EQ(login.message, player::kLoginFailedText);
}

// Typed values are values: neither '&' nor '#' adds to or cuts the query, and text outside
// ASCII arrives as its UTF-8.
TEST(AccountLogin, TypedTextReachesThePageAsOneValueEach) {
    HttpStandIn page;
    // With "-2" the login goes on to its spending request, so one call shows the encoding in both
    // queries.
    page.Serve([](const HttpRequestSeen&) { return HttpAnswer::Ok("-2"); });
    player::AccountLogin(PageOf(page), L"张三&method=4", L"p&w#中 =%");
    const std::vector<HttpRequestSeen> requests = page.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(QueryValue(requests[0].query, "method"), "0");
    EXPECT_EQ(QueryValue(requests[0].query, "uid"), "张三&method=4");
    EXPECT_EQ(QueryValue(requests[0].query, "password"), "p&w#中 =%");
    // A raw '#' would begin the fragment and cut the rest of the query off.
    EXPECT_EQ(requests[0].query.find('#'), std::string::npos);
    // Three values need exactly two separators; a third '&' would mean that one from the typed
    // text got through unencoded.
    EXPECT_EQ(std::count(requests[0].query.begin(), requests[0].query.end(), '&'), 2);
    EXPECT_EQ(QueryValue(requests[1].query, "method"), "9");
    EXPECT_EQ(QueryValue(requests[1].query, "uid"), "张三&method=4");
    // The password goes with the login request only; the spending request names just the user.
    EXPECT_EQ(requests[1].query.find("password"), std::string::npos);
}

TEST(AccountLogin, TheFirstConfirmedTicketIsConfirmedOnce) {
    HttpStandIn page;
    // The handler captures this by reference, so assigning it further down changes the answer to
    // later ticket checks.
    std::string ticketAnswer = "1";
    page.Serve([&](const HttpRequestSeen& request) {
        return HttpAnswer::Ok(QueryValue(request.query, "method") == "4" ? ticketAnswer : "-2");
    });
    HttpAccountRecord record;
    record.uid = L"member7";
    record.ticket = L"T&1";
    // While firstTime is set, a ticket answered with "1" is followed by a confirming request,
    // method 5. That clears firstTime, so the second check sends method 4 alone and the sequence
    // is 4, 5, 4.
    EXPECT_EQ(player::CheckAccountTicket(PageOf(page), record), 1);
    EXPECT_EQ(record.firstTime, 0);
    EXPECT_EQ(player::CheckAccountTicket(PageOf(page), record), 1);
    EXPECT_EQ(Methods(page), (std::vector<std::string>{"4", "5", "4"}));
    const std::vector<HttpRequestSeen> requests = page.Requests();
    EXPECT_EQ(QueryValue(requests[0].query, "FirstTime"), "1");
    EXPECT_EQ(QueryValue(requests[0].query, "ticket"), "T&1");
    EXPECT_EQ(QueryValue(requests[2].query, "FirstTime"), "0");

    // The answer has to be exactly "1"; a trailing blank is enough to refuse the ticket.
    ticketAnswer = "1 ";
    EXPECT_EQ(player::CheckAccountTicket(PageOf(page), record), 0);

    struct Case {
        const char* answer;
        int confirmed;
    };
    // Here "1" means not confirmed, the reverse of the ticket check, while "0" and "-2" both count
    // as confirmed. An empty answer does not.
    for (const Case& c : {Case{"0", 1}, Case{"-2", 1}, Case{"1", 0}, Case{"", 0}}) {
        SCOPED_TRACE(c.answer);
        HttpStandIn confirm;
        confirm.Serve([&](const HttpRequestSeen&) { return HttpAnswer::Ok(c.answer); });
        EXPECT_EQ(player::ConfirmFirstTicket(PageOf(confirm), record), c.confirmed);
    }
}

// The login's thread leaves its result and wakes the window; a login given up (its dialog
// goes) ends its request at once.
TEST(AccountLoginJob, HandsItsResultToTheWindowAndEndsWhenGivenUp) {
    HttpStandIn page;
    page.Serve([](const HttpRequestSeen&) { return HttpAnswer::Ok("T-9"); });
    kvwin::test::RecordingWnd window;
    ASSERT_TRUE(window.CreateEx(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr));
    window.LogOnly({player::UM_LOGIN_RESULT});
    // Creating the window may have logged messages before the filter was set; they would take the
    // place of Log()[0].
    window.Log().clear();
    {
        player::AccountLoginJob job(window.GetSafeHwnd(), PageOf(page), L"member7", L"secret");
        // The message arrives only while this thread pumps, so waiting without pumping would never
        // see it.
        ASSERT_TRUE(kvwin::test::PumpUntil([&] { return !window.Log().empty(); }, 10000));
        EXPECT_EQ(window.Log()[0].wParam, 1u);
        const std::optional<player::AccountLoginResult> result = job.TakeResult();
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->ticket, L"T-9");
        // The result is handed out once; a second call finds nothing.
        EXPECT_FALSE(job.TakeResult().has_value());
    }

    HttpStandIn silent;
    silent.Serve([](const HttpRequestSeen&) {
        HttpAnswer answer;
        answer.action = HttpAnswer::Action::Hang;
        return answer;
    });
    auto job = std::make_unique<player::AccountLoginJob>(window.GetSafeHwnd(), PageOf(silent), L"member7", L"secret");
    // The request must have reached the page first. Without this wait the job could be dropped
    // before it sent anything, and ending a request would go untested.
    ASSERT_TRUE(silent.WaitForRequests(1));
    // Dropping the job on another thread keeps a destructor that waits from blocking the test, so
    // the limit below can report it.
    std::future<void> gone = std::async(std::launch::async, [&] { job.reset(); });
    EXPECT_EQ(gone.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the request was not given up";
    // Ends the hanging answer. The future of std::async waits in its destructor, so a reset still
    // stuck on the request would otherwise hold up the end of the test.
    silent.Stop();
}

}  // namespace
