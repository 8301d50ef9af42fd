// The protocol's texts: UTF-16LE with a zero unit, in records and in fixed fields.
#include "karvo/copydata_protocol.h"

#include <cstring>

#include "karvo/text_codec.h"

namespace karvo::copydata {

std::string EncodeText(std::wstring_view text) {
    std::string bytes = WideToUtf16Le(text);
    bytes.append(2, '\0');
    return bytes;
}

bool DecodeText(const COPYDATASTRUCT& record, std::wstring& text) {
    if (record.lpData == nullptr || record.cbData == 0 || record.cbData % 2 != 0) return false;
    const auto* bytes = static_cast<const char*>(record.lpData);
    if (bytes[record.cbData - 2] != 0 || bytes[record.cbData - 1] != 0) return false;
    // The text ends at its first zero unit; a peer that pads after it is still understood.
    std::string_view units(bytes, record.cbData - 2);
    std::size_t end = 0;
    while (end + 1 < units.size() && (units[end] != 0 || units[end + 1] != 0)) end += 2;
    if (end + 1 >= units.size()) end = units.size();
    units = units.substr(0, end);
    std::wstring decoded = Utf16LeToWide(units);
    // A text that is not well-formed UTF-16 stops early; such a record is not understood.
    if (WideToUtf16Le(decoded).size() != units.size()) return false;
    text = std::move(decoded);
    return true;
}

void PutTextField(char16_t* field, std::size_t units, std::wstring_view text) {
    std::memset(field, 0, units * sizeof(char16_t));
    if (units == 0) return;
    const std::string bytes = WideToUtf16Le(text);
    std::size_t count = bytes.size() / 2;
    if (count > units - 1) {
        count = units - 1;
        // Never leave the high half of a pair without its low half.
        if (count > 0) {
            const unsigned last = static_cast<unsigned char>(bytes[2 * count - 2]) |
                                  static_cast<unsigned char>(bytes[2 * count - 1]) << 8;
            if (last >= 0xD800 && last <= 0xDBFF) --count;
        }
    }
    for (std::size_t i = 0; i < count; ++i)
        field[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
}

std::wstring GetTextField(const char16_t* field, std::size_t units) {
    std::string bytes;
    for (std::size_t i = 0; i < units && field[i] != 0; ++i) {
        bytes.push_back(static_cast<char>(field[i] & 0xFF));
        bytes.push_back(static_cast<char>(field[i] >> 8));
    }
    return Utf16LeToWide(bytes);
}

}  // namespace karvo::copydata
