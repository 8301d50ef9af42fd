// Arbitrary text into the Base64 decoder, and arbitrary bytes through encode and decode.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string decoded = Base64Decode(text);
    if (decoded.size() > size / 4 * 3 + 2) std::abort();

    std::string encoded = Base64Encode(data, size);
    if (encoded.size() != (size + 2) / 3 * 4) std::abort();
    if (Base64Decode(encoded) != text) std::abort();
    return 0;
}
