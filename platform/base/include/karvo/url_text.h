// Text put into a web address.
#pragma once

#include <string>
#include <string_view>

namespace karvo {

// Every byte outside the unreserved characters of a URL (letters, digits, '-', '.', '_',
// '~') as %XX, so the text stays one value of a query whatever it holds.
std::string PercentEncode(std::string_view bytes);

}  // namespace karvo
