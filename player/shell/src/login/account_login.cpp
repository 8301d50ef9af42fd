// The account page's login and ticket requests: GETs whose answers are short plain texts.
#include "player/account_login.h"

#include <cwctype>
#include <vector>

#include "karvo/text_codec.h"
#include "karvo/url_text.h"
#include "kvwin/queue.h"
#include "player/player_utilities.h"
#include "player/system_config.h"
#include "uikit/ui_numbers.h"

namespace player {

namespace {

// Buffer sizes in wide characters, terminator included: HttpGetText cuts a longer answer, here to
// 61999 characters.
constexpr std::size_t kLoginAnswerChars = 62000;
constexpr std::size_t kOtherAnswerChars = 32000;
constexpr int kAnswerWrongPassword = -1;
constexpr int kAnswerCheckSpending = -2;
// TLS and the name lookup want more than the small stack of request threads.
constexpr std::size_t kLoginStackBytes = 1024 * 1024;

// Percent-encoding works on the UTF-8 bytes; the result is widened again to join the wide address.
std::wstring Encoded(const std::wstring& value) { return karvo::Utf8ToWide(karvo::PercentEncode(karvo::WideToUtf8(value))); }

// The page's answer into answer, empty for a failed request or an error page; false for a
// page under maintenance, which is no answer of the account service either but ends what
// was asked.
bool Answered(const std::wstring& address, std::size_t capacity, const std::atomic<bool>* cancel,
              std::wstring& answer) {
    std::vector<wchar_t> buffer(capacity);
    const int read = HttpGetText(address, buffer.data(), buffer.size(), cancel);
    // Only a fully read page counts; whatever else the buffer may hold, such as the maintenance
    // page, is discarded.
    answer = read == kHttpTextRead ? std::wstring(buffer.data()) : std::wstring();
    return read != kHttpTextMaintenance;
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

}  // namespace

// Empty when no server is configured, which the requests below take as a reason not to go to the
// network. Trailing slashes are removed before the page path is appended.
std::wstring AccountPageAddress() {
    std::wstring server;
    ReadIniString(L"Account", server, SystemConfigFilePath(), L"strAccountServer");
    if (server.empty()) return {};
    while (!server.empty() && server.back() == L'/') server.pop_back();
    return server + kAccountPagePath;
}

// Starts from a failed result and changes it as answers come in. An answer longer than two
// characters is a ticket and signs the user in; shorter ones are read as codes, which is why "-1"
// and "-2" cannot pass for tickets. An early return keeps the failure text unless a branch has
// replaced it.
AccountLoginResult AccountLogin(const std::wstring& page, const std::wstring& user, const std::wstring& password,
                                const std::atomic<bool>* cancel) {
    AccountLoginResult login;
    login.uid = user;
    login.user = user;
    login.password = password;
    login.message = kLoginFailedText;
    if (page.empty()) return login;

    std::wstring answer;
    if (!Answered(page + L"?method=0&uid=" + Encoded(user) + L"&password=" + Encoded(password), kLoginAnswerChars,
                  cancel, answer))
        return login;
    // Stored before the answer is judged, so a short code ends up in the ticket field as well.
    login.ticket = answer;
    if (answer.size() > 2) {
        login.result = 1;
        login.signedIn = 1;
        login.keepCredentials = true;
        login.message.clear();
        return login;
    }
    // A failed or cancelled request gives an empty answer and must stop here, before it is read as
    // a number.
    if (answer.empty()) return login;
    const int code = uikit::ReadDecimal(answer);
    if (code == kAnswerWrongPassword) {
        login.message = kWrongPasswordText;
        return login;
    }
    if (code == kAnswerCheckSpending) {
        // Set before the second request, so the credentials are kept even if that one meets
        // maintenance or the spending limit.
        login.keepCredentials = true;
        std::wstring spending;
        if (!Answered(page + L"?method=9&uid=" + Encoded(user), kOtherAnswerChars, cancel, spending)) return login;
        std::vector<std::wstring> parts;
        SplitCommaList(spending, parts);
        // "0,50" splits into two parts with a leading "0" and reports the spending limit; "1,50"
        // does not.
        if (parts.size() == 2 && parts[0] == L"0") {
            login.message = kSpendingLimitText;
            return login;
        }
    }
    // Short answers accepted here give result 1 without setting signedIn, unlike a ticket.
    login.result = 1;
    login.message.clear();
    return login;
}

// Carries a finished login into the record. signedIn is only raised, never cleared, and the kept
// user and password change only when the result says so; ticket and uid are replaced every time.
void ApplyAccountLogin(const AccountLoginResult& result, HttpAccountRecord& record, std::wstring& keptUser,
                       std::wstring& keptPassword) {
    record.ticket = result.ticket;
    if (result.signedIn) record.signedIn = 1;
    if (result.keepCredentials) {
        keptUser = result.user;
        keptPassword = result.password;
    }
    record.uid = result.uid;
}

int CheckAccountTicket(const std::wstring& page, HttpAccountRecord& record) {
    if (page.empty()) return 0;
    std::wstring answer;
    // The return value is not needed: maintenance and failed requests leave the answer empty,
    // which the comparison below rejects.
    Answered(page + L"?method=4&uid=" + Encoded(record.uid) + L"&ticket=" + Encoded(record.ticket) + L"&FirstTime=" +
                 std::to_wstring(record.firstTime),
             kOtherAnswerChars, nullptr, answer);
    if (answer != L"1") return 0;
    // The first accepted ticket is confirmed once; clearing firstTime keeps later checks from
    // confirming again, whatever the confirmation returned.
    if (record.firstTime == 1) {
        ConfirmFirstTicket(page, record);
        record.firstTime = 0;
    }
    return 1;
}

int ConfirmFirstTicket(const std::wstring& page, const HttpAccountRecord& record) {
    if (page.empty()) return 0;
    std::wstring answer;
    Answered(page + L"?method=5&uid=" + Encoded(record.uid) + L"&ticket=" + Encoded(record.ticket), kOtherAnswerChars,
             nullptr, answer);
    answer = Lower(answer);
    // Both "0" and "-2" count as confirmed; other answers, the empty one of a failed request
    // included, give 0.
    return answer == L"0" || answer == L"-2" ? 1 : 0;
}

// Runs AccountLogin on its own thread. The thread holds its own reference to the shared state and
// copies of the texts, never the job itself. The result is stored before UM_LOGIN_RESULT is
// posted, so the window can call TakeResult as soon as the message arrives.
AccountLoginJob::AccountLoginJob(HWND window, std::wstring page, std::wstring user, std::wstring password)
    : m_shared(std::make_shared<Shared>()) {
    std::shared_ptr<Shared> shared = m_shared;
    m_thread.Start(
        [shared, window, page = std::move(page), user = std::move(user), password = std::move(password)] {
            AccountLoginResult result = AccountLogin(page, user, password, &shared->cancel);
            // Read out first, because the result is moved away below.
            const WPARAM outcome = static_cast<WPARAM>(result.result);
            {
                std::lock_guard<std::mutex> guard(shared->lock);
                shared->result = std::move(result);
            }
            // A cancelled job posts nothing, as its window may no longer want the answer.
            if (!shared->cancel.load()) ::PostMessage(window, UM_LOGIN_RESULT, outcome, 0);
        },
        kLoginStackBytes);
}

AccountLoginJob::~AccountLoginJob() {
    // The flag comes before the join: the running transfer polls it and stops early, which
    // shortens the wait.
    m_shared->cancel.store(true);
    // The thread may be showing the maintenance box through this thread meanwhile.
    if (m_thread.Started()) kvwin::JoinServingSends(m_thread);
}

bool AccountLoginJob::Started() const { return m_thread.Started(); }

std::optional<AccountLoginResult> AccountLoginJob::TakeResult() {
    std::lock_guard<std::mutex> guard(m_shared->lock);
    std::optional<AccountLoginResult> result = std::move(m_shared->result);
    // A moved-from optional still counts as holding a value; the reset makes a second call return
    // nothing.
    m_shared->result.reset();
    return result;
}

}  // namespace player
