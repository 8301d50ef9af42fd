// Texts that ride on a posted window message: the poster deposits a copy and posts its
// token, the receiver takes the copy out. A copy whose message never arrives (its window
// went first) is dropped with Clear, so nothing leaks and no pointer outlives its text.
#pragma once

#include <optional>
#include <string>

#include "kvwin/types.h"

namespace lobby {

WPARAM DepositPostedText(std::wstring text);
// The copy of the token, once; empty for a token taken already or never given.
std::optional<std::wstring> WithdrawPostedText(WPARAM token);
void ClearPostedTexts();

}  // namespace lobby
