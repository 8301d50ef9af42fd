// The message boxes the kit shows (a skin package that cannot be opened, a picture that
// does not decode, a window without definition): modal, OK button only. The program
// installs the function that shows them through the window layer; until it does, the text
// goes to standard error. The function may be called from any thread (the player's HTTP
// login reports maintenance from its own): a function that shows a window must hand the
// box to the window thread and wait for it.
#pragma once

#include <string>

namespace uikit {

using MessageBoxFunction = void (*)(const std::wstring& text);

// Null puts back the standard-error fallback.
void SetKitMessageBox(MessageBoxFunction function);
void KitMessageBox(const std::wstring& text);

}  // namespace uikit
