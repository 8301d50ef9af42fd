// The handlers of the member's account: the account figures with their retries, the
// privacy flags, the refresh notices, a saved profile and the web address list.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "handler_support.h"
#include "karvonet/account_records.h"
#include "karvonet/chat_records.h"
#include "karvonet/parse_packet.h"
#include "lobby/account_dates.h"
#include "lobby/getter_classes.h"
#include "lobby/lobby_messages.h"
#include "lobby/lobby_state.h"
#include "lobby/net_results.h"
#include "lobby/posted_texts.h"
#include "lobby/text_numbers.h"

namespace lobby {

using detail::Context;

namespace {

std::wstring Decimal(int value) { return std::to_wstring(value); }

// Copies one answer row over the account; the caller holds the lobby's lock. The texts of sex,
// birthday, marriage, place, constellation and blood are set alone, so the visibility flags
// OnNetKoipInfo stored for them outlive a new account answer.
void FillAccount(LobbyAccount& account, const UserSpecialInfo& row) {
    account.email = row.EMAIL;
    account.headImageAddress = row.HEADIMGURL;
    account.signature = row.HEART;
    account.goldMic = row.GOLDMIC;
    account.balance = row.ISCURRENCY;
    account.level = WideToInt(row.LEVEL);
    account.experience = WideToInt(row.EXPER);
    account.percent = std::clamp(row.IPERCENT, 0, 100);
    account.songsLeft = row.LEFTSINGC;
    account.recordingsLeft = row.LEFTUPLOADC;
    account.voteCount = row.VOTECOUNT;
    account.uploadedVideoCount = row.UPLOADVIDEOCOUNT;
    // The free counts start from the same figures as songsLeft and recordingsLeft.
    // LowerShownFigures lowers just the free ones between answers, and the next answer overwrites
    // them with the service's count.
    account.freeSongsLeft = row.LEFTSINGC;
    account.freeRecordingsLeft = row.LEFTUPLOADC;
    // A start date that cannot be read gives no period, and the one already stored stays. The
    // start 2024-02-10 gives the text 2024.02.10-2024.03.09, 29 days with both ends counted.
    if (std::optional<MembershipPeriod> period = PeriodOfStartDate(row.STARTDATE)) {
        account.periodStart = period->start;
        account.periodText = std::move(period->text);
    }
    account.reviewCount = row.REVIEWSC;
    account.payType = row.PAYTYPE;
    account.dueDate = row.DUEDATE;
    account.secretKey = row.SECRETKEY;
    account.nickname = {row.NICKNAME, 1};
    account.sex.text = Decimal(row.SEX);
    account.birthday.text = row.BIRTHDAY;
    account.marriage.text = Decimal(row.MARRIAGE);
    account.place.text = row.JOBPROVINCE + L"-" + row.JOBCITY + L"-" + row.JOBAREA;
    account.constellation.text = row.CONSTELLATION;
    account.blood.text = row.BLOOD;
}

// The player's record of an account just filled from an answer.
karvo::copydata::AccountStateRecord StateRecordOf(const LobbyAccount& account) {
    karvo::copydata::AccountStateRecord record{};
    record.goldMic = account.goldMic;
    record.level = account.level;
    record.songsLeft = account.songsLeft;
    record.recordingsLeft = account.recordingsLeft;
    record.freeSongsLeft = account.freeSongsLeft;
    record.freeRecordingsLeft = account.freeRecordingsLeft;
    record.voteCount = account.voteCount;
    record.uploadedVideoCount = account.uploadedVideoCount;
    karvo::copydata::PutTextField(record.balance, std::size(record.balance), account.balance);
    return record;
}

// Counts a failed answer and either asks again after a wait or ends in the lost-account path.
// Failures 1 to 5 each wait and ask; the sixth gives up. The wait blocks the calling thread, so
// the lobby's lock is released before it, and the windows are called without the lock too.
void AccountAnswerFailed(LobbyNetContext& context) {
    const unsigned session = context.waits.Session();
    int failures;
    {
        LockedLobby lobby = LockLobby();
        // Breaks a run of successes: after failure, success, failure, success the count is 2 and
        // not 0, because it is cleared only by two successes with no failure between them.
        lobby->session.accountToggle = 0;
        failures = ++lobby->session.accountFailures;
    }
    if (failures <= kAccountRetries) {
        // A log off or the exit ends the wait, and the session that is over asks nothing.
        if (context.waits.Wait(session, context.accountRetryDelayMs)) context.net->AskAccount();
        return;
    }
    {
        LockedLobby lobby = LockLobby();
        lobby->session.logOffFlag = 1;
    }
    if (context.windows->PlayerWindowExists()) {
        detail::SendNetLost(*context.windows);
        return;
    }
    context.windows->ShowBox(kAccountLostText);
    // Read only after the modal box is closed, since the session can change while it is open. When
    // nobody is signed in any more, no shutdown message is posted.
    bool signedIn;
    {
        LockedLobby lobby = LockLobby();
        signedIn = lobby->session.signedIn != 0;
    }
    if (signedIn && context.windows->MainWindowExists()) context.windows->PostToMain(UM_LOBBY_SHUTDOWN, 0, 0);
}

}  // namespace

int OnNetUserSpecialInfo(const void* data, int, int result) {
    LobbyNetContext* context = Context();
    if (context == nullptr) return 0;
    const auto* rows = static_cast<const std::vector<UserSpecialInfo>*>(data);
    if (result != 0 || rows == nullptr || rows->empty()) {
        AccountAnswerFailed(*context);
        return 0;
    }
    std::wstring signature;
    {
        LockedLobby lobby = LockLobby();
        LobbySession& session = lobby->session;
        // The service answers every request twice (its cache, then the server), so the
        // count starts again only at the second success in a row.
        if (session.accountToggle == 1) session.accountFailures = 0;
        session.accountToggle = session.accountToggle == 0 ? 1 : 0;
        karvo::copydata::AccountStateRecord record{};
        // With several rows the last one stands, in the account and in the record alike. Both are
        // written under one lock, so a reader under the lock never sees a new account beside an
        // old record.
        for (const UserSpecialInfo& row : *rows) {
            FillAccount(lobby->account, row);
            record = StateRecordOf(lobby->account);
        }
        lobby->stateRecord = record;
        signature = lobby->account.signature;
    }
    if (context->windows->MainWindowExists()) {
        const WPARAM token = DepositPostedText(std::move(signature));
        if (!context->windows->PostToMain(UM_LOBBY_SIGNATURE, token, 0)) WithdrawPostedText(token);
        context->windows->PostToMain(UM_LOBBY_USER_DATA, 0, 0);
    }
    return 0;
}

int OnNetKoipInfo(const void* data, int, int result) {
    LobbyNetContext* context = Context();
    if (context == nullptr) return 0;
    auto* records = static_cast<ICParsePacket*>(const_cast<void*>(data));
    if (result != 0 || records == nullptr) {
        // Asked again a few times only: a service that keeps failing is not asked forever.
        bool again;
        {
            LockedLobby lobby = LockLobby();
            // The order matters: while nobody is signed in the count is left alone. Signed in, the
            // old values 0, 1 and 2 ask again and 3 does not, which makes three repeats until a
            // success sets the count back to 0.
            again = lobby->session.signedIn != 0 && lobby->session.privacyRetries++ < kRightsRetries;
        }
        if (again) context->net->AskPrivacyFlags();
        return 0;
    }
    const int row = records->GetRowCount();
    auto flag = [&](const char* name) {
        // Zeroed for each name, so a value the record does not fill reads as empty and becomes 2,
        // while "0" stays 0.
        char value[200] = {};
        records->GetValue(name, value, sizeof value, static_cast<unsigned>(row));
        return value[0] != 0 ? NarrowToInt(value) : 2;
    };
    const int sex = flag("IS_SEX");
    const int birthday = flag("IS_BIRTHDAY");
    const int marriage = flag("IS_MARRY");
    const int place = flag("IS_PROVINCE");
    const int constellation = flag("IS_CONSTELLATION");
    const int blood = flag("IS_BLOOD");
    {
        LockedLobby lobby = LockLobby();
        LobbyAccount& account = lobby->account;
        account.sex.visibility = sex;
        account.birthday.visibility = birthday;
        account.marriage.visibility = marriage;
        account.place.visibility = place;
        account.constellation.visibility = constellation;
        account.blood.visibility = blood;
        account.nickname.visibility = 1;
        lobby->session.privacyRetries = 0;
    }
    context->windows->PostToMain(UM_LOBBY_USER_DATA, 0, 0);
    return 0;
}

int OnNetUserRefresh(const void*, int, int result) {
    LobbyNetContext* context = Context();
    if (context != nullptr && result == 0) context->windows->PostToMain(UM_LOBBY_USER_DATA, 0, 0);
    return 0;
}

int OnNetRefreshSpecialInfo(const void*, int, int result) {
    LobbyNetContext* context = Context();
    if (context != nullptr && result == 0) context->net->AskAccount();
    return 0;
}

// Stores the signature and nickname the lobby holds, not anything from the answer, then asks for
// the account so that the service's values replace them. The texts are copied under the lock, and
// the requests are made after it is released.
int OnNetPersonalInfoSaved(const void*, int, int result) {
    LobbyNetContext* context = Context();
    if (context == nullptr || result != 0) return 0;
    std::wstring signature;
    std::wstring nickname;
    {
        LockedLobby lobby = LockLobby();
        signature = lobby->account.signature;
        nickname = lobby->account.nickname.text;
    }
    LocalUserInfo texts(std::move(signature), std::move(nickname));
    context->net->StoreLocalSignature(texts);
    context->net->AskAccount();
    return 0;
}

// Takes number and address from each row; Take leaves the entries as they were for an unknown
// number or an unusable address, so one bad row does not stop the rest. Of two good rows for one
// number the later stands.
int OnNetLinkAddresses(const void* data, int, int result) {
    if (result != 0 || data == nullptr) return 0;
    const auto& rows = *static_cast<const std::vector<FourWStringRecord>*>(data);
    LockedLobby lobby = LockLobby();
    for (const FourWStringRecord& row : rows) lobby->addresses.Take(row.text1, row.text3);
    return 0;
}

}  // namespace lobby
