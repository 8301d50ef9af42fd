// Building the download address.
#include "core/download_address.h"

#include <openssl/evp.h>

#include <algorithm>

namespace updater {
namespace {

// Input bytes per Base64 line of 76 characters.
constexpr size_t kMimeLineInputBytes = 57;

}  // namespace

std::string Base64EncodeMime(const void* data, size_t length) {
    const auto* in = static_cast<const unsigned char*>(data);
    std::string out;
    unsigned char line[4 * kMimeLineInputBytes / 3 + 1];
    for (size_t at = 0; at < length; at += kMimeLineInputBytes) {
        size_t take = std::min(kMimeLineInputBytes, length - at);
        int written = EVP_EncodeBlock(line, in + at, static_cast<int>(take));
        out.append(reinterpret_cast<const char*>(line), static_cast<size_t>(written));
        if (take == kMimeLineInputBytes) out += "\r\n";
    }
    return out;
}

std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                          byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

std::string DownloadAddress(std::string_view prefix, std::string_view utf8Name, int64_t resumeOffset) {
    return std::string(prefix) + "name=" + PercentEncode(Base64EncodeMime(utf8Name.data(), utf8Name.size())) +
           "&index=" + std::to_string(resumeOffset);
}

}  // namespace updater
