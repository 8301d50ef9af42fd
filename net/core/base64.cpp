// Base64 encoding and the lenient decoding that reply rows need.
#include "core/base64.h"

#include <array>
#include <cstdint>

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Real symbol values are 0 to 63, so 0xFF can't be mistaken for one.
constexpr uint8_t kNotBase64 = 0xFF;

// All 256 byte values have an entry, so any input byte can be an index without a range check. '='
// is not in the alphabet and keeps the marker, which is how padding ends decoding.
constexpr std::array<uint8_t, 256> MakeDecodeTable() {
    std::array<uint8_t, 256> table{};
    for (uint8_t& value : table) value = kNotBase64;
    for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kBase64Alphabet[i])] = static_cast<uint8_t>(i);
    return table;
}

constexpr std::array<uint8_t, 256> kDecodeTable = MakeDecodeTable();

}  // namespace

std::string Base64Encode(const void* data, size_t length) {
    const auto* in = static_cast<const uint8_t*>(data);
    std::string out;
    if (length == 0) return out;
    // Every started group of three bytes takes four characters: 3 bytes give 4, 4 bytes give 8.
    // The writes below go through a raw pointer and rely on this size being exact.
    out.resize((length + 2) / 3 * 4);
    char* o = out.data();
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        // Three bytes form 24 bits, cut into four 6-bit indexes from the top. "Man" is 0x4D616E,
        // which splits into 19, 22, 5 and 46 and gives "TWFu".
        uint32_t group = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        *o++ = kBase64Alphabet[group >> 18];
        *o++ = kBase64Alphabet[(group >> 12) & 63];
        *o++ = kBase64Alphabet[(group >> 6) & 63];
        *o++ = kBase64Alphabet[group & 63];
    }
    size_t rest = length - i;
    // The missing bytes count as zero bits, and '=' fills the places that carry no data: "M" gives
    // "TQ==" and "Ma" gives "TWE=".
    if (rest > 0) {
        uint32_t group = uint32_t(in[i]) << 16;
        if (rest == 2) group |= uint32_t(in[i + 1]) << 8;
        *o++ = kBase64Alphabet[group >> 18];
        *o++ = kBase64Alphabet[(group >> 12) & 63];
        *o++ = rest == 2 ? kBase64Alphabet[(group >> 6) & 63] : '=';
        *o++ = '=';
    }
    return out;
}

std::string Base64Decode(const std::string& text) {
    size_t symbols = 0;
    while (symbols < text.size() && kDecodeTable[static_cast<uint8_t>(text[symbols])] != kNotBase64) ++symbols;

    std::string out;
    // Whole groups give three bytes each, and a rest of n symbols gives n - 1. Seven symbols make
    // 3 + 2 = 5 bytes; five make 3 + 0, as the lone symbol adds nothing.
    out.resize(symbols / 4 * 3 + (symbols % 4 == 0 ? 0 : symbols % 4 - 1));
    const auto* in = reinterpret_cast<const uint8_t*>(text.data());
    char* o = out.data();
    size_t i = 0;
    for (; i + 4 <= symbols; i += 4) {
        // No marker check is needed here, because the count above stopped before the first byte
        // outside the alphabet.
        uint32_t group = (uint32_t(kDecodeTable[in[i]]) << 18) | (uint32_t(kDecodeTable[in[i + 1]]) << 12) |
                         (uint32_t(kDecodeTable[in[i + 2]]) << 6) | kDecodeTable[in[i + 3]];
        *o++ = static_cast<char>(group >> 16);
        *o++ = static_cast<char>((group >> 8) & 0xFF);
        *o++ = static_cast<char>(group & 0xFF);
    }
    size_t rest = symbols - i;
    // One symbol holds only six bits, not a whole byte; the unused low bits of the last
    // symbol are ignored, whatever they are.
    if (rest >= 2) {
        uint32_t group = (uint32_t(kDecodeTable[in[i]]) << 18) | (uint32_t(kDecodeTable[in[i + 1]]) << 12);
        if (rest == 3) group |= uint32_t(kDecodeTable[in[i + 2]]) << 6;
        *o++ = static_cast<char>(group >> 16);
        if (rest == 3) *o++ = static_cast<char>((group >> 8) & 0xFF);
    }
    return out;
}
