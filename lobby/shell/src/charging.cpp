/*
 * Works out what a charge for a song or a recording takes from the figures the lobby shows.
 * LowerShownFigures uses up a free count first and otherwise turns the balance text into
 * hundredths, subtracts, and writes the text back. Its return value names the panel string that
 * changed, 0 for none. Whole hundredths keep the sums exact.
 */
#include "lobby/charging.h"

#include <cstdint>
#include <climits>

#include "lobby/getter_classes.h"
#include "lobby/lobby_state.h"
#include "lobby/text_numbers.h"
#include "uikit/kit_utilities.h"

namespace lobby {
namespace {

// The panel texts that show the lowered figures.
constexpr int kFreeSongsString = 2002;
constexpr int kFreeRecordingsString = 2003;
constexpr int kBalanceString = 3002;

int Digit(wchar_t c) { return c >= L'0' && c <= L'9' ? c - L'0' : -1; }

}  // namespace

std::optional<int> BalanceHundredths(const std::wstring& text) {
    const std::size_t point = text.find(L'.');
    // A debt is no amount to charge from, also one of less than a unit ("-0.5").
    if (text.find(L'-') < point) return std::nullopt;
    const std::optional<int> whole = WideToIntChecked(std::wstring_view(text).substr(0, point));
    if (!whole) return std::nullopt;
    // Widened before the multiplication, since a whole part above 21474836 would overflow an int;
    // the range check comes at the end.
    std::int64_t amount = std::int64_t(*whole) * 100;
    if (point != std::wstring::npos) {
        // Further digits are cut, not rounded: "12.345" gives 1234, "12.5" gives 1250.
        const int tenths = point + 1 < text.size() ? Digit(text[point + 1]) : -1;
        const int hundredths = tenths >= 0 && point + 2 < text.size() ? Digit(text[point + 2]) : -1;
        if (tenths > 0) amount += tenths * 10;
        if (hundredths > 0) amount += hundredths;
    }
    if (amount > INT_MAX || amount < INT_MIN) return std::nullopt;
    return static_cast<int>(amount);
}

// Expects no negative amount. 1205 gives "12.05", 1250 "12.5" and 1200 "12".
std::wstring BalanceText(int hundredths) {
    std::wstring text = std::to_wstring(hundredths / 100);
    const int rest = hundredths % 100;
    if (rest != 0) {
        text += L'.';
        text += wchar_t(L'0' + rest / 10);
        if (rest % 10 != 0) text += wchar_t(L'0' + rest % 10);
    }
    return text;
}

int LowerShownFigures(LobbyAccount& account, int optType) {
    const bool song = optType == kChargeSong;
    int& freeLeft = song ? account.freeSongsLeft : account.freeRecordingsLeft;
    if (freeLeft >= 1) {
        --freeLeft;
        return song ? kFreeSongsString : kFreeRecordingsString;
    }
    const int charge = song ? kSongChargeHundredths : kRecordingChargeHundredths;
    const std::optional<int> amount = BalanceHundredths(account.balance);
    // An unreadable or too small balance leaves the account untouched.
    if (!amount || *amount < charge) return 0;
    account.balance = BalanceText(*amount - charge);
    return kBalanceString;
}

std::vector<std::wstring> ChargeFields(const std::wstring& text) {
    std::vector<std::wstring> fields;
    SplitString(L',', text, fields);
    return fields;
}

}  // namespace lobby
