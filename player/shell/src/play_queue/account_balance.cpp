// The player's copy of the account after a saved recording's charge.
#include <cwchar>
#include <iterator>
#include <limits>

#include "player/song_road.h"

namespace player {

namespace {

// Turns the account's balance text into whole hundredths, takes one recording's charge off and
// writes the text back. ChargeRecordingToAccount leads: it uses up a free recording first, and
// only when none is left does the balance go through reading, subtraction and formatting. Integers
// are used throughout, so no cent is lost to rounding. A balance that cannot be read leaves the
// account as it was.
constexpr std::int64_t kHundredthsPerUnit = 100;
constexpr std::int64_t kRecordingCharge = 100;   // 1.00

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

// Takes an optional minus, at least one digit and, after a point, one or two digits. Empty text,
// spaces, a bare point or a third decimal give nullopt. "-12.5" gives -1250.
std::optional<std::int64_t> ReadBalanceHundredths(std::wstring_view text) {
    size_t at = 0;
    const bool negative = !text.empty() && text[0] == L'-';
    if (negative) ++at;
    std::int64_t units = 0;
    const size_t unitsStart = at;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
        // Far past any balance; refused before it could overflow.
        if (units > std::numeric_limits<std::int64_t>::max() / 1000) return std::nullopt;
        units = units * 10 + (text[at] - L'0');
    }
    if (at == unitsStart) return std::nullopt;
    std::int64_t hundredths = 0;
    if (at < text.size() && text[at] == L'.') {
        ++at;
        const size_t fractionStart = at;
        for (; at < text.size() && IsDigit(text[at]) && at - fractionStart < 2; ++at)
            hundredths = hundredths * 10 + (text[at] - L'0');
        if (at == fractionStart) return std::nullopt;
        // A single decimal digit counts tenths: "3.5" has read 5 here, which becomes 50
        // hundredths.
        if (at - fractionStart == 1) hundredths *= 10;
    }
    if (at != text.size()) return std::nullopt;
    const std::int64_t value = units * kHundredthsPerUnit + hundredths;
    return negative ? -value : value;
}

std::wstring BalanceText(std::int64_t hundredths) {
    // The sign is printed apart from the number because amounts under one unit would lose it in
    // the division: -50 gives "-0.50".
    const bool negative = hundredths < 0;
    // Balances are far from the ends of the range; the magnitude is taken without overflow.
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(hundredths) : static_cast<unsigned long long>(hundredths);
    wchar_t text[32];
    std::swprintf(text, std::size(text), L"%s%llu.%02llu", negative ? L"-" : L"", magnitude / kHundredthsPerUnit,
                  magnitude % kHundredthsPerUnit);
    return text;
}

void ChargeRecordingToAccount(karvo::copydata::AccountStateRecord& account) {
    if (account.freeRecordingsLeft > 0) {
        --account.freeRecordingsLeft;
        return;
    }
    const std::wstring balance = karvo::copydata::GetTextField(account.balance, std::size(account.balance));
    const std::optional<std::int64_t> hundredths = ReadBalanceHundredths(balance);
    if (!hundredths) return;
    // The balance may fall below zero: "0.40" is 40, less 100 is -60, stored as "-0.60".
    karvo::copydata::PutTextField(account.balance, std::size(account.balance), BalanceText(*hundredths - kRecordingCharge));
}

}  // namespace player
