/*
 * Converts GUIDs to and from their braced text form, leaving the check of digits and dashes to
 * ParseBareGuid.
 */
#include <cstdio>

#include "kvcom/types.h"

namespace kvcom {

std::optional<GUID> GuidFromString(std::string_view text) {
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
    return detail::ParseBareGuid(text.substr(1, 36));
}

std::optional<GUID> GuidFromString(std::wstring_view text) {
    std::string narrow;
    narrow.reserve(text.size());
    for (wchar_t c : text) {
        // Without this check the cast could cut another character down to a valid digit: 0x130
        // would become 0x30, '0'.
        if (c <= 0 || c > 0x7F) return std::nullopt;
        narrow.push_back(static_cast<char>(c));
    }
    return GuidFromString(narrow);
}

std::string GuidToString(REFGUID guid) {
    // 38 characters and the terminator.
    char text[39];
    std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2,
                  guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7]);
    return text;
}

}  // namespace kvcom
