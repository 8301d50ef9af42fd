// The download address of a file: the configured prefix, then "name=" with the file name's
// UTF-8 in line-broken Base64, then "&index=" and the resume offset.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace updater {

// Base64 (standard alphabet, '=' padding) with CR LF after every 76 characters, that is
// after each 19 complete groups of three bytes, also at the end when the length is a
// multiple of 57; never after a final group of one or two bytes.
std::string Base64EncodeMime(const void* data, size_t length);

// The address to fetch a file from. The coded name is percent-encoded: its '+', '/', '='
// and line breaks would otherwise change the request line or the query.
std::string DownloadAddress(std::string_view prefix, std::string_view utf8Name, int64_t resumeOffset);

}  // namespace updater
