/*
 * Turns a request body into fields looked up by element name, and decimal text into numbers. Parse
 * refuses a body without rows, so the lookups can use the first row unchecked; rows after it are
 * ignored.
 */
#include "core/request_fields.h"

#include <cstdlib>

namespace karvo::service {

std::optional<RequestFields> RequestFields::Parse(const std::string& body, const char* rowPath) {
    if (body.empty()) return std::nullopt;
    ReplyItems items = ReadReplyRows(body.data(), body.size(), rowPath);
    if (items.Empty()) return std::nullopt;
    return RequestFields(std::move(items));
}

bool RequestFields::Has(const char* name) const {
    for (const xmlNode* field : m_items.Rows().front()) {
        if (XmlNodeName(field) == name) return true;
    }
    return false;
}

std::string RequestFields::Text(const char* name) const { return XmlFindChildText(m_items.Rows().front(), name); }

std::optional<int64_t> RequestFields::Int(const char* name) const {
    const XmlNodeList& fields = m_items.Rows().front();
    for (const xmlNode* field : fields) {
        // The first element of that name decides, even if its text is not a number.
        if (XmlNodeName(field) == name) return ParseDecimal(XmlNodeText(field));
    }
    return std::nullopt;
}

std::optional<int64_t> ParseDecimal(const std::string& text) {
    size_t at = text.find_first_not_of(" \t\r\n");
    const size_t end = text.find_last_not_of(" \t\r\n");
    if (at == std::string::npos) return std::nullopt;
    bool negative = false;
    if (text[at] == '-' || text[at] == '+') negative = text[at++] == '-';
    // True for a lone sign, which leaves no digit to read.
    if (at > end) return std::nullopt;
    int64_t value = 0;
    for (; at <= end; ++at) {
        if (text[at] < '0' || text[at] > '9') return std::nullopt;
        value = value * 10 + (text[at] - '0');
        // Checked after each digit, so value is at most 2^40 before the next multiplication and
        // cannot overflow.
        if (value > (int64_t{1} << 40)) return std::nullopt;
    }
    return negative ? -value : value;
}

}  // namespace karvo::service
