// Text put into a web address.
#pragma once

#include <string>
#include <string_view>

namespace karvo {

// Every byte outside the unreserved characters of a URL (letters, digits, '-', '.', '_',
// '~') as %XX, so the text stays one value of a query whatever it holds.
std::string PercentEncode(std::string_view bytes);

// A member's page: the page's address, "?secretkey=" and the member's key, the key
// percent-encoded so that whatever it holds it stays the one value of the query.
std::wstring MemberPageAddress(const std::wstring& page, const std::wstring& secretKey);

}  // namespace karvo
