// Numbers in the texts the services send, read as the C library's atoi reads them:
// leading blanks, a sign, then digits up to the first other character; a value past the
// int range is held at its edge.
#pragma once

#include <optional>
#include <string_view>

namespace lobby {

int WideToInt(std::wstring_view text);
int NarrowToInt(std::string_view text);

// As WideToInt, but empty instead of a held value when the number does not fit an int.
std::optional<int> WideToIntChecked(std::wstring_view text);

}  // namespace lobby
