// Arbitrary reply bodies into the inflater: no crash, no leak, and output within the cap.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte may put a valid zlib or gzip header in front, so that most runs get
    // past the header check into the compressed data itself.
    static const std::string kHeaders[] = {"", std::string("\x78\x9C", 2), std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10)};
    std::string input = kHeaders[data[0] % 3];
    input.append(reinterpret_cast<const char*>(data + 1), size - 1);

    // A small cap keeps each run quick while still reaching the cap's refusal.
    constexpr size_t kFuzzCap = 1 << 20;
    char* output = nullptr;
    size_t length = 0;
    int rc = InflateBuffer(input.data(), input.size(), &output, &length, kFuzzCap);
    InflatedBlock owned(output);
    if (length > kFuzzCap) std::abort();
    if (rc == 0 && length > 0 && output == nullptr) std::abort();
    return 0;
}
