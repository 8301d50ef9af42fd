// Names that come from the version list or a setting, in the ANSI code page, and what they
// may become on this system: a name turns into a path only as a plain file name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace updater {

// The UTF-8 file name for an ANSI name when it is a plain file name: not empty, valid in the
// code page, no path separator of either kind, no drive colon, not "." or "..", no control
// character. None otherwise, so the caller never builds a path from it.
std::optional<std::string> PlainFileName(std::string_view ansiName);

// Whether two ANSI names are the same apart from the case of their letters.
bool NamesEqualIgnoringCase(std::string_view ansiA, std::string_view ansiB);

// Lower-cases the ASCII letters of a UTF-8 or ANSI text (other bytes stay).
std::string LowerAscii(std::string_view text);

// The wide text of an ANSI text for a window; a text not valid in the code page shows empty.
std::wstring AnsiToDisplay(std::string_view ansiText);

}  // namespace updater
