// The player's own account login against the account service's web page, which answers
// plain text: the login on a thread of its own, and the ticket checks after it. Every value
// goes into the address percent-encoded as UTF-8, so a password is one value whatever it
// holds, and no address that carries it is written anywhere.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "karvo/worker_thread.h"
#include "kvwin/types.h"

// The last login of the process (CKarvonaPlayerApp::m_httpAccount); window thread only.
struct HttpAccountRecord {
    std::wstring uid;      // the user name of the last login
    std::wstring ticket;   // the page's answer to it
    int firstTime = 1;     // cleared after the first confirmed ticket
    int signedIn = 0;      // 1 after a login the page answered with a ticket
};

namespace player {

// The login dialog's message with the login's result (wParam 1 signed in, 0 not); the
// result itself waits in the login's job (AccountLoginJob::TakeResult).
inline constexpr UINT UM_LOGIN_RESULT = 9983;

inline constexpr const wchar_t* kAccountPagePath = L"/KarvoBar1.5/Default.aspx";
inline constexpr const wchar_t* kLoginFailedText = L"登录失败，请检查网络后再试";
inline constexpr const wchar_t* kWrongPasswordText = L"密码错误！请确认后再试";
inline constexpr const wchar_t* kSpendingLimitText = L"您的消费额已到上限，请充值后使用！";

// The account page: strAccountServer of [Account] in the program folder's
// Data/SystemConfg.ini (an http or https address) followed by the page's path; empty when
// the setting is empty.
std::wstring AccountPageAddress();

// What one login found; the window thread applies it (ApplyAccountLogin).
struct AccountLoginResult {
    int result = 0;                // 1 signed in
    std::wstring message;          // why not; empty when signed in
    std::wstring uid;
    std::wstring ticket;           // the page's answer
    int signedIn = 0;              // the answer was a ticket
    bool keepCredentials = false;  // the application keeps the user name and password
    std::wstring user;
    std::wstring password;
};

// Asks the page (method 0, then method 9 for a consumption answer) and reads its answer.
// An empty page address, a failed request, an error page or a page under maintenance is a
// failed login. The cancel flag ends a running request.
AccountLoginResult AccountLogin(const std::wstring& page, const std::wstring& user, const std::wstring& password,
                                const std::atomic<bool>* cancel = nullptr);

// The record and the application's kept login after a login; window thread.
void ApplyAccountLogin(const AccountLoginResult& result, HttpAccountRecord& record, std::wstring& keptUser,
                       std::wstring& keptPassword);

// Method 4: 1 when the page answers exactly "1". The first confirmed ticket of the record
// is then confirmed once more with method 5 and the record's first-time flag cleared.
int CheckAccountTicket(const std::wstring& page, HttpAccountRecord& record);
// Method 5: 1 when the page answers "0" or "-2".
int ConfirmFirstTicket(const std::wstring& page, const HttpAccountRecord& record);

// One login on a thread of its own. The thread touches only its own copies and the result
// it leaves here, and posts UM_LOGIN_RESULT to the window when done; a job that goes
// first cancels the request and waits for the thread.
class AccountLoginJob {
public:
    AccountLoginJob(HWND window, std::wstring page, std::wstring user, std::wstring password);
    ~AccountLoginJob();
    AccountLoginJob(const AccountLoginJob&) = delete;
    AccountLoginJob& operator=(const AccountLoginJob&) = delete;

    bool Started() const;
    // The result once UM_LOGIN_RESULT came; none before, and none a second time.
    std::optional<AccountLoginResult> TakeResult();

private:
    struct Shared {
        std::atomic<bool> cancel{false};
        std::mutex lock;
        std::optional<AccountLoginResult> result;   // guarded by lock
    };
    std::shared_ptr<Shared> m_shared;
    karvo::WorkerThread m_thread;
};

}  // namespace player
