/*
 * Percent-encodes text byte by byte and uses that to put a key into a page address as one query
 * value.
 */
#include "karvo/url_text.h"

#include "karvo/text_codec.h"

namespace karvo {

std::string PercentEncode(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could index kHex with a
        // negative number.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            // High half first: '&' is 0x26, so 2 and then 6 give %26.
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

std::wstring MemberPageAddress(const std::wstring& page, const std::wstring& secretKey) {
    return page + L"?secretkey=" + Utf8ToWide(PercentEncode(WideToUtf8(secretKey)));
}

}  // namespace karvo
