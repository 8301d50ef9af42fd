// The figures a charge lowers on the member panel at once, before the service's next
// account answer replaces them: a free song or recording when one is left, else the
// balance, a decimal text in the service's unit.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lobby {

struct LobbyAccount;

// What a charge costs, in hundredths of the balance's unit.
inline constexpr int kSongChargeHundredths = 10;
inline constexpr int kRecordingChargeHundredths = 100;

// The balance text in hundredths: the digits before the first '.' as the whole part,
// the first two digits after it as tenths and hundredths (further ones ignored). Empty
// when the amount does not fit an int.
std::optional<int> BalanceHundredths(const std::wstring& text);
// The amount written back: "12", "12.5", "12.05".
std::wstring BalanceText(int hundredths);

// Lowers the account's figures for a charge of the kind (a song or a recording) and
// returns the panel text that changed: 2002 free songs, 2003 free recordings, 3002 the
// balance; 0 when nothing changed (a balance too small, or one that is not a number).
int LowerShownFigures(LobbyAccount& account, int optType);

// A charge text of the player split at its commas (a trailing empty field dropped).
std::vector<std::wstring> ChargeFields(const std::wstring& text);

}  // namespace lobby
