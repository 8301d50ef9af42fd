// The fields of an XML request body ("ROOT"/"ITEM", or "NewDataSet"/"T_MusicList" for
// the song service), read by element name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/reply_items.h"

namespace karvo::service {

class RequestFields {
public:
    // None when the body is not XML or holds no row at rowPath: the request is
    // malformed. The first row is the request's.
    static std::optional<RequestFields> Parse(const std::string& body, const char* rowPath = "//ITEM");

    bool Has(const char* name) const;
    // The element's text as UTF-8 ("" when absent).
    std::string Text(const char* name) const;
    // A decimal integer (an optional sign, then digits, blanks around them allowed); none
    // when the element is absent, empty, not a number or out of range.
    std::optional<int64_t> Int(const char* name) const;
    // Int, or the fallback when absent or not a number.
    int64_t IntOr(const char* name, int64_t fallback) const { return Int(name).value_or(fallback); }

private:
    explicit RequestFields(ReplyItems items) : m_items(std::move(items)) {}
    ReplyItems m_items;
};

// The narrow texts of the requests (session, user id) as UTF-8; values of record sets
// arrive converted already.
std::optional<int64_t> ParseDecimal(const std::string& text);

}  // namespace karvo::service
