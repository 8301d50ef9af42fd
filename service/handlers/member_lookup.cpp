/*
 * Turns a request's session, or its user id and account, into a member through the account store,
 * and writes balances as text.
 */
#include "handlers/member_lookup.h"

namespace karvo::service {

std::optional<int64_t> SessionMember(ServiceContext& context, const RequestFields& fields) {
    return context.accounts.SessionMember(fields.Text("SESSIONID"));
}

std::optional<int64_t> NamedMember(ServiceContext& context, const RequestFields& fields) {
    return context.accounts.SignedInMember(fields.Text("USERID"), fields.Text("EMAIL"));
}

std::string BalanceText(int64_t cents) {
    // The digits below need a rest between 0 and 99.
    if (cents < 0) cents = 0;
    std::string text = std::to_string(cents / 100);
    const int64_t rest = cents % 100;
    if (rest == 0) return text;
    text += '.';
    text += static_cast<char>('0' + rest / 10);
    if (rest % 10 != 0) text += static_cast<char>('0' + rest % 10);
    return text;
}

}  // namespace karvo::service
