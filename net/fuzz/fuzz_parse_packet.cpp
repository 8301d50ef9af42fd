// Feeds reply texts to a record set and reads every value back into buffers of every
// size: a value must never overrun its buffer nor be cut inside a double-byte character.
// The first byte picks the buffer size; the rest go in as they are, and also as one
// value of character references, so that any character reaches the code page conversion.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "main/parse_packet_impl.h"

namespace {

std::string ReferencesDocument(const uint8_t* data, size_t size) {
    std::string doc = "<ROOT><ITEM><V>";
    for (size_t i = 0; i + 1 < size; i += 2) {
        unsigned code = data[i] | (static_cast<unsigned>(data[i + 1]) << 8);
        const bool xmlChar = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code < 0xD800) ||
                             (code >= 0xE000 && code < 0xFFFE);
        doc += "&#" + std::to_string(xmlChar ? code : '?') + ";";
    }
    return doc + "</V></ITEM></ROOT>";
}

// Whether the copy is a whole-character prefix of the value that fits the buffer.
bool SoundCopy(const std::string& value, const char* out, size_t outSize) {
    const size_t length = std::strlen(out);
    if (length >= outSize || value.compare(0, length, out) != 0) return false;
    if (length == value.size()) return true;
    size_t at = 0;   // the cut must fall on a character boundary, at most one character short
    while (at < length) {
        const auto lead = static_cast<unsigned char>(value[at]);
        at += (lead >= 0x81 && lead <= 0xFE && at + 1 < value.size()) ? 2 : 1;
    }
    return at == length && length + 2 >= outSize;
}

void ReadBack(const std::string& text, size_t outSize) {
    CParsePacket records;
    const int rows = records.SetRowsFromText(text.data(), text.size());
    std::vector<char> out(outSize + 1);
    std::vector<char> slot(kParsePacketValueCap);
    for (int row = 1; row <= rows + 1; ++row) {
        if (row > rows) {   // past the last row: an empty text
            records.GetValue("V", out.data(), outSize + 1, static_cast<unsigned>(row));
            if (out[0] != '\0') __builtin_trap();
            continue;
        }
        for (const auto& [name, value] : records.ReceivedRows()[static_cast<size_t>(row - 1)]) {
            out[outSize] = '#';
            records.GetValue(name.c_str(), out.data(), outSize, static_cast<unsigned>(row));
            if (outSize > 0 && !SoundCopy(value, out.data(), outSize)) __builtin_trap();
            if (out[outSize] != '#') __builtin_trap();
            records.GetValue(name.c_str(), slot.data(), static_cast<unsigned>(row));
            if (!SoundCopy(value, slot.data(), kParsePacketValueCap)) __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader prints one line per text that does not parse.
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    if (size == 0) return 0;
    const size_t outSize = data[0] % 16;
    ReadBack(std::string(reinterpret_cast<const char*>(data + 1), size - 1), outSize);
    ReadBack(ReferencesDocument(data + 1, size - 1), outSize);
    return 0;
}
