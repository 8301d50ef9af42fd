// Building the download address.
#include "core/download_address.h"

#include <openssl/evp.h>

#include <algorithm>

#include "karvo/url_text.h"

namespace updater {
namespace {

// Input bytes per Base64 line of 76 characters.
constexpr size_t kMimeLineInputBytes = 57;

}  // namespace

// 57 is a multiple of three, so padding can occur only in the last block. For 60 bytes the first
// 57 give 76 characters and a line break, the other 3 give 4 characters without one, 82 in all.
std::string Base64EncodeMime(const void* data, size_t length) {
    const auto* in = static_cast<const unsigned char*>(data);
    std::string out;
    // 4 * 57 / 3 = 76 characters, plus the terminating zero that EVP_EncodeBlock writes but does
    // not count.
    unsigned char line[4 * kMimeLineInputBytes / 3 + 1];
    for (size_t at = 0; at < length; at += kMimeLineInputBytes) {
        size_t take = std::min(kMimeLineInputBytes, length - at);
        int written = EVP_EncodeBlock(line, in + at, static_cast<int>(take));
        out.append(reinterpret_cast<const char*>(line), static_cast<size_t>(written));
        if (take == kMimeLineInputBytes) out += "\r\n";
    }
    return out;
}

std::string DownloadAddress(std::string_view prefix, std::string_view utf8Name, int64_t resumeOffset) {
    return std::string(prefix) + "name=" + karvo::PercentEncode(Base64EncodeMime(utf8Name.data(), utf8Name.size())) +
           "&index=" + std::to_string(resumeOffset);
}

}  // namespace updater
